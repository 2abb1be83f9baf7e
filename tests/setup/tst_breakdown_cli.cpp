// tolka-cli ssi and breakdown, and config where it shapes the breakdown and the name, run as a
// user would run them.

#include "support/cli_runner.h"
#include "support/other_program.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Run = tolka::test::CliRun;

// Drives the command-line program as a user would, in temporary folders, and checks its exit
// status, its two output streams and the page it writes. Each call goes through run(), which stops
// the whole test when the program did not finish, so the tests compare real exit statuses.
// Refusals and listing share one folder, configured once before them, and rely on it keeping the
// 17 rows of the default breakdown. Tests that change data, or need a folder without
// configuration, create their own.
Run run(const QString& dir, const QStringList& args)
{
    const Run r = tolka::test::run_cli(dir, args);
    if (r.status < 0)
        qFatal("tolka-cli did not finish");
    return r;
}

// Empty parts are dropped, so the line feed ending the last row adds no entry and size() is the
// number of rows. Empty output gives an empty list.
QStringList lines(const QString& text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A working folder configured for 750000001, 2024, with the default breakdown.
bool configure(const QString& dir)
{
    // A failure is only returned, not reported, so callers wrap this in QVERIFY.
    return run(dir,
               {QStringLiteral("config"), QStringLiteral("750000001"), QStringLiteral("2024"), QStringLiteral("CH de test")})
               .status
           == 0;
}

} // namespace

class TstBreakdownCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void refusals_data();
    void refusals();
    void listing();
    void add_rename_delete_and_page();
    void labels_with_control_characters_from_another_tool();
    void not_configured();
    void copy_of_a_year_without_breakdown();
    void config_without_name_takes_that_establishment_s();

private:
    // Shared by refusals and listing, which expect the untouched default breakdown. A test that
    // succeeds in changing something needs a folder of its own.
    QTemporaryDir m_configured;
};

void TstBreakdownCli::initTestCase()
{
    // An unset variable gives an empty path, which is not executable, so the run stops here with a
    // clear message. Qt Test runs no test function once initTestCase has failed.
    QVERIFY2(QFileInfo(qEnvironmentVariable("TOLKA_CLI")).isExecutable(), "TOLKA_CLI names no program");
    QVERIFY(configure(m_configured.path()));
}

