/*
 * Opens the staff window from the charges window and checks its typing, checks, questions and
 * saves against the two staff tables. The medical counts belong to the sub-section and stay on
 * screen when the category changes, while the non-medical ones are read again for each category.
 * Staff::open() runs a step while the window is modal; a step that leaves unsaved edits scripts a
 * No, which answers the question asked on closing. OK keeps this window open, so one step can save
 * several categories.
 */
#include "core/scripted_ui.h"
#include "entry/charges_window.h"
#include "gui_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace tolka;
using test::child;

namespace {

struct Staff {
    explicit Staff(const QLocale& l = test::french()) : locale(l)
    {
        ws.configure();
        // The guard is initialised before this body runs, so the default locale read here is
        // already the one asked for, and the separator follows it.
        ws.state.separateur_decimal = QLocale().decimalPoint().at(0);
    }
    // Opens the charges window on the section's first entry, then the staff window with its
    // button, and runs `step` in it.
    void open(int section, std::function<void(QWidget*)> step)
    {
        // Replaces the charges window of an earlier call, so a test can open the staff window a
        // second time from a fresh one.
        charges = std::make_unique<ChargesWindow>(ws.state, ws.ui);
        QVERIFY(test::show_active(charges.get()));
        child<QTabBar>(charges.get(), "TabStrip1")->setCurrentIndex(section - 1);
        QVERIFY(test::click_into_modal(charges.get(), child<QPushButton>(charges.get(), "btnEff"), step));
    }
    // Declared first so that the locale is set before the workspace is built and restored after
    // the windows are gone.
    test::LocaleGuard locale;
    test::Workspace ws;
    std::unique_ptr<ChargesWindow> charges;
};

void type(QWidget* w, const char* name, const QString& text)
{
    // Sets the text without pressing Enter, so the focus stays in the box.
    test::type_into(child<QLineEdit>(w, name), text);
}

} // namespace

class TestStaffCountsWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void counts_are_written_for_the_chosen_category();
    void assisted_jobs_only_in_section_5_data();
    void assisted_jobs_only_in_section_5();
    void empty_count_stops_ok();
    void check_names_and_order_data();
    void check_names_and_order();
    void changing_category_asks_about_edits();
    void failed_save_writes_neither_row();
    void typed_count_data();
    void typed_count();
    void every_count_in_its_column_data();
    void every_count_in_its_column();
};

void TestStaffCountsWindow::counts_are_written_for_the_chosen_category()
{
    Staff st;
    const int s = test::numSSI_of(st.ws, 1, QStringLiteral("Médecine"));
    st.open(1, [&](QWidget* w) {
        QCOMPARE(w->objectName(), QStringLiteral("frmetp2"));
        QCOMPARE(child<QLabel>(w, "Lbltitre2")->text(),
                 QStringLiteral("SI 1 - Activités cliniques MCO - Médecine - Médecine"));
        auto* list = child<QComboBox>(w, "cmbChoix");
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->currentText(), QStringLiteral("Catégorie A"));
        type(w, "Txtph", QStringLiteral("2.5")); // "." types the comma
        type(w, "Txtsgn", QStringLiteral("10"));
        child<QPushButton>(w, "Command1")->click();
        // OK has saved the first category, so changing the category on the next line asks nothing.
        QVERIFY(w->isVisible());
        list->setCurrentIndex(1);
        // Category B has its own row, still at zero, while the doctors' count typed under category
        // A remains.
        QCOMPARE(child<QLineEdit>(w, "Txtsgn")->text(), QStringLiteral("0"));
        QCOMPARE(child<QLineEdit>(w, "Txtph")->text(), QStringLiteral("2,5"));
        type(w, "Txtsgn", QStringLiteral("20"));
        child<QPushButton>(w, "Command1")->click();
        list->setCurrentIndex(0);
        QCOMPARE(child<QLineEdit>(w, "Txtsgn")->text(), QStringLiteral("10"));
    });
    QVERIFY(st.ws.ui.shown().isEmpty());
    QCOMPARE(st.ws.scalar(QStringLiteral("SELECT ph FROM effmed WHERE numSSI = ?"), {s}).toDouble(), 2.5);
    // The list's places 0, 1 and 2 stand for the category numbers 2, 3 and 4.
    QCOMPARE(st.ws.count(QStringLiteral("effnonmed WHERE numSSI = ? AND numcatpers = 2 AND sgn = 10"), {s}), 1);
    QCOMPARE(st.ws.count(QStringLiteral("effnonmed WHERE numSSI = ? AND numcatpers = 3 AND sgn = 20"), {s}), 1);
    QCOMPARE(st.ws.count(QStringLiteral("effnonmed WHERE numSSI = ? AND numcatpers = 4 AND sgn = 0"), {s}), 1);
    // A second opening creates nothing more and changes no row; it shows what was saved.
    st.open(1, [](QWidget* w) {
        QCOMPARE(child<QLineEdit>(w, "Txtph")->text(), QStringLiteral("2,5"));
        QCOMPARE(child<QLineEdit>(w, "Txtsgn")->text(), QStringLiteral("10"));
    });
    QCOMPARE(st.ws.count(QStringLiteral("effmed")), 1);
    QCOMPARE(st.ws.count(QStringLiteral("effnonmed")), 3);
    QCOMPARE(st.ws.count(QStringLiteral("effmed WHERE ph = 2.5")), 1);
    // Compares each row with the value due for its category; a count of 3 means that no row was
    // changed by the second opening.
    QCOMPARE(st.ws.count(QStringLiteral("effnonmed WHERE sgn = CASE numcatpers WHEN 2 THEN 10 WHEN 3 THEN 20 ELSE 0 END")),
             3);
}

