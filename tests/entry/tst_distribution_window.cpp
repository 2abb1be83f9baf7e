/*
 * Opens the distribution window as a user does, from section 4 of the charges window, and checks
 * how a declared number of units is shared out over its lines. The declared number comes from the
 * charges window's box even when unsaved there; OK writes the lines to ssi_repuo only if their sum
 * equals it. The window is modal, so what a test does in it is passed as a step that runs while
 * the click on the button is still waiting. Database checks placed after that call see what is
 * left once the window has closed.
 */
#include "core/scripted_ui.h"
#include "entry/charges_window.h"
#include "gui_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>

using namespace tolka;
using test::child;

namespace {

struct Distribution {
    explicit Distribution(const QLocale& l = test::french()) : locale(l)
    {
        ws.configure();
        ws.state.separateur_decimal = QLocale().decimalPoint().at(0);
        charges = std::make_unique<ChargesWindow>(ws.state, ws.ui);
        // QVERIFY would leave the constructor and let the test go on without an active window;
        // qFatal ends the run.
        if (!test::show_active(charges.get()))
            qFatal("charges window not active");
        // Index 3 is section 4, where BtnRepuo is visible.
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

// Null when there is no such line, which a test uses to find the end of the list.
AmountField* line(QWidget* w, int i)
{
    return w->findChild<AmountField*>(QStringLiteral("Text1_%1").arg(i));
}

// Enter after the text leaves the box, so the figure gets formatted and the focus goes to the next
// line.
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
    void leaving_with_typed_lines_data();
    void leaving_with_typed_lines();
    void typed_lines_against_typed_declared_number_data();
    void typed_lines_against_typed_declared_number();
};

// A declared 0 equals the sum of the untouched lines, so OK saves at once and leaves the window
// open. Lines at 0 are rows too: all seven must exist for this nssi1.
void TestDistributionWindow::lines_for_every_clinical_subsection()
{
    Distribution d;
    const int s = d.charges->get_numSSI();
    QVERIFY(d.open(QStringLiteral("0"), [&](QWidget* w) {
        QCOMPARE(w->objectName(), QStringLiteral("frmrepuoact"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Répartition des UO par activités"));
        QCOMPARE(child<QLabel>(w, "Lbltitre2")->text(), QStringLiteral("SI 4 - Laboratoires - Laboratoires"));
        QVERIFY(child<QScrollArea>(w, "lines"));
        QVERIFY(line(w, 7));
        QVERIFY(!line(w, 8));
        QCOMPARE(child<QLabel>(w, "Label1_1")->text(), QStringLiteral("Médecine"));
        QCOMPARE(line(w, 1)->text(), QStringLiteral("0"));
        child<QPushButton>(w, "btnOK")->click();
        QCOMPARE(d.ws.ui.texts(), QStringList{QStringLiteral("Données enregistrées")});
        QVERIFY(w->isVisible());
    }));
    QCOMPARE(d.ws.count(QStringLiteral("ssi_repuo WHERE nssi1 = ?"), {s}), 7);
}

void TestDistributionWindow::ok_compares_with_declared_number()
{
    Distribution d;
    QVERIFY(d.open(QStringLiteral("1000"), [&](QWidget* w) {
        type(line(w, 1), QStringLiteral("400"));
        QVERIFY(line(w, 2)->hasFocus());
        // Typed first for the sake of the thousands separator; 599 then replaces it.
        type(line(w, 2), QStringLiteral("1599"));
        QCOMPARE(line(w, 2)->text(), QStringLiteral("1") + QChar(0x202F) + QStringLiteral("599"));
        type(line(w, 2), QStringLiteral("599"));
        child<QPushButton>(w, "btnOK")->click();
        QCOMPARE(d.ws.ui.texts(),
                 QStringList{QStringLiteral("Nbre total d'UO réparti : 999 n'est pas égal au total déclaré : 1000 .")});
        QCOMPARE(d.ws.count(QStringLiteral("ssi_repuo WHERE nbuo <> 0")), 0);
        d.ws.ui.clear();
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
        line(w, 3)->set_value_text(QStringLiteral("douze"));
        child<QPushButton>(w, "btnOK")->click();
        const QString label = child<QLabel>(w, "Label1_3")->text();
        QCOMPARE(d.ws.ui.texts(),
                 QStringList{QStringLiteral("Champ ") + label + QStringLiteral(" non numérique. Veuillez corriger.")});
        QTRY_VERIFY(line(w, 3)->hasFocus());
        // The wrong text is still there when the window closes after this step; No answers the
        // question about it.
        d.ws.ui.script({Answer::No});
    }));
}

void TestDistributionWindow::leaving_with_typed_lines_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("declared");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QStringList>("texts");
    const QString question = QStringLiteral("Enregistrer les modifications de cette sous-section ?");
    // add_ways makes a row per way out, with this ending to its name, and fills the way column;
    // the callback adds the rest in the order declared above.
    test::add_ways(", Oui", [&](QTestData& row) {
        row << int(Answer::Yes) << "5" << true << 5.0 << QStringList{question, QStringLiteral("Données enregistrées")};
    });
    test::add_ways(", Non", [&](QTestData& row) { row << int(Answer::No) << "5" << true << 0.0 << QStringList{question}; });
    test::add_ways(", Annuler",
                   [&](QTestData& row) { row << int(Answer::Cancel) << "5" << false << 0.0 << QStringList{question}; });
    // Yes cannot save 5 against a declared 4, so the window stays and both texts show, question
    // first.
    test::add_ways(", Oui against another declared number", [&](QTestData& row) {
        row << int(Answer::Yes) << "4" << false << 0.0
            << QStringList{question, QStringLiteral("Nbre total d'UO réparti : 5 n'est pas égal au total déclaré : 4 .")};
    });
}

// Lines typed and not saved are asked about on every way out, as in the other windows.
void TestDistributionWindow::leaving_with_typed_lines()
{
    QFETCH(int, way);
    QFETCH(int, answer);
    QFETCH(QString, declared);
    QFETCH(bool, closed);
    QFETCH(double, stored);
    QFETCH(QStringList, texts);
    Distribution d;
    QVERIFY(d.open(declared, [&](QWidget* w) {
        // No Enter here: text in the box being typed in already counts as an edit.
        test::type_into(line(w, 1), QStringLiteral("5"));
        d.ws.ui.script({static_cast<Answer>(answer)});
        test::leave(w, static_cast<test::Way>(way), "btnQuit");
        QCOMPARE(!w->isVisible(), closed);
        QCOMPARE(d.ws.ui.texts(), texts);
        // Meant for the rows where the window is still open, so that it can close after the step.
        d.ws.ui.script({Answer::No});
    }));
    QCOMPARE(d.ws.scalar(QStringLiteral("SELECT max(nbuo) FROM ssi_repuo")).toDouble(), stored);
}

// Both figures carry a thousands separator, so they must be read through it to be added and
// compared.
void TestDistributionWindow::typed_lines_against_typed_declared_number_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QString>("thousand");
    QTest::newRow("French") << test::french() << "1 500"
                            << "1 000";
    QTest::newRow("English") << test::english() << "1,500"
                             << "1,000";
}

// The declared number typed in the charges window and not saved there; the lines typed with
// the keyboard alone, Enter moving from line to line; each figure saved in its own row.
void TestDistributionWindow::typed_lines_against_typed_declared_number()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, declared);
    QFETCH(QString, thousand);
    Distribution d(locale);
    // Keystrokes instead of the direct set_value_text() in open(), hence the separate call to
    // click_into_modal below.
    test::type_into(child<AmountField>(d.charges.get(), "TxtNbUO"), declared);
    // In line order, and adding up to the declared 1500. The figures all differ, so two swapped
    // rows would be found.
    const QList<std::pair<QString, double>> expected{{QStringLiteral("Médecine"), 1000},
                                                     {QStringLiteral("Chirurgie"), 300},
                                                     {QStringLiteral("Gynécologie-obstétrique"), 100},
                                                     {QStringLiteral("Urgences"), 50},
                                                     {QStringLiteral("Psychiatrie"), 40},
                                                     {QStringLiteral("Soins de suite et de réadaptation"), 9},
                                                     {QStringLiteral("SMUR"), 1}};
    QVERIFY(test::click_into_modal(d.charges.get(), child<QPushButton>(d.charges.get(), "BtnRepuo"), [&](QWidget* w) {
        line(w, 1)->setFocus();
        QTRY_VERIFY(line(w, 1)->hasFocus());
        line(w, 1)->selectAll();
        // The last 0 stands in place of 1, leaving the sum at 1499 to provoke the refusal.
        const QStringList typed{thousand, "300", "100", "50", "40", "9", "0"};
        for (const QString& text : typed) {
            // Keys go to whichever widget has the focus: if Enter skipped a line, the figures
            // would land in the wrong ones.
            QTest::keyClicks(QApplication::focusWidget(), text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("btnOK"));
        child<QPushButton>(w, "btnOK")->click();
        // The sum is given without separators, the declared number just as it was typed.
        QCOMPARE(d.ws.ui.texts(), QStringList{QStringLiteral("Nbre total d'UO réparti : 1499 n'est pas égal au total "
                                                             "déclaré : ")
                                              + declared + QStringLiteral(" .")});
        QCOMPARE(d.ws.count(QStringLiteral("ssi_repuo WHERE nbuo <> 0")), 0);
        d.ws.ui.clear();
        type(line(w, 7), QStringLiteral("1"));
        child<QPushButton>(w, "btnOK")->click();
        QCOMPARE(d.ws.ui.texts(), QStringList{QStringLiteral("Données enregistrées")});
        for (int i = 1; i <= 7; ++i)
            QCOMPARE(w->findChild<QLabel*>(QStringLiteral("Label1_%1").arg(i))->text(), expected[i - 1].first);
    }));
    // nssi2 is the sub-section receiving the units, so the join proves that each figure sits with
    // the label of its own line.
    for (const auto& [label, nbuo] : expected)
        QCOMPARE(d.ws.count(QStringLiteral("ssi_repuo JOIN SSI ON SSI.numSSI = ssi_repuo.nssi2 WHERE SSI.libelle = ? "
                                           "AND ssi_repuo.nbuo = ?"),
                            {label, nbuo}),
                 1);
    // value_text() carries no separator in either locale, unlike the text typed.
    QVERIFY(d.open(declared, [&](QWidget* w) { QCOMPARE(line(w, 1)->value_text(), QStringLiteral("1000")); }));
}

QTEST_MAIN(TestDistributionWindow)
#include "tst_distribution_window.moc"