// Each row gives a command, its exit status and a text expected in the error output. Status 1 goes
// with the usage line, for commands that are malformed; status 2 goes with well-formed commands
// that are refused because of their values or the stored data.
void TstBreakdownCli::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QString usage = QStringLiteral("Usage : tolka-cli ssi");
    QTest::newRow("no action") << QStringList{"ssi"} << 1 << usage;
    QTest::newRow("unknown action") << QStringList{"ssi", "move", "3"} << 1 << usage;
    QTest::newRow("list, section not a number") << QStringList{"ssi", "list", "SI"} << 1 << usage;
    QTest::newRow("add, missing label") << QStringList{"ssi", "add", "4", "3"} << 1 << usage;
    QTest::newRow("rename, number not a number") << QStringList{"ssi", "rename", "x", "A"} << 1 << usage;
    QTest::newRow("breakdown, extra word")
        << QStringList{"breakdown", "now"} << 1 << QStringLiteral("Usage : tolka-cli breakdown [--open]");
    // 9 is a number, so the command passes the usage check and is refused for its value, with
    // status 2 instead of 1.
    QTest::newRow("add, unknown type") << QStringList{"ssi", "add", "4", "9", "X"} << 2
                                       << QStringLiteral("Type de sous-section inconnu");
    QTest::newRow("add, empty label") << QStringList{"ssi", "add", "4", "3", ""} << 2
                                      << QStringLiteral("Le champ doit être rempli.");
    // The default breakdown already holds this label in section 4, type 3, as number 11.
    QTest::newRow("add, duplicate") << QStringList{"ssi", "add", "4", "3", "Blocs opératoires"} << 2
                                    << QStringLiteral("Cette Sous-section d'imputation existe déjà. Ajout non réalisé.");
    QTest::newRow("rename, empty label") << QStringList{"ssi", "rename", "11", ""} << 2
                                         << QStringLiteral("Le champ doit être rempli.");
    QTest::newRow("rename, unknown") << QStringList{"ssi", "rename", "999", "A"} << 2
                                     << QStringLiteral("Sous-section introuvable pour l'année en cours : 999");
    // Number 11 is the one sub-section of section 4, type 3, so it cannot go.
    // add_rename_delete_and_page deletes the same number once a second one exists.
    QTest::newRow("delete, minimum") << QStringList{"ssi", "delete", "11"} << 2
                                     << QStringLiteral("Vous ne pouvez pas supprimer cette sous-section d'imputation. "
                                                       "Niveau de découpage minimum.");
    const QString control = QStringLiteral("Le libellé ne doit contenir ni tabulation, ni retour à la ligne");
    QTest::newRow("add, label with a tab") << QStringList{"ssi", "add", "4", "3", "Bloc\tA"} << 2 << control;
    QTest::newRow("rename, label with a line feed") << QStringList{"ssi", "rename", "11", "Bloc\nA"} << 2 << control;
    const QString too_long = QStringLiteral("Le libellé ne doit pas dépasser 255 caractères.");
    // 256 characters is the shortest label over the limit of 255.
    QTest::newRow("add, label too long") << QStringList{"ssi", "add", "4", "3", QString(256, QLatin1Char('x'))} << 2
                                         << too_long;
    QTest::newRow("rename, label too long")
        << QStringList{"ssi", "rename", "11", QString(40000, QLatin1Char('x'))} << 2 << too_long;
    QTest::newRow("delete, unknown") << QStringList{"ssi", "delete", "999"} << 2
                                     << QStringLiteral("Sous-section introuvable pour l'année en cours : 999");
}

void TstBreakdownCli::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    const Run r = run(m_configured.path(), args);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // The message belongs to the error output alone, so a script reading standard output gets
    // nothing from a refused command.
    QCOMPARE(r.out, QString());
    // Nothing was changed.
    QCOMPARE(lines(run(m_configured.path(), {"ssi", "list"}).out).size(), 17);
}

// Rows are tab-separated: number, section, type, label, then the type's own name. In the default
// breakdown the last two are equal; a rename changes the fourth column only.
void TstBreakdownCli::listing()
{
    const Run all = run(m_configured.path(), {"ssi", "list"});
    QCOMPARE(all.status, 0);
    const QStringList rows = lines(all.out);
    QCOMPARE(rows.size(), 17);
    QCOMPARE(rows.first(), QStringLiteral("1\t1\t1\tMédecine\tMédecine"));
    QCOMPARE(rows.last(), QStringLiteral("17\t6\t3\tMoyens du SMUR\tMoyens du SMUR"));
    const Run section = run(m_configured.path(), {"ssi", "list", "5"});
    QCOMPARE(section.status, 0);
    QCOMPARE(lines(section.out), QStringList({"13\t5\t1\tLogistique générale\tLogistique générale",
                                              "14\t5\t2\tLogistique Médicale\tLogistique Médicale"}));
    // A section without rows prints nothing at all, not even a heading.
    QCOMPARE(run(m_configured.path(), {"ssi", "list", "9"}).out, QString());
}