void TestStaffCountsWindow::assisted_jobs_only_in_section_5_data()
{
    QTest::addColumn<int>("section");
    // Covers all the sections, so the field is shown to be open in section 5 and closed in the
    // other five.
    for (int section = 1; section <= 6; ++section)
        QTest::addRow("section %d", section) << section;
}

void TestStaffCountsWindow::assisted_jobs_only_in_section_5()
{
    QFETCH(int, section);
    Staff st;
    st.open(section, [&](QWidget* w) { QCOMPARE(child<QLineEdit>(w, "Txtces")->isEnabled(), section == 5); });
}

void TestStaffCountsWindow::empty_count_stops_ok()
{
    Staff st;
    st.open(1, [&](QWidget* w) {
        // A valid edit next to the empty field. It must not be saved either, since OK checks all
        // the fields before it writes.
        type(w, "Txtph", QStringLiteral("3"));
        child<QLineEdit>(w, "Txtass")->clear();
        child<QPushButton>(w, "Command1")->click();
        QCOMPARE(st.ws.ui.texts(), QStringList{QStringLiteral("Champ Assistants non numérique. Veuillez corriger.")});
        QTRY_VERIFY(child<QLineEdit>(w, "Txtass")->hasFocus());
        // The 3 is still unsaved, so closing the window will ask.
        st.ws.ui.script({Answer::No});
    });
    QCOMPARE(st.ws.count(QStringLiteral("effmed WHERE ph = 0")), 1);
}

void TestStaffCountsWindow::check_names_and_order_data()
{
    QTest::addColumn<QStringList>("wrong");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("named");
    // Pairs the object name of each box with the name used in its message. Each pair becomes a row
    // in which that field alone is wrong.
    const QList<std::pair<const char*, const char*>> fields{
        {"Txtph", "Praticiens hospitaliers"}, {"TxtHu", "Hospitalo-U"},
        {"Txtint", "Internes et étudiants"},  {"Txtass", "Assistants"},
        {"Txtnbvac", "Nbre de vacations"},    {"Txtadm", "Pers. Administratif"},
        {"Txtsgn", "Pers. Soignant"},         {"Txtreed", "Pers. de rééducation"},
        {"Txtmedt", "Pers. Médico-tech."},    {"Txtouvr", "Pers. ouvrier techn."},
        {"Txtces", "Emplois Aidés (CES,...)"}};
    for (const auto& [name, display] : fields)
        QTest::newRow(name) << QStringList{name} << name << display;
    // The check does not follow the layout: the first failing field in its own order is named.
    QTest::newRow("PH and HU") << QStringList{"Txtph", "TxtHu"} << "TxtHu"
                               << "Hospitalo-U";
    QTest::newRow("adm and ouvr") << QStringList{"Txtadm", "Txtouvr"} << "Txtouvr"
                                  << "Pers. ouvrier techn.";
    QTest::newRow("ces and sgn") << QStringList{"Txtces", "Txtsgn"} << "Txtsgn"
                                 << "Pers. Soignant";
    QTest::newRow("nbvac and PH") << QStringList{"Txtnbvac", "Txtph"} << "Txtph"
                                  << "Praticiens hospitaliers";
}

