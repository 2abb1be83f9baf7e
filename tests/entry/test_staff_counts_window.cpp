/*
 * Tests the staff counts window, opened from the charges window with the button of the chosen
 * section. Each test passes a step that runs inside the modal window, and the effmed and effnonmed
 * tables are checked once it has closed. The medical counts are shared by the whole sub-section,
 * while the others are kept per staff category, so changing the category in the list saves, drops
 * or keeps pending edits according to the scripted answer.
 */
#include "app/scripted_ui.h"
#include "entry/charges_window.h"
#include "gui_fixture.h"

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
    Staff()
    {
        ws.configure();
        // Has to agree with the French locale of the guard below, since decimals typed in the
        // window are expected to show a comma.
        ws.state.separateur_decimal = QLatin1Char(',');
    }
    // Opens the charges window on the section's first entry, then the staff window with its
    // button, and runs `step` in it.
    void open(int section, std::function<void(QWidget*)> step)
    {
        // Every call builds a new charges window and destroys the one from an earlier call, so a
        // second opening starts again from the database.
        charges = std::make_unique<ChargesWindow>(ws.state, ws.ui);
        QVERIFY(test::show_active(charges.get()));
        child<QTabBar>(charges.get(), "TabStrip1")->setCurrentIndex(section - 1);
        // Fails if the step never ran, so checks placed inside a step cannot be skipped unnoticed.
        QVERIFY(test::click_into_modal(charges.get(), child<QPushButton>(charges.get(), "btnEff"), step));
    }
    test::LocaleGuard locale{test::french()};
    test::Workspace ws;
    std::unique_ptr<ChargesWindow> charges;
};

void type(QWidget* w, const char* name, const QString& text)
{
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
    void changing_category_asks_about_edits();
};

void TestStaffCountsWindow::counts_are_written_for_the_chosen_category()
{
    Staff st;
    const int s = test::numSSI_of(st.ws, 1, QStringLiteral("Médecine"));
    st.open(1, [&](QWidget* w) {
        QCOMPARE(w->objectName(), QStringLiteral("frmetp2"));
        QCOMPARE(st.ws.state.ssi_courante, s);
        QCOMPARE(child<QLabel>(w, "Lbltitre2")->text(), QStringLiteral("SI 1 - Activités cliniques MCO - Médecine - Médecine"));
        auto* list = child<QComboBox>(w, "cmbChoix");
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->currentText(), QStringLiteral("Catégorie A"));
        type(w, "Txtph", QStringLiteral("2.5"));  // "." types the comma
        type(w, "Txtsgn", QStringLiteral("10"));
        child<QPushButton>(w, "Command1")->click();
        QVERIFY(w->isVisible());
        // The category changes after a save, so no question is asked. Txtsgn shows the new
        // category's own 0, while Txtph keeps 2,5 because it does not depend on the category.
        list->setCurrentIndex(1);
        QCOMPARE(child<QLineEdit>(w, "Txtsgn")->text(), QStringLiteral("0"));
        QCOMPARE(child<QLineEdit>(w, "Txtph")->text(), QStringLiteral("2,5"));
        type(w, "Txtsgn", QStringLiteral("20"));
        child<QPushButton>(w, "Command1")->click();
        list->setCurrentIndex(0);
        QCOMPARE(child<QLineEdit>(w, "Txtsgn")->text(), QStringLiteral("10"));
    });
    // Saving here gives no confirmation message, and closing with nothing left to save asks
    // nothing.
    QVERIFY(st.ws.ui.shown().isEmpty());
    QCOMPARE(st.ws.scalar(QStringLiteral("SELECT ph FROM effmed WHERE numSSI = ?"), {s}).toDouble(), 2.5);
    // Categories are stored as the list index plus 2: the 10 typed at index 0 is under 2, the 20
    // typed at index 1 under 3, and the category never visited has a row with 0 under 4.
    QCOMPARE(st.ws.count(QStringLiteral("effnonmed WHERE numSSI = ? AND numcatpers = 2 AND sgn = 10"), {s}), 1);
    QCOMPARE(st.ws.count(QStringLiteral("effnonmed WHERE numSSI = ? AND numcatpers = 3 AND sgn = 20"), {s}), 1);
    QCOMPARE(st.ws.count(QStringLiteral("effnonmed WHERE numSSI = ? AND numcatpers = 4 AND sgn = 0"), {s}), 1);
    // A second opening creates nothing more.
    st.open(1, [](QWidget*) {});
    // These counts cover the whole tables: one medical row and three category rows, just as after
    // the first opening.
    QCOMPARE(st.ws.count(QStringLiteral("effmed")), 1);
    QCOMPARE(st.ws.count(QStringLiteral("effnonmed")), 3);
}