void TstBreakdownCli::add_rename_delete_and_page()
{
    QTemporaryDir dir;
    QVERIFY(configure(dir.path()));
    // Holds the characters that HTML must escape, plus an apostrophe, which the page is expected
    // to leave as it is.
    const QString label = QStringLiteral("Bloc <A> & l'ambulatoire - jour");
    const Run add = run(dir.path(), {"ssi", "add", "4", "3", label});
    QCOMPARE(add.status, 0);
    const QString number = add.out.trimmed();
    // The default breakdown ends at 17, so a new number lies above it. toInt() gives 0 for text
    // that is not a number, so any other output fails here too.
    QVERIFY2(number.toInt() > 17, qPrintable(add.out));

    QCOMPARE(run(dir.path(), {"ssi", "rename", number, "Bloc B"}).status, 0);
    // The new row stands between 11 and 12 although its number is above 17: rows are grouped by
    // type before number.
    QCOMPARE(lines(run(dir.path(), {"ssi", "list", "4"}).out),
             QStringList({"9\t4\t1\tLaboratoires\tLaboratoires", "10\t4\t2\tImagerie médicale\tImagerie médicale",
                          "11\t4\t3\tBlocs opératoires\tBlocs opératoires", number + "\t4\t3\tBloc B\tBlocs opératoires",
                          "12\t4\t4\tAnesthésiologie\tAnesthésiologie"}));

    // The deletion's confirmation counts as answered; the type's last one stays.
    const Run removed = run(dir.path(), {"ssi", "delete", "11"});
    QCOMPARE(removed.status, 0);
    QCOMPARE(removed.err.trimmed(), QStringLiteral("Vous allez supprimer la sous-section d'imputation : Blocs opératoires. "
                                                   "Toutes les données saisies pour cette sous-section seront également "
                                                   "supprimées"));
    // With 11 gone, this is the last sub-section of its type, so the rule that protected 11 now
    // protects it.
    QCOMPARE(run(dir.path(), {"ssi", "delete", number}).status, 2);
    // Puts the special characters back so that the page below has something to escape.
    QCOMPARE(run(dir.path(), {"ssi", "rename", number, label}).status, 0);

    const Run page = run(dir.path(), {"breakdown"});
    QCOMPARE(page.status, 0);
    const QString path = page.out.trimmed();
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("750000001.2024.decoupage.htm"));
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Compared as bytes because the page stores é as the single byte E9, not as UTF-8.
    const QByteArray html = f.readAll();
    // The rowspan is 1 because deleting 11 left one sub-section in this type.
    QVERIFY(
        html.contains("<td rowspan=1>Blocs op\xE9ratoires</td>\r\n<td>Bloc &lt;A&gt; &amp; l'ambulatoire - jour</td>\r\n"));
    // A type's name is followed by a label cell, so this name right before the end of a row would
    // be the label of the deleted 11.
    QVERIFY(!html.contains(">Blocs op\xE9ratoires</td>\r\n</tr>"));
}

// Labels that another tool stored with control characters: the listing, the working state and
// the page show a space in their place, so that every line stays whole.
void TstBreakdownCli::labels_with_control_characters_from_another_tool()
{
    QTemporaryDir dir;
    QVERIFY(configure(dir.path()));
    // Written straight into the database, since the program itself refuses such labels. Any text
    // returned by the helper counts as a failure.
    const QString written = tolka::test::sqlite3_exec(
        dir.filePath(QStringLiteral("vaviveruv2.mdb")),
        QStringLiteral(
            "UPDATE SSI SET libelle = 'Bloc' || char(9) || 'A' || char(13, 10) || 'B' || char(127) WHERE numSSI = 11;"
            "UPDATE config SET libelle = 'CH' || char(10) || 'de test' || char(0, 27);"));
    QVERIFY2(written.isEmpty(), qPrintable(written));

    const Run list = run(dir.path(), {"ssi", "list", "4"});
    QCOMPARE(list.status, 0);
    // One space replaces each character: the tab gives one, carriage return and line feed give two
    // between A and B, and character 127 gives the last. Number 11 is the third row of section 4,
    // hence index 2.
    QCOMPARE(lines(list.out).at(2), QStringLiteral("11\t4\t3\tBloc A  B \tBlocs opératoires"));
    const Run info = run(dir.path(), {"info"});
    QCOMPARE(info.status, 0);
    QVERIFY2(lines(info.out).contains(QStringLiteral("libelle: CH de test  ")), qPrintable(info.out));
    // Line feeds and tabs are let through as the separators of rows and columns; any other control
    // character fails.
    for (const QString& out : {list.out, info.out})
        for (QChar c : out)
            QVERIFY2(c == QLatin1Char('\n') || c == QLatin1Char('\t') || c.category() != QChar::Other_Control,
                     qPrintable(out));

    const Run page = run(dir.path(), {"breakdown"});
    QCOMPARE(page.status, 0);
    QFile f(page.out.trimmed());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray html = f.readAll();
    QVERIFY2(html.contains("<td>Bloc A  B </td>\r\n"), html.constData());
    // Of the three spaces before the dash, two replace characters 0 and 27 and one belongs to the
    // heading. The literal is split because the e after \xE9 would otherwise be read as another
    // hexadecimal digit.
    QVERIFY(html.contains("<h1>750000001 : CH de test   - Ann\xE9"
                          "e : 2024</h1>\r\n"));
}

