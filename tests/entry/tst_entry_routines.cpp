/*
 * Checks the small routines shared by the entry windows: the numeric check of a field, the
 * conversion to whole numbers with its sums, and the lookup of a sub-section by list position.
 * They are called directly, with a ScriptedUi recording the messages. Cases that depend on decimal
 * or grouping signs hold a LocaleGuard while they run. A WholeReader collects problems over
 * several calls and speaks only when report() is called.
 */
#include "core/scripted_ui.h"
#include "entry/entry_routines.h"
#include "support/workspace.h"

#include <QTest>

using namespace tolka;

class TestEntryRoutines : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numeric_check_data();
    void numeric_check();
    void message_names_the_field();
    void whole_numbers_data();
    void whole_numbers();
    void sums_leaving_the_range_are_refused();
    void entries_keep_their_own_number();
};

void TestEntryRoutines::numeric_check_data()
{
    QTest::addColumn<bool>("french");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passes");
    // Two different no-break spaces: both must be accepted as grouping signs in French, as must
    // the ordinary space.
    const QString nnbsp(QChar(0x202F));
    const QString nbsp(QChar(0x00A0));
    QTest::newRow("grouped U+202F") << true << "Groupe 1" << QString(QStringLiteral("1") + nnbsp + QStringLiteral("234,00"))
                                    << true;
    QTest::newRow("grouped U+00A0") << true << "Groupe 1" << QString(QStringLiteral("1") + nbsp + QStringLiteral("234,50"))
                                    << true;
    QTest::newRow("grouped space") << true << "Groupe 1"
                                   << "12 345 678,5" << true;
    QTest::newRow("negative") << true << "Groupe 1"
                              << "-150" << true;
    QTest::newRow("plus sign") << true << "Groupe 1"
                               << "+3,5" << true;
    QTest::newRow("comma decimal") << true << "Groupe 1"
                                   << "2,5" << true;
    QTest::newRow("english grouped") << false << "Groupe 1"
                                     << "1,234.50" << true;
    // An empty field is refused and not taken as 0.
    QTest::newRow("empty") << true << "Groupe 1"
                           << "" << false;
    QTest::newRow("blank") << true << "Groupe 1"
                           << "  " << false;
    QTest::newRow("letters") << true << "Groupe 1"
                             << "abc" << false;
    QTest::newRow("two separators") << true << "Groupe 1"
                                    << "1,2,3" << false;
    // A field named 1 is display-only, so its text passes whatever it holds.
    QTest::newRow("display-only letters") << true << "1"
                                          << "abc" << true;
    QTest::newRow("display-only empty") << true << "1"
                                        << "" << true;
    // The exemption is for the exact name 1; a name that merely starts with it is checked.
    QTest::newRow("name 11 is checked") << true << "11"
                                        << "abc" << false;
}

void TestEntryRoutines::numeric_check()
{
    QFETCH(bool, french);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, passes);
    test::LocaleGuard locale(french ? test::french() : test::english());
    ScriptedUi ui;
    QCOMPARE(controle_num(ui, name, text), passes);
    // A refusal shows exactly one message and an accepted text shows none.
    QCOMPARE(ui.shown().size(), passes ? 0 : 1);
}

void TestEntryRoutines::message_names_the_field()
{
    ScriptedUi ui;
    QVERIFY(!controle_num(ui, QStringLiteral("Nombre d'UO"), QString()));
    // An empty name is not exempt from the check, and the message then keeps two spaces in a row
    // where the name would be.
    QVERIFY(!controle_num(ui, QString(), QStringLiteral("x")));
    QCOMPARE(ui.texts(), QStringList({QStringLiteral("Champ Nombre d'UO non numérique. Veuillez corriger."),
                                      QStringLiteral("Champ  non numérique. Veuillez corriger.")}));
    QCOMPARE(ui.shown().first().icon, Icon::None);
    QCOMPARE(ui.shown().first().title, QStringLiteral("Tolka"));
}

void TestEntryRoutines::whole_numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("too_large");
    // Halves go to the nearest even number: 2,5 gives 2, 3,5 gives 4 and -2,5 gives -2.
    QTest::newRow("half to even down") << "2,5" << 2 << false;
    QTest::newRow("half to even up") << "3,5" << 4 << false;
    QTest::newRow("negative half") << "-2,5" << -2 << false;
    QTest::newRow("12,40") << "12,40" << 12 << false;
    QTest::newRow("grouped") << "1 234,60" << 1235 << false;
    QTest::newRow("largest") << "2147483647" << 2147483647 << false;
    // One more than the largest 32-bit int: the value read is 0, and the flag is what
    // distinguishes it from a real 0.
    QTest::newRow("beyond") << "2147483648" << 0 << true;
    QTest::newRow("far below") << "-3000000000" << 0 << true;
}

void TestEntryRoutines::whole_numbers()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(bool, too_large);
    test::LocaleGuard locale(test::french());
    WholeReader reader;
    QCOMPARE(reader.read(text, QStringLiteral("Groupe 2")), value);
    QCOMPARE(reader.too_large(), too_large);
    ScriptedUi ui;
    // The result is true when nothing went wrong; otherwise one message names the field that was
    // too large.
    QCOMPARE(reader.report(ui), !too_large);
    QCOMPARE(ui.texts(), too_large ? QStringList{QStringLiteral("Montant trop élevé : Groupe 2.")} : QStringList{});
}

void TestEntryRoutines::sums_leaving_the_range_are_refused()
{
    WholeReader reader;
    // 2 100 000 000 still fits under the limit of 2 147 483 647, so the reader stays valid.
    QCOMPARE(reader.sum({2000000000, 100000000}, QStringLiteral("Total")), 2100000000);
    QVERIFY(reader.ok());
    // 2 200 000 000 is beyond the limit. The next sum fails as well, but the name kept is that of
    // the first failure.
    reader.sum({2000000000, 200000000}, QStringLiteral("Sous-Total"));
    reader.sum({2000000000, 200000000}, QStringLiteral("Total"));
    QCOMPARE(reader.too_large_name(), QStringLiteral("Sous-Total"));
    // Letters make the reader fail without a message of its own; controle_num() is the routine
    // that names a non-numeric field.
    WholeReader letters;
    letters.read(QStringLiteral("abc"), QStringLiteral("Groupe 1"));
    ScriptedUi ui;
    QVERIFY(!letters.report(ui));
    QVERIFY(ui.shown().isEmpty());
}

void TestEntryRoutines::entries_keep_their_own_number()
{
    // Two sub-sections of one section with the same label under two types.
    const QList<SubsectionEntry> entries = {{41, QStringLiteral("Pédiatrie - Médecine")},
                                            {57, QStringLiteral("Pédiatrie - Chirurgie")}};
    // The number comes from the position in the list, so equal labels cannot be confused.
    QCOMPARE(get_numSSI(entries, 0), 41);
    QCOMPARE(get_numSSI(entries, 1), 57);
    // -1 is what a list without a selection gives as its index; it is answered with -1, as is
    // index 2, just past the end of the two entries.
    QCOMPARE(get_numSSI(entries, -1), -1);
    QCOMPARE(get_numSSI(entries, 2), -1);
}

QTEST_GUILESS_MAIN(TestEntryRoutines)
#include "tst_entry_routines.moc"
