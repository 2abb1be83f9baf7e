/*
 * Checks the reference costs from typed file to look-up: a low, median and high cost for an
 * activity, a nature of work unit, or both. The table-driven tests take rows straight to
 * Referential::range_for() and faulty files to parse_referential(), where the exact message
 * matters. The later ones store rows in the database and look them up by sub-section number, then
 * run the command line on a temporary directory. In both of these the steps build on one another,
 * since each reads what the one before stored or removed.
 */
#include "review/referential.h"
#include "staff/staff_fixture.h"
#include "support/cli_runner.h"

#include <QTest>

using namespace tolka;
using namespace tolka::test;

class TstReferential : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matching_data();
    void matching();
    void parsing_faults_data();
    void parsing_faults();
    void parsing_accepts_typed_files();
    void stored_and_found_for_a_subsection();
    void command_loads_lists_and_forgets();
};

namespace {

// The rows cover three kinds: an activity for any nature (empty second text), an activity tied to
// one nature, and a nature alone (empty first text). Radiologie appears under two natures and B
// appears both with and without an activity, so a look-up that ignores either field gives a wrong
// median.
const QList<ReferentialRow> k_rows = {
    {QStringLiteral("Bloc opératoire"), QString(), 10, 12, 15},
    {QStringLiteral("Radiologie"), QStringLiteral("ICR"), 1, 2, 3},
    {QStringLiteral("Radiologie"), QStringLiteral("Z"), 4, 5, 6},
    {QStringLiteral("Laboratoire"), QStringLiteral("B"), 0.2, 0.25, 0.3},
    {QString(), QStringLiteral("B"), 0.1, 0.2, 0.4},
    {QString(), QStringLiteral("Journées"), 300, 500, 900},
};

} // namespace

void TstReferential::matching_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("nature");
    QTest::addColumn<double>("median"); // -1: no row applies

    QTest::newRow("activity, same letters") << "Bloc opératoire"
                                            << "Minute Vol" << 12.0;
    // Besides case and accents, the two spaces between the words count as one. The row has no
    // nature, so it serves "Journées" at 12 although that nature has its own row at 500.
    QTest::newRow("activity without accents, other case, outer spaces") << "  BLOC  OPERATOIRE "
                                                                        << "Journées" << 12.0;
    QTest::newRow("activity row of the sub-section's nature") << "radiologie"
                                                              << "Z" << 5.0;
    // Laboratoire is listed for B only, so the look-up falls back to the row of "Journées" alone
    // and gives 500, not 0.25.
    QTest::newRow("activity of another nature: the nature's row") << "Laboratoire"
                                                                  << "Journées" << 500.0;
    QTest::newRow("activity of its nature") << "Laboratoire"
                                            << "B" << 0.25;
    QTest::newRow("no activity: the nature's row") << "Hématologie"
                                                   << "B" << 0.2;
    QTest::newRow("no activity, nature without a row") << "Hématologie"
                                                       << "K/KC/KARE" << -1.0;
    // Neither the ICR row nor the Z row may stand in for "Passages", and no row has that nature
    // alone, so nothing is found.
    QTest::newRow("activity of other natures only, none of its own") << "Radiologie"
                                                                     << "Passages" << -1.0;
    QTest::newRow("a label that is part of an activity is not it") << "Bloc"
                                                                   << "Passages" << -1.0;
}

void TstReferential::matching()
{
    QFETCH(QString, label);
    QFETCH(QString, nature);
    QFETCH(double, median);
    const std::optional<ReferentialRow> found = Referential(k_rows).range_for(label, nature);
    if (median < 0) {
        QVERIFY2(!found, qPrintable(found ? found->activite + QLatin1Char('/') + found->nature_uo : QString()));
        return;
    }
    QVERIFY(found);
    QCOMPARE(found->median, median);
}

void TstReferential::parsing_faults_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");

    QTest::newRow("four fields") << QByteArray("Bloc;Journées;1;2\n")
                                 << "Ligne 1 du référentiel : 5 champs attendus (activité;nature de l'UO;bas;médian;haut), "
                                    "4 trouvés.";
    QTest::newRow("unknown nature") << QByteArray("activité;nature\nBloc;Heures;1;2;3\n")
                                    << "Ligne 2 du référentiel : nature de l'UO inconnue « Heures ».";
    QTest::newRow("neither activity nor nature")
        << QByteArray(" ; ;1;2;3\n") << "Ligne 1 du référentiel : ni activité ni nature de l'UO.";
    QTest::newRow("not a number") << QByteArray("Bloc;;1;deux;3\n")
                                  << "Ligne 1 du référentiel : le coût médian « deux » n'est pas un nombre.";
    QTest::newRow("two decimal marks") << QByteArray("Bloc;;1,2,5;2000;3000\n")
                                       << "Ligne 1 du référentiel : le coût bas « 1,2,5 » n'est pas un nombre.";
    QTest::newRow("not increasing") << QByteArray("Bloc;;5;4;6\n")
                                    << "Ligne 1 du référentiel : les coûts doivent aller croissant (bas, médian, haut).";
    QTest::newRow("same activity and nature twice")
        << QByteArray("Bloc;Z;1;2;3\n\nBLOC ;z;4;5;6\n")
        << "Ligne 3 du référentiel : une autre ligne porte déjà cette activité et cette nature de l'UO.";
    QTest::newRow("header alone") << QByteArray("activité;nature de l'UO;bas;médian;haut\r\n")
                                  << "Le référentiel ne contient aucune ligne.";
}

