/*
 * Checks how the units of one sub-section are shared out over the clinical sub-sections, against a
 * test workspace and a scripted user interface. Each test builds its own Distribution, whose
 * open() first brings the stored pairs up to date and then loads them as lines. A test edits those
 * lines in memory and hands them to confirm(), which either stores them or reports through the
 * interface. The outcome is read from three places: the returned index, the messages shown and the
 * rows of ssi_repuo.
 */
#include "entry/distribution.h"
#include "entry_fixture.h"

#include <QTest>

using namespace tolka;

namespace {

struct Distribution {
    // The workspace must be configured first, because the lookup of nssi1 reads the sub-sections
    // from its database.
    Distribution()
    {
        ws.configure();
        nssi1 = test::numSSI_of(ws, 4, QStringLiteral("Laboratoires"));
    }
    // Synchronising comes before loading, so a sub-section added or removed since the last call
    // shows in the list. It writes to ssi_repuo, so a call is also a step of the test and not a
    // mere read.
    QList<DistributionLine> open()
    {
        sync_distribution_pairs(ws.db(), ws.state.finess_courant, ws.state.annee_courante, nssi1);
        return load_distribution(ws.db(), ws.state.finess_courant, ws.state.annee_courante, nssi1);
    }
    // Goes through open(), so the table is synchronised again as a side effect; counts made after
    // this call see the refreshed pairs.
    QList<int> receivers()
    {
        QList<int> list;
        for (const DistributionLine& l : open())
            list << l.nssi2;
        return list;
    }
    // Works out the expected receivers straight from SSI, independently of the code under test.
    // The ordering matters: comparing with receivers() checks the sequence of lines as well as
    // their membership.
    QList<int> clinical()
    {
        QList<int> list;
        Query q(ws.db(), QStringLiteral("SELECT numSSI FROM SSI WHERE numSI IN (1, 2) AND annee = ? ORDER BY numSSI"));
        q.bind(ws.state.annee_courante).exec();
        while (q.next())
            list << q.value(0).toInt();
        return list;
    }
    // Returns -1 once the lines are stored, the index of the line to correct when its text is not
    // a number, and 7 with seven lines when the totals disagree or the write fails.
    int confirm(const QList<DistributionLine>& lines, const QString& declared)
    {
        return confirm_distribution(ws.ui, ws.db(), ws.state.finess_courant, ws.state.annee_courante, nssi1, lines,
                                    declared);
    }
    void remove_subsection(int numSSI) { ws.db().exec(QStringLiteral("DELETE FROM SSI WHERE numSSI = ?"), {numSSI}); }

    // Declared before the workspace, so the French locale is in place while the workspace is built
    // and until it is destroyed.
    test::LocaleGuard locale{test::french()};
    test::Workspace ws;
    int nssi1 = -1;
};

} // namespace

class TestDistribution : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void first_opening_inserts_every_pair();
    void pairs_follow_the_clinical_subsections_data();
    void pairs_follow_the_clinical_subsections();
    void other_rows_stay();
    void totals_must_agree_data();
    void totals_must_agree();
    void letters_name_the_line_data();
    void letters_name_the_line();
    void saving_is_all_or_nothing();
};

void TestDistribution::first_opening_inserts_every_pair()
{
    Distribution d;
    const QList<DistributionLine> lines = d.open();
    QCOMPARE(lines.size(), 7); // 4 types in section 1, 3 in section 2
    QCOMPARE(d.receivers(), d.clinical());
    for (const DistributionLine& l : lines)
        QCOMPARE(l.nbuo, QStringLiteral("0"));
    QCOMPARE(lines.first().libelle, QStringLiteral("Médecine"));
    // The zero rows are already in the table here, before any confirmation: opening alone wrote
    // them.
    QCOMPARE(d.ws.count(QStringLiteral("ssi_repuo WHERE nssi1 = ? AND nbuo = 0"), {d.nssi1}), 7);
    // Seven zeros add up to the declared 0, so an untouched distribution can be saved.
    QCOMPARE(d.confirm(lines, QStringLiteral("0")), -1);
    d.ws.ui.clear();
    QCOMPARE(d.confirm(lines, QStringLiteral("1")), 7);
    // A second opening must find the existing pairs; inserting them again would give 14 rows.
    d.open();
    QCOMPARE(d.ws.count(QStringLiteral("ssi_repuo")), 7);
}