// Each field emptied or given letters, in a section-5 sub-section where every field is open.
void TestStaffCountsWindow::check_names_and_order()
{
    QFETCH(QStringList, wrong);
    QFETCH(QString, focus);
    QFETCH(QString, named);
    Staff st;
    st.open(5, [&](QWidget* w) {
        for (const QString& name : wrong)
            type(w, name.toLatin1().constData(), QStringLiteral("x"));
        // The bad texts are typed without being checked on the way; it is OK that finds them, and
        // it stops at the first.
        child<QPushButton>(w, "Command1")->click();
        QCOMPARE(st.ws.ui.texts(),
                 QStringList{QStringLiteral("Champ ") + named + QStringLiteral(" non numérique. Veuillez corriger.")});
        QCOMPARE(st.ws.ui.shown().first().icon, Icon::None);
        // The focus goes to the field named in the message, not to the last one typed in.
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), focus);
        st.ws.ui.script({Answer::No});
    });
    // Nothing was written: the single medical row still has the zeros it was created with.
    QCOMPARE(st.ws.count(QStringLiteral("effmed WHERE ph + HospitaloU + internes + assist + nbvac = 0")), 1);
}

void TestStaffCountsWindow::changing_category_asks_about_edits()
{
    Staff st;
    st.open(1, [&](QWidget* w) {
        auto* list = child<QComboBox>(w, "cmbChoix");
        type(w, "Txtadm", QStringLiteral("4"));
        // Annuler must put the list back on the first category and keep the edit. Otherwise the 4
        // would be shown, and later saved, under another category.
        st.ws.ui.script({Answer::Cancel});
        list->setCurrentIndex(2);
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(child<QLineEdit>(w, "Txtadm")->text(), QStringLiteral("4"));
        // Yes with a field that fails its check: nothing saved, the category and the edits stay.
        child<QLineEdit>(w, "Txtsgn")->clear();
        st.ws.ui.script({Answer::Yes});
        list->setCurrentIndex(2);
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(st.ws.ui.last_text(), QStringLiteral("Champ Pers. Soignant non numérique. Veuillez corriger."));
        QCOMPARE(child<QLineEdit>(w, "Txtadm")->text(), QStringLiteral("4"));
        QCOMPARE(st.ws.count(QStringLiteral("effnonmed WHERE adm = 4")), 0);
        type(w, "Txtsgn", QStringLiteral("0"));
        // Cleared here so that the texts compared at the end hold two questions: the one for the
        // change below and the one for closing.
        st.ws.ui.clear();
        st.ws.ui.script({Answer::Yes});
        list->setCurrentIndex(2);
        QCOMPARE(list->currentIndex(), 2);
        // The third category shows its own zero, which proves that its row was read after the
        // save.
        QCOMPARE(child<QLineEdit>(w, "Txtadm")->text(), QStringLiteral("0"));
        type(w, "Txtadm", QStringLiteral("9"));
        st.ws.ui.script({Answer::No});
        w->close();
        QVERIFY(!w->isVisible());
    });
    QCOMPARE(st.ws.ui.texts(), QStringList(2, QStringLiteral("Enregistrer les modifications de cette sous-section ?")));
    // Oui saves the edits under the category being left, number 2, and not under the one just
    // chosen.
    QCOMPARE(st.ws.count(QStringLiteral("effnonmed WHERE numcatpers = 2 AND adm = 4")), 1);
    QCOMPARE(st.ws.count(QStringLiteral("effnonmed WHERE adm = 9")), 0);
}

void TestStaffCountsWindow::failed_save_writes_neither_row()
{
    Staff st;
    // Makes each update of the non-medical table fail. Rows can still be inserted, so the window
    // opens normally and the failure comes at the save.
    st.ws.db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON effnonmed "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    st.open(1, [&](QWidget* w) {
        type(w, "Txtph", QStringLiteral("3"));
        type(w, "Txtadm", QStringLiteral("4"));
        child<QPushButton>(w, "Command1")->click();
        // The failure is reported once and the window stays open with its edits.
        QCOMPARE(st.ws.ui.failures(), 1);
        QVERIFY(w->isVisible());
        // The edits are still unsaved: leaving asks again.
        st.ws.ui.clear();
        st.ws.ui.script({Answer::Cancel});
        w->close();
        QVERIFY(w->isVisible());
        QCOMPARE(st.ws.ui.texts(), QStringList{QStringLiteral("Enregistrer les modifications de cette sous-section ?")});
        QCOMPARE(child<QLineEdit>(w, "Txtph")->text(), QStringLiteral("3"));
        st.ws.ui.script({Answer::No});
    });
    // The medical count was valid and its table has no trigger, yet it must stay at 0: the two
    // rows are saved together or not at all.
    QCOMPARE(st.ws.count(QStringLiteral("effmed WHERE ph = 0")), 1);
}