void TstReferential::parsing_faults()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    QString reason;
    QVERIFY(!parse_referential(file, &reason));
    QCOMPARE(reason, error);
}

void TstReferential::parsing_accepts_typed_files()
{
    // Windows-1252, CR LF, a header, French amounts with grouping, a separator at each line end.
    const QByteArray file = encode_windows1252(QStringLiteral("Activité;Nature de l'UO;Bas;Médian;Haut;\r\n"
                                                              "  Bloc opératoire ;minute vol;1 234,5;2\u00A0000;3000.25;\r\n"
                                                              ";JOURNEES;300;500;900\r\n"));
    QString reason;
    const std::optional<QList<ReferentialRow>> rows = parse_referential(file, &reason);
    QVERIFY2(rows, qPrintable(reason));
    // Names come back in the program's own spelling for natures ("minute vol" gives "Minute Vol",
    // "JOURNEES" gives "Journées") and trimmed for activities. Both an ordinary and a no-break
    // space may group digits, and either decimal mark is read: "1 234,5" gives 1234.5 and
    // "3000.25" stays 3000.25.
    const QList<ReferentialRow> expected = {
        {QStringLiteral("Bloc opératoire"), QStringLiteral("Minute Vol"), 1234.5, 2000, 3000.25},
        {QString(), QStringLiteral("Journées"), 300, 500, 900},
    };
    QCOMPARE(*rows, expected);
    // The same in UTF-8 with its mark.
    QCOMPARE(*parse_referential(QByteArray("\xEF\xBB\xBF") + QStringLiteral(";Journées;300;500;900").toUtf8(), &reason),
             expected.mid(1));
}

void TstReferential::stored_and_found_for_a_subsection()
{
    StaffFixture f;
    const int bloc = f.add_subsection(4, 1, QStringLiteral("BLOC OPERATOIRE"));
    const int other = f.add_subsection(4, 1, QStringLiteral("Pharmacie"));
    // Z appears in the rows only under Radiologie, so Pharmacie still finds nothing once they are
    // loaded.
    f.w.db().exec(QStringLiteral("UPDATE charge SET UO = 'Z' WHERE numSSI = ?"), {other});
    QVERIFY(!subsection_referential(f.w.db(), bloc));
    store_referential(f.w.db(), k_rows);
    QCOMPARE(load_referential(f.w.db()).rows(), k_rows);
    QCOMPARE(subsection_referential(f.w.db(), bloc)->median, 12.0);
    QVERIFY(!subsection_referential(f.w.db(), other));
    // The charge row's single space is the window's "Journées".
    const int journees = f.add_subsection(1, 1, QStringLiteral("Médecine"));
    // No activity matches Médecine, so the median 500 comes from the row for "Journées" alone.
    QCOMPARE(subsection_referential(f.w.db(), journees)->median, 500.0);
    QVERIFY(!subsection_referential(f.w.db(), 99999));
    // Loading another replaces it; removing forgets it.
    store_referential(f.w.db(), k_rows.mid(0, 1));
    QCOMPARE(load_referential(f.w.db()).rows().size(), 1);
    remove_referential(f.w.db());
    QVERIFY(load_referential(f.w.db()).empty());
}

void TstReferential::command_loads_lists_and_forgets()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ref.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(encode_windows1252(QStringLiteral("Activité;Nature;Bas;Médian;Haut\r\nBloc;Minute Vol;1;2,5;3\r\n")));
    file.close();
    // The listing has its own full header, whatever header the file had, and writes the decimal
    // mark as a point: "2,5" in the file comes out as 2.5.
    const QStringList listed = {QStringLiteral("activité;nature de l'UO;bas;médian;haut"),
                                QStringLiteral("Bloc;Minute Vol;1;2.5;3")};

    // Every run works on the same directory, so what one run loads is there for the next.
    CliRun run = run_cli(dir.path(), {QStringLiteral("referentiel"), path});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out_lines(), QStringList{QStringLiteral("référentiel chargé : 1 lignes")});
    QCOMPARE(run_cli(dir.path(), {QStringLiteral("referentiel")}).out_lines(), listed);

    // A refused file leaves the loaded one as it was.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("Bloc;Minute Vol;3;2;1\n");
    file.close();
    run = run_cli(dir.path(), {QStringLiteral("referentiel"), path});
    QCOMPARE(run.status, 2);
    QVERIFY2(
        run.err.contains(QStringLiteral("Référentiel refusé. Ligne 1 du référentiel : les coûts doivent aller croissant")),
        qPrintable(run.err));
    QCOMPARE(run_cli(dir.path(), {QStringLiteral("referentiel")}).out_lines(), listed);

    // A path together with --remove is refused with status 1, whereas a file with faulty contents
    // gives 2. The next run removes the referential with status 0, and listing none is not an
    // error either.
    QCOMPARE(run_cli(dir.path(), {QStringLiteral("referentiel"), path, QStringLiteral("--remove")}).status, 1);
    QCOMPARE(run_cli(dir.path(), {QStringLiteral("referentiel"), QStringLiteral("--remove")}).status, 0);
    QCOMPARE(run_cli(dir.path(), {QStringLiteral("referentiel")}).out_lines(),
             QStringList{QStringLiteral("Aucun référentiel chargé.")});
}

QTEST_GUILESS_MAIN(TstReferential)
#include "tst_referential.moc"