void TestDistribution::pairs_follow_the_clinical_subsections_data()
{
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("deleted");
    QTest::newRow("one added") << 1 << 0;
    QTest::newRow("one deleted") << 0 << 1;
    QTest::newRow("one deleted, one added") << 1 << 1;
    // From seven pairs this leaves five with their amount and one new at 0, six in all.
    QTest::newRow("two deleted, one added") << 1 << 2;
}

void TestDistribution::pairs_follow_the_clinical_subsections()
{
    QFETCH(int, added);
    QFETCH(int, deleted);
    Distribution d;
    QList<DistributionLine> lines = d.open();
    for (DistributionLine& l : lines)
        l.nbuo = QStringLiteral("10");
    // Seven lines of 10 make the declared 70. Storing a non-zero amount is what later tells a kept
    // row from one deleted and inserted again.
    QCOMPARE(d.confirm(lines, QStringLiteral("70")), -1);
    const QList<int> before = d.clinical();
    // Starts at the second entry, so the gap falls inside the list and the first pair has to
    // survive. The numbers were read beforehand because clinical() changes with each removal.
    for (int i = 0; i < deleted; ++i)
        d.remove_subsection(before[1 + i]);
    for (int i = 0; i < added; ++i)
        test::add_subsection(d.ws, 2, 1, QStringLiteral("Addictologie %1").arg(i));
    // A sub-section of another section is no receiver.
    test::add_subsection(d.ws, 3, 1, QStringLiteral("Structure bis"));
    // This call also synchronises the table, which the two counts below depend on.
    QCOMPARE(d.receivers(), d.clinical());
    QCOMPARE(d.ws.count(QStringLiteral("ssi_repuo WHERE nbuo = 10")), 7 - deleted);
    QCOMPARE(d.ws.count(QStringLiteral("ssi_repuo WHERE nbuo = 0")), added);
    // The new one comes last (highest number), with 0.
    if (added)
        QCOMPARE(d.open().last().nbuo, QStringLiteral("0"));
}

void TestDistribution::other_rows_stay()
{
    Distribution d;
    const int other = test::numSSI_of(d.ws, 6, QStringLiteral("Hémodialyse"));
    // Receiver 99999 is not among the clinical sub-sections, so a clean-up that ignored nssi1
    // would delete this row.
    d.ws.db().exec(QStringLiteral("INSERT INTO ssi_repuo (finess, annee, nssi1, nssi2, nbuo) VALUES (?, ?, ?, 99999, 5)"),
                   {d.ws.state.finess_courant, d.ws.state.annee_courante, other});
    // Same nssi1 but the previous year: the clean-up must be limited by year too.
    d.ws.db().exec(QStringLiteral("INSERT INTO ssi_repuo (finess, annee, nssi1, nssi2, nbuo) VALUES (?, ?, ?, 99999, 5)"),
                   {d.ws.state.finess_courant, d.ws.state.annee_courante - 1, d.nssi1});
    d.open();
    QCOMPARE(d.ws.count(QStringLiteral("ssi_repuo WHERE nssi2 = 99999")), 2);
}

void TestDistribution::totals_must_agree_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QString>("message");
    // The first line takes this text and the six others take 1, so the total is 994 + 6 = 1000.
    QTest::newRow("1 000 against 1 000") << "994"
                                         << "1 000" << QString();
    QTest::newRow("grouped declared") << "994" << QString(QStringLiteral("1") + QChar(0x202F) + QStringLiteral("000,00"))
                                      << QString();
    QTest::newRow("999 against 1 000") << "993"
                                       << "1000"
                                       << "Nbre total d'UO réparti : 999 n'est pas égal au total déclaré : 1000 .";
    QTest::newRow("fractions") << "993,5"
                               << "999,5" << QString();
    // 0,06 has no exact binary form, so a sum built line by line may differ from the parsed 6,06
    // in its last digits; the comparison has to accept that.
    QTest::newRow("hundredths") << "0,06"
                                << "6,06" << QString();
    // A declared text that is no number counts as a disagreement and is repeated in the message as
    // typed.
    QTest::newRow("declared not a number") << "994"
                                           << "mille"
                                           << "Nbre total d'UO réparti : 1000 n'est pas égal au total déclaré : mille .";
}