void TestStaffCountsWindow::typed_count_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");
    // A negative number cannot be a count here, so it marks the rows whose text must be refused.
    QTest::addColumn<double>("stored"); // negative: refused
    QTest::newRow("French, point key") << test::french() << "2.5" << 2.5;
    QTest::newRow("French, comma") << test::french() << "2,5" << 2.5;
    QTest::newRow("French, grouped") << test::french() << "1 000" << 1000.0;
    QTest::newRow("English, point") << test::english() << "2.5" << 2.5;
    // In English the comma groups thousands, and "2,5" is not a valid grouping. It is refused
    // rather than read as 25 or 2.5.
    QTest::newRow("English, comma") << test::english() << "2,5" << -1.0;
    QTest::newRow("English, grouped") << test::english() << "1,000" << 1000.0;
}

void TestStaffCountsWindow::typed_count()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    Staff st(locale);
    st.open(1, [&](QWidget* w) {
        type(w, "Txtph", typed);
        child<QPushButton>(w, "Command1")->click();
        if (stored < 0) {
            QCOMPARE(st.ws.ui.texts(),
                     QStringList{QStringLiteral("Champ Praticiens hospitaliers non numérique. Veuillez corriger.")});
            st.ws.ui.script({Answer::No});
        } else {
            QVERIFY(st.ws.ui.shown().isEmpty());
        }
    });
    // For a refused text, max(-1, 0) gives 0, the value the row was created with.
    QCOMPARE(st.ws.scalar(QStringLiteral("SELECT ph FROM effmed")).toDouble(), std::max(stored, 0.0));
}

void TestStaffCountsWindow::every_count_in_its_column_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("French") << test::french();
    QTest::newRow("English") << test::english();
}

// Typed with the keyboard alone, Enter moving on (through the category list), in the second
// category of a section-5 sub-section.
void TestStaffCountsWindow::every_count_in_its_column()
{
    QFETCH(QLocale, locale);
    Staff st(locale);
    const int s = test::numSSI_of(st.ws, 5, QStringLiteral("Logistique générale"));
    st.open(5, [&](QWidget* w) {
        child<QComboBox>(w, "cmbChoix")->setCurrentIndex(1);
        auto* first = child<QLineEdit>(w, "Txtph");
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
        // Giving the focus from code does not select the text of a line edit, so it is selected
        // here for the typing to replace the 0. After that, Enter brings each next box ready to be
        // overwritten.
        first->selectAll();
        // The empty text is the turn of the category list, where Enter just moves on. The values
        // differ from one another, so two swapped columns would show, and they are exact in
        // binary, so SQL can compare them with "=". The dot gives the right separator in both
        // locales.
        const QStringList typed{"1.5", "2", "3.25", "4", "5.5", "", "6", "7.75", "8", "9.5", "10", "11.125"};
        for (const QString& text : typed) {
            QTest::keyClicks(QApplication::focusWidget(), text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        // Twelve Enters lead through eleven boxes and the list to the OK button; a box added to or
        // taken from the tab order would end elsewhere.
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Command1"));
        // Enter on the list must not have changed the category, or the last six counts would go to
        // the wrong row.
        QCOMPARE(child<QComboBox>(w, "cmbChoix")->currentIndex(), 1);
        child<QPushButton>(w, "Command1")->click();
        QVERIFY(st.ws.ui.shown().isEmpty());
    });
    QCOMPARE(st.ws.count(QStringLiteral("effmed WHERE numSSI = ? AND ph = 1.5 AND HospitaloU = 2 AND internes = 3.25 "
                                        "AND assist = 4 AND nbvac = 5.5"),
                         {s}),
             1);
    QCOMPARE(st.ws.count(QStringLiteral("effnonmed WHERE numSSI = ? AND numcatpers = 3 AND adm = 6 AND sgn = 7.75 "
                                        "AND reed = 8 AND medt = 9.5 AND ouvr = 10 AND ces = 11.125"),
                         {s}),
             1);
    // The rows of the other two categories keep their zeros.
    QCOMPARE(st.ws.count(QStringLiteral("effnonmed WHERE numcatpers <> 3 AND adm + sgn + reed + medt + ouvr + ces = 0")), 2);
}

QTEST_MAIN(TestStaffCountsWindow)
#include "tst_staff_counts_window.moc"
