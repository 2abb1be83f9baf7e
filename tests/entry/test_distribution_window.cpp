/*
 * Tests the window that shares out a declared number of units between the clinical sub-sections.
 * It is reached as a user would reach it: the fixture opens the charges window on section 4, puts
 * in the declared number and clicks the distribution button, and the test's step then runs inside
 * the modal window. Results are read from the scripted ui's messages and from the ssi_repuo table.
 * The last test mostly prints what it sees, for a French and an English locale, instead of
 * comparing it.
 */
#include "app/scripted_ui.h"
#include "entry/charges_window.h"
#include "gui_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include "data/database.h"

using namespace tolka;
using test::child;

namespace {

struct Distribution {
    explicit Distribution(const QLocale& l = test::french()) : locale(l)
    {
        ws.configure();
        // QLocale() gives the default locale, so the guard has to be in place first; it is, being
        // the first member. French gives a comma here and English a point.
        ws.state.separateur_decimal = QLocale().decimalPoint().at(0);
        charges = std::make_unique<ChargesWindow>(ws.state, ws.ui);
        // A fatal message ends the program, so no test goes on with a window that cannot take
        // focus and keys.
        if (!test::show_active(charges.get()))
            qFatal("charges window not active");
        // Tab indexes start at 0, so 3 selects section 4.
        child<QTabBar>(charges.get(), "TabStrip1")->setCurrentIndex(3);
    }
    // Types the declared number in the charges window (not saved there) and opens the window.
    bool open(const QString& declared, std::function<void(QWidget*)> step)
    {
        child<AmountField>(charges.get(), "TxtNbUO")->set_value_text(declared);
        return test::click_into_modal(charges.get(), child<QPushButton>(charges.get(), "BtnRepuo"), step);
    }
    test::LocaleGuard locale;
    test::Workspace ws;
    std::unique_ptr<ChargesWindow> charges;
};

// Lines are numbered from 1. The result is null when the line does not exist, which the test for
// the number of lines relies on.
AmountField* line(QWidget* w, int i)
{
    return w->findChild<AmountField*>(QStringLiteral("Text1_%1").arg(i));
}

// Return ends the entry: it moves the focus on to the next line and leaves the number shown with
// its group separator.
void type(AmountField* box, const QString& text)
{
    test::type_into(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

class TestDistributionWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lines_for_every_clinical_subsection();
    void ok_compares_with_declared_number();
    void letters_stop_ok();
    void explore_data();
    void explore();
};

void TestDistributionWindow::lines_for_every_clinical_subsection()
{
    Distribution d;
    const int s = d.charges->get_numSSI();
    QVERIFY(d.open(QStringLiteral("0"), [&](QWidget* w) {
        QCOMPARE(w->objectName(), QStringLiteral("frmrepuoact"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Répartion des UO par activités"));
        QCOMPARE(d.ws.state.ssi_courante, s);
        QCOMPARE(child<QLabel>(w, "Lbltitre2")->text(), QStringLiteral("SI 4 - Laboratoires - Laboratoires"));
        QVERIFY(child<QScrollArea>(w, "lines"));
        QVERIFY(line(w, 7));
        QVERIFY(!line(w, 8));
        QCOMPARE(child<QLabel>(w, "Label1_1")->text(), QStringLiteral("Médecine"));
        QCOMPARE(line(w, 1)->text(), QStringLiteral("0"));
        // The declared number is 0 and the lines are all at 0, so the totals agree and the save
        // goes through. The window remains open afterwards.
        child<QPushButton>(w, "btnOK")->click();
        QCOMPARE(d.ws.ui.texts(), QStringList{QStringLiteral("Données enregistrées")});
        QVERIFY(w->isVisible());
    }));
    // Lines left at 0 are stored as well, one row for each of the seven.
    QCOMPARE(d.ws.count(QStringLiteral("ssi_repuo WHERE nssi1 = ?"), {s}), 7);
}

void TestDistributionWindow::ok_compares_with_declared_number()
{
    Distribution d;
    QVERIFY(d.open(QStringLiteral("1000"), [&](QWidget* w) {
        type(line(w, 1), QStringLiteral("400"));
        QVERIFY(line(w, 2)->hasFocus());
        type(line(w, 2), QStringLiteral("1599"));
        QCOMPARE(line(w, 2)->text(), QStringLiteral("1") + QChar(0x202F) + QStringLiteral("599"));
        // Typing replaces the earlier 1599, so the total is 400 + 599 = 999, one short of the
        // declared 1000. The save is refused and no line is written, not even the valid ones.
        type(line(w, 2), QStringLiteral("599"));
        child<QPushButton>(w, "btnOK")->click();
        QCOMPARE(d.ws.ui.texts(), QStringList{QStringLiteral(
                                      "Nbre total d'UO réparti : 999 n'est pas égal au total déclaré : 1000 .")});
        QCOMPARE(d.ws.count(QStringLiteral("ssi_repuo WHERE nbuo <> 0")), 0);
        d.ws.ui.clear();
        // The missing unit goes on the last line: 400 + 599 + 1 = 1000. That leaves three rows
        // that are not zero.
        type(line(w, 7), QStringLiteral("1"));
        child<QPushButton>(w, "btnOK")->click();
        QCOMPARE(d.ws.ui.texts(), QStringList{QStringLiteral("Données enregistrées")});
        child<QPushButton>(w, "btnQuit")->click();
        QVERIFY(!w->isVisible());
    }));
    QCOMPARE(d.ws.count(QStringLiteral("ssi_repuo WHERE nbuo <> 0")), 3);
    // The next opening shows what was saved.
    QVERIFY(d.open(QStringLiteral("1000"), [&](QWidget* w) { QCOMPARE(line(w, 1)->value_text(), QStringLiteral("400")); }));
}

void TestDistributionWindow::letters_stop_ok()
{
    Distribution d;
    QVERIFY(d.open(QStringLiteral("0"), [&](QWidget* w) {
        // The message has to name the line by its sub-section label, and the focus has to return
        // to that line. A declared number of 0 does not matter here, since only the non-numeric
        // message appears.
        line(w, 3)->set_value_text(QStringLiteral("douze"));
        child<QPushButton>(w, "btnOK")->click();
        const QString label = child<QLabel>(w, "Label1_3")->text();
        QCOMPARE(d.ws.ui.texts(), QStringList{QStringLiteral("Champ ") + label + QStringLiteral(" non numérique. Veuillez corriger.")});
        QTRY_VERIFY(line(w, 3)->hasFocus());
    }));
}

void TestDistributionWindow::explore_data()
{
    QTest::addColumn<QLocale>("loc");
    QTest::newRow("fr") << test::french();
    QTest::newRow("en") << test::english();
}
void TestDistributionWindow::explore()
{
    QFETCH(QLocale, loc);
    Distribution d(loc);
    qDebug() << d.ws.state.separateur_decimal;
    auto* nb = child<AmountField>(d.charges.get(), "TxtNbUO");
    // The thousand is typed with the locale's own grouping: a comma where that is the group
    // separator, otherwise a plain space.
    test::type_into(nb, QLocale().groupSeparator() == "," ? "1,000" : "1 000");
    qDebug() << "nbuo" << nb->text() << nb->value_text();
    bool ran = test::click_into_modal(d.charges.get(), child<QPushButton>(d.charges.get(), "BtnRepuo"), [&](QWidget* w) {
        // The three entries are meant to add up to the declared number, with decimals: 900 + 99.5
        // + 0.5 = 1000.
        type(line(w, 1), QLocale().groupSeparator() == "," ? "900" : "900");
        type(line(w, 2), "99.5");
        type(line(w, 3), "0.5");
        for (int i = 1; i <= 7; ++i) qDebug() << w->findChild<QLabel*>(QString("Label1_%1").arg(i))->text() << line(w, i)->text() << line(w, i)->value_text();
        child<QPushButton>(w, "btnOK")->click();
        qDebug() << d.ws.ui.texts();
        d.ws.ui.clear();
        // The same total placed on a single line, to see a saved distribution replaced by another.
        type(line(w, 1), "1 000");
        type(line(w, 2), "0");
        type(line(w, 3), "0");
        child<QPushButton>(w, "btnOK")->click();
        qDebug() << d.ws.ui.texts();
    });
    qDebug() << ran;
    Query q(d.ws.db(), "SELECT nssi2, SSI.libelle, nbuo FROM ssi_repuo JOIN SSI ON numSSI = nssi2 ORDER BY nssi2");
    q.exec();
    while (q.next()) qDebug() << q.value(0) << q.value(1) << q.value(2);
    // delete one clinical, add another
    d.ws.db().exec("DELETE FROM SSI WHERE libelle = 'Chirurgie'");
    // The list of clinical sub-sections changes between two openings, while rows saved for the old
    // list may still be in ssi_repuo. The declared number is not typed again.
    test::add_subsection(d.ws, 1, 2, "Chirurgie bis");
    ran = test::click_into_modal(d.charges.get(), child<QPushButton>(d.charges.get(), "BtnRepuo"), [&](QWidget* w) {
        // Goes one past the seven lines expected, so that a surplus line would be printed; the
        // test on the label skips a line that does not exist.
        for (int i = 1; i <= 8; ++i) { auto* l = w->findChild<QLabel*>(QString("Label1_%1").arg(i)); if (l) qDebug() << l->text() << line(w, i)->text(); }
        child<QPushButton>(w, "btnOK")->click();
        qDebug() << d.ws.ui.texts();
    });
    Query q2(d.ws.db(), "SELECT nssi2, nbuo FROM ssi_repuo ORDER BY nssi2");
    q2.exec();
    while (q2.next()) qDebug() << q2.value(0) << q2.value(1);
}

QTEST_MAIN(TestDistributionWindow)
#include "test_distribution_window.moc"