void TestDistribution::totals_must_agree()
{
    QFETCH(QString, first);
    QFETCH(QString, declared);
    QFETCH(QString, message);
    Distribution d;
    QList<DistributionLine> lines = d.open();
    for (DistributionLine& l : lines)
        l.nbuo = QStringLiteral("1");
    lines[0].nbuo = first;
    QCOMPARE(d.confirm(lines, declared), message.isEmpty() ? -1 : 7);
    if (message.isEmpty()) {
        QCOMPARE(d.ws.ui.texts(), QStringList{QStringLiteral("Données enregistrées")});
        // The first line differs from 1 in the accepted cases, which leaves six rows to count.
        QCOMPARE(d.ws.count(QStringLiteral("ssi_repuo WHERE nbuo = 1")), 6);
    } else {
        QCOMPARE(d.ws.ui.texts(), QStringList{message});
        QCOMPARE(d.ws.ui.shown().first().icon, Icon::Critical);
        QCOMPARE(d.ws.count(QStringLiteral("ssi_repuo WHERE nbuo <> 0")), 0);
    }
}

void TestDistribution::letters_name_the_line_data()
{
    QTest::addColumn<QString>("label"); // of a clinical sub-section added for the case
    QTest::addColumn<QString>("text");
    // Begins with digits on purpose: reading just the leading 12 would wrongly accept it.
    QTest::newRow("letters") << QString() << "12a";
    QTest::newRow("empty") << QString() << QString();
    // "1" marks display-only fields elsewhere; a line's box is always an entry.
    QTest::newRow("labelled 1, letters") << "1"
                                         << "douze";
    QTest::newRow("labelled 1, empty") << "1" << QString();
}

void TestDistribution::letters_name_the_line()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    Distribution d;
    if (!label.isEmpty())
        test::add_subsection(d.ws, 2, 1, label);
    QList<DistributionLine> lines = d.open();
    // The added sub-section has the highest number and so comes last, at index 7 of 8; otherwise
    // the third line is used.
    const int wrong = label.isEmpty() ? 2 : static_cast<int>(lines.size()) - 1;
    QCOMPARE(lines[wrong].libelle, label.isEmpty() ? QStringLiteral("Gynécologie-obstétrique") : label);
    lines[0].nbuo = QStringLiteral("5");
    lines[wrong].nbuo = text;
    // The valid 5 already equals the declared number, so the refusal can come only from the text
    // of the other line.
    QCOMPARE(d.confirm(lines, QStringLiteral("5")), wrong);
    QCOMPARE(d.ws.ui.texts(), QStringList{QStringLiteral("Champ ") + lines[wrong].libelle
                                          + QStringLiteral(" non numérique. Veuillez corriger.")});
    QCOMPARE(d.ws.ui.shown().first().icon, Icon::None);
    QCOMPARE(d.ws.count(QStringLiteral("ssi_repuo WHERE nbuo <> 0")), 0);
}

void TestDistribution::saving_is_all_or_nothing()
{
    Distribution d;
    QList<DistributionLine> lines = d.open();
    for (DistributionLine& l : lines)
        l.nbuo = QStringLiteral("2");
    // Lets the earlier lines be updated and refuses the last one. ABORT undoes just the failing
    // statement, so the rows already set to 2 go back to 0 only if the whole save is rolled back.
    // The number is put into the text because SQLite accepts no bound parameters in a trigger.
    d.ws.db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON ssi_repuo WHEN NEW.nssi2 = %1 "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                       .arg(lines.last().nssi2));
    QCOMPARE(d.confirm(lines, QStringLiteral("14")), 7);
    QCOMPARE(d.ws.ui.failures(), 1);
    QCOMPARE(d.ws.count(QStringLiteral("ssi_repuo WHERE nbuo <> 0")), 0);
}

QTEST_GUILESS_MAIN(TestDistribution)
#include "tst_distribution.moc"