// The folder is left empty on purpose: both commands must stop with status 2 and print nothing on
// standard output.
void TstBreakdownCli::not_configured()
{
    QTemporaryDir dir;
    for (const QStringList& args : {QStringList{"ssi", "list"}, QStringList{"breakdown"}}) {
        const Run r = run(dir.path(), args);
        QCOMPARE(r.status, 2);
        QCOMPARE(r.out, QString());
    }
}

// 2023 has no breakdown: copying it is refused with the offer of the default one, which the
// command does not answer, and nothing changes.
void TstBreakdownCli::copy_of_a_year_without_breakdown()
{
    QTemporaryDir dir;
    // Starting from 2025 makes a wrongly applied change visible, as the refused command asks for
    // 2024.
    QVERIFY(run(dir.path(), {"config", "750000001", "2025", "CH de test"}).status == 0);
    const Run r = run(dir.path(), {"config", "750000001", "2024", "--breakdown", "copy"});
    QCOMPARE(r.status, 2);
    // contains() on a list compares whole entries, so the question must be a complete line of the
    // error output.
    QVERIFY2(lines(r.err).contains("L'année 2023 n'a pas de découpage : il ne peut pas être repris. Initialiser "
                                   "l'année 2024 avec le découpage par défaut ?"),
             qPrintable(r.err));
    QVERIFY(!r.err.contains("Configuration réalisée."));
    QVERIFY(run(dir.path(), {"info"}).out_lines().contains("annee: 2025"));
    // Asking for the default breakdown outright answers the offer, and shows that the refusal left
    // the folder usable.
    QCOMPARE(run(dir.path(), {"config", "750000001", "2024", "--breakdown", "default"}).status, 0);
    QVERIFY(lines(run(dir.path(), {"ssi", "list"}).out).size() > 1);
}

// Without NOM, the name is the one remembered for the FINESS given, never the configured
// establishment's; an unknown FINESS gets none.
void TstBreakdownCli::config_without_name_takes_that_establishment_s()
{
    QTemporaryDir dir;
    QCOMPARE(run(dir.path(), {"config", "690000002", "2024", "Clinique du Lac"}).status, 0);
    // Makes another establishment the configured one, so that the next command would show the
    // wrong name if it reused the current one.
    QCOMPARE(run(dir.path(), {"config", "750000001", "2024", "Hôpital Nord"}).status, 0);
    QCOMPARE(run(dir.path(), {"config", "690000002", "2024"}).status, 0);
    QVERIFY(run(dir.path(), {"info"}).out_lines().contains("libelle: Clinique du Lac"));
    QCOMPARE(run(dir.path(), {"config", "130000003", "2024"}).status, 0);
    QVERIFY(run(dir.path(), {"info"}).out_lines().contains("libelle: "));
}

// Runs without a graphical application, so no display is needed. The .moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstBreakdownCli)
#include "tst_breakdown_cli.moc"
