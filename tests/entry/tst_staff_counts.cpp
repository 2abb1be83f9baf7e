/*
 * Checks how staff counts are stored, without any window. A sub-section has one medical row in
 * effmed and one row per staff category in effnonmed; ensure_staff_rows adds whichever are
 * missing, filled with zeros, and the tests call it before they save or load. Saving takes a
 * StaffFields and a category number and writes both tables, while loading fills the same structure
 * in two calls.
 */
#include "entry/staff_counts.h"
#include "entry_fixture.h"

#include <QTest>

using namespace tolka;

class TestStaffCounts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rows_are_created_once();
    void only_missing_categories_are_created();
    void categories_from_catpers();
    void save_and_load_both_rows();
};

void TestStaffCounts::rows_are_created_once()
{
    test::Workspace ws;
    ws.configure();
    const int s = test::numSSI_of(ws, 1, QStringLiteral("Médecine"));
    const SubsectionKey key{ws.state.finess_courant, ws.state.annee_courante, s};
    // Creates one medical row and three others, one for each category.
    ensure_staff_rows(ws.db(), key);
    QCOMPARE(ws.count(QStringLiteral("effmed WHERE numSSI = ? AND ph = 0 AND internes = 0 AND assist = 0 AND nbvac = 0 "
                                     "AND HospitaloU = 0"),
                      {s}),
             1);
    QCOMPARE(ws.count(QStringLiteral("effnonmed WHERE numSSI = ? AND adm = 0 AND sgn = 0 AND reed = 0 AND medt = 0 "
                                     "AND ouvr = 0 AND ces = 0"),
                      {s}),
             3);
    // A mark in the existing row: a second call that replaced the row would bring ph back to 0,
    // and one that added to it would raise the count.
    ws.db().exec(QStringLiteral("UPDATE effmed SET ph = 4"));
    ensure_staff_rows(ws.db(), key);
    QCOMPARE(ws.count(QStringLiteral("effmed")), 1);
    QCOMPARE(ws.count(QStringLiteral("effmed WHERE ph = 4")), 1);
    QCOMPARE(ws.count(QStringLiteral("effnonmed")), 3);
}

void TestStaffCounts::only_missing_categories_are_created()
{
    test::Workspace ws;
    ws.configure();
    const int s = test::numSSI_of(ws, 1, QStringLiteral("Médecine"));
    // Categories 2 and 4 get rows full of sevens, which leaves only category 3 to create. The
    // sevens must survive the call.
    for (int c : {2, 4})
        ws.db().exec(
            QStringLiteral("INSERT INTO effnonmed (finess, annee, numSSI, numcatpers, adm, sgn, reed, medt, ouvr, ces) "
                           "VALUES (?, ?, ?, ?, 7, 7, 7, 7, 7, 7)"),
            {ws.state.finess_courant, ws.state.annee_courante, s, c});
    // The same sub-section number in another year does not count.
    ws.db().exec(QStringLiteral("INSERT INTO effmed (finess, annee, numSSI, ph, internes, assist, nbvac, HospitaloU) "
                                "VALUES (?, ?, ?, 1, 1, 1, 1, 1)"),
                 {ws.state.finess_courant, ws.state.annee_courante - 1, s});
    ensure_staff_rows(ws.db(), {ws.state.finess_courant, ws.state.annee_courante, s});
    QCOMPARE(ws.count(QStringLiteral("effnonmed WHERE numcatpers = 3 AND adm = 0")), 1);
    QCOMPARE(ws.count(QStringLiteral("effnonmed WHERE adm = 7")), 2);
    QCOMPARE(ws.count(QStringLiteral("effnonmed")), 3);
    // The row of the previous year does not stand in for this one: rows are looked up by
    // establishment, year and sub-section together.
    QCOMPARE(ws.count(QStringLiteral("effmed WHERE annee = ?"), {ws.state.annee_courante}), 1);
}

void TestStaffCounts::categories_from_catpers()
{
    // The workspace is not configured here, so the list must be available before any establishment
    // and year are chosen.
    test::Workspace ws;
    QStringList labels;
    QList<int> numbers;
    for (const StaffCategory& c : staff_categories(ws.db())) {
        labels << c.libelle;
        numbers << c.numcatpers;
    }
    // The order matters as well as the content, since the staff window finds a category by its
    // place in the list.
    QCOMPARE(labels, QStringList({QStringLiteral("Catégorie A"), QStringLiteral("Catégorie B"),
                                  QStringLiteral("Catégorie C et D")}));
    QCOMPARE(numbers, QList<int>({2, 3, 4}));
}

void TestStaffCounts::save_and_load_both_rows()
{
    test::LocaleGuard locale(test::french());
    test::Workspace ws;
    ws.configure();
    const int s = test::numSSI_of(ws, 1, QStringLiteral("Médecine"));
    const SubsectionKey key{ws.state.finess_courant, ws.state.annee_courante, s};
    ensure_staff_rows(ws.db(), key);
    StaffFields f;
    // The check order lists the fields as pointers to members, so each field in it gets a valid
    // number without being named here. The two set below then stand out from the ones.
    for (const auto& c : staff_check_order())
        f.*(c.member) = QStringLiteral("1");
    f.ph = QStringLiteral("2,5");
    f.sgn = QStringLiteral("12,75");
    save_staff(ws.db(), key, 3, f);
    // The comma of the French text must arrive as a real number, 2.5, not as text.
    QCOMPARE(ws.scalar(QStringLiteral("SELECT ph FROM effmed WHERE numSSI = ?"), {s}).toDouble(), 2.5);
    QCOMPARE(ws.count(QStringLiteral("effnonmed WHERE sgn = 12.75 AND numcatpers = 3")), 1);
    // The save for category 3 leaves the rows of the other two categories at zero.
    QCOMPARE(ws.count(QStringLiteral("effnonmed WHERE sgn = 0")), 2);
    StaffFields loaded;
    QVERIFY(load_medical(ws.db(), key, loaded));
    QVERIFY(load_nonmedical(ws.db(), key, 3, loaded));
    // Each load call fills its own part of the structure, and the second must not wipe the medical
    // part read by the first.
    QVERIFY(loaded.same_entries(f));
    QCOMPARE(loaded.ph, QStringLiteral("2,5"));
    // There is no category 5. The failed load empties the non-medical fields, so counts of the
    // category read before cannot be taken for its own.
    QVERIFY(!load_nonmedical(ws.db(), key, 5, loaded));
    QCOMPARE(loaded.sgn, QString());
}

QTEST_GUILESS_MAIN(TestStaffCounts)
#include "tst_staff_counts.moc"