void TestStaffCountsWindow::assisted_jobs_only_in_section_5_data()
{
    QTest::addColumn<int>("section");
    for (int section = 1; section <= 6; ++section)
        QTest::addRow("section %d", section) << section;
}

void TestStaffCountsWindow::assisted_jobs_only_in_section_5()
{
    QFETCH(int, section);
    Staff st;
    // Txtces has to be enabled in section 5 and disabled in the five others, so both outcomes are
    // checked by the one comparison.
    st.open(section, [&](QWidget* w) { QCOMPARE(child<QLineEdit>(w, "Txtces")->isEnabled(), section == 5); });
}

void TestStaffCountsWindow::empty_count_stops_ok()
{
    Staff st;
    st.open(1, [&](QWidget* w) {
        type(w, "Txtph", QStringLiteral("3"));
        child<QLineEdit>(w, "Txtass")->clear();
        child<QPushButton>(w, "Command1")->click();
        QCOMPARE(st.ws.ui.texts(), QStringList{QStringLiteral("Champ Assistants non numérique. Veuillez corriger.")});
        QTRY_VERIFY(child<QLineEdit>(w, "Txtass")->hasFocus());
        // The window is closed after the step returns, with edits still pending, and that raises
        // the question about saving. The answer must be ready by then; No drops the edits.
        st.ws.ui.script({Answer::No});
    });
    // The valid 3 typed in Txtph was not written either: one empty count stops the whole save.
    QCOMPARE(st.ws.count(QStringLiteral("effmed WHERE ph = 0")), 1);
}

void TestStaffCountsWindow::changing_category_asks_about_edits()
{
    Staff st;
    st.open(1, [&](QWidget* w) {
        auto* list = child<QComboBox>(w, "cmbChoix");
        type(w, "Txtadm", QStringLiteral("4"));
        // Cancel has to undo the change of category: the list goes back to index 0 and the typed 4
        // is still there.
        st.ws.ui.script({Answer::Cancel});
        list->setCurrentIndex(2);
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(child<QLineEdit>(w, "Txtadm")->text(), QStringLiteral("4"));
        // Yes saves the 4 under the category being left, not the one just chosen, and only then
        // shows the new category with its 0.
        st.ws.ui.script({Answer::Yes});
        list->setCurrentIndex(2);
        QCOMPARE(list->currentIndex(), 2);
        QCOMPARE(child<QLineEdit>(w, "Txtadm")->text(), QStringLiteral("0"));
        type(w, "Txtadm", QStringLiteral("9"));
        st.ws.ui.script({Answer::No});
        w->close();
        QVERIFY(!w->isVisible());
    });
    // One question for each of the three attempts to leave edits behind: Cancel, Yes and No. Only
    // the 4 confirmed with Yes reaches the table; the 9 is dropped on closing.
    QCOMPARE(st.ws.ui.texts(), QStringList(3, QStringLiteral("Enregistrer les modifications de cette sous-section ?")));
    QCOMPARE(st.ws.count(QStringLiteral("effnonmed WHERE numcatpers = 2 AND adm = 4")), 1);
    QCOMPARE(st.ws.count(QStringLiteral("effnonmed WHERE adm = 9")), 0);
}

QTEST_MAIN(TestStaffCountsWindow)
#include "test_staff_counts_window.moc"
