/*
 * Exercises the window for complementary data, five amounts held in one recollement row per
 * establishment and year, and its opening from the main menu. Tests fill the fields directly or by
 * key presses, save or leave, then count the rows that match the expected values and compare the
 * messages shown. The fixture sets the locale and the workspace first, and open() builds the
 * window from them. What stored() looks for is exactly what fill() enters, so the two have to
 * change together.
 */
#include "app/main_window.h"
#include "core/numbers.h"
#include "core/scripted_ui.h"
#include "entry/complementary.h"
#include "entry/complementary_window.h"
#include "gui_fixture.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace tolka;
using test::child;

namespace {

struct Complementary {
    explicit Complementary(const QLocale& l = test::french()) : locale(l)
    {
        ws.configure();
        // The window gets its decimal separator from the state, so this must match the locale
        // before open() is called.
        ws.state.separateur_decimal = QLocale().decimalPoint().at(0);
    }
    // May be called again after closing: a new window replaces the old one and reads the database
    // afresh.
    void open()
    {
        window = std::make_unique<ComplementaryWindow>(ws.state, ws.ui);
        QVERIFY(test::show_active(window.get()));
    }
    // Sets the value without key presses, so the text must already use the locale's separator. The
    // keyboard test types instead.
    void set(const char* name, const QString& text) { child<AmountField>(window.get(), name)->set_value_text(text); }
    // Covers a decimal, a negative amount and a typed group space: "1500,5", "-250" and "3 000"
    // are to be stored as 1500.5, -250 and 3000. The commas suit the French locale, the fixture's
    // default.
    void fill()
    {
        set("Text8", QStringLiteral("1500,5"));
        set("Text1", QStringLiteral("-250"));
        set("Text2", QStringLiteral("3 000"));
        set("Text3", QStringLiteral("40"));
        set("MaskEdBox1", QStringLiteral("7,25"));
    }
    QPushButton* save() { return child<QPushButton>(window.get(), "Command1"); }
    QPushButton* quit() { return child<QPushButton>(window.get(), "Command2"); }
    // Gives 1 only if all five amounts are in their own columns of the same row. The fractions .5
    // and .25 are exact in binary, so comparing with = is reliable here.
    int stored()
    {
        return ws.count(QStringLiteral("recollement WHERE medgratuit = 1500.5 AND compte603 = -250 AND "
                                       "compte672 = 3000 AND compte675 = 40 AND autres_dep = 7.25"));
    }

    // Destroyed in reverse order: the window goes first, while the state and ui it was given still
    // exist.
    test::LocaleGuard locale;
    test::Workspace ws;
    std::unique_ptr<ComplementaryWindow> window;
};

} // namespace

class TestComplementaryWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menu_opens_the_entry_windows();
    void enregistrer_writes_as_typed();
    void check_order_data();
    void check_order();
    void leaving_asks_first_data();
    void leaving_asks_first();
    void year_without_row();
    void typed_with_the_keyboard_data();
    void typed_with_the_keyboard();
};

// Each menu item must be enabled for a configured year and open its own window, recognised by its
// object name.
void TestComplementaryWindow::menu_opens_the_entry_windows()
{
    Complementary c;
    MainWindow main(c.ws.state, c.ws.ui);
    QVERIFY(main.item(QStringLiteral("mnusais"))->isEnabled());
    QVERIFY(main.item(QStringLiteral("mnudr"))->isEnabled());
    for (const auto& [item, window] : {std::pair{"mnudr", "frmdatarecol"}, std::pair{"mnusais", "frmZudovevmain"}}) {
        QString opened;
        // Set up before the trigger, because a modal window holds up trigger() until it closes.
        // The callback notes the name and closes it, so the comparison runs once trigger() has
        // returned.
        test::on_next_modal(&main, [&](QWidget* w) {
            opened = w->objectName();
            w->close();
        });
        main.item(QString::fromLatin1(item))->trigger();
        QCOMPARE(opened, QString::fromLatin1(window));
    }
}

// Saving keeps the window open and can be repeated, with one message each time. The save also
// makes the new values the reference for unsaved edits, so Quitter then adds no third message.
void TestComplementaryWindow::enregistrer_writes_as_typed()
{
    Complementary c;
    c.open();
    QCOMPARE(child<AmountField>(c.window.get(), "Text1")->text(), QStringLiteral("0,00"));
    c.fill();
    c.save()->click();
    QCOMPARE(c.stored(), 1);
    QCOMPARE(c.ws.ui.texts(), QStringList{QStringLiteral("Données enregistrées")});
    QCOMPARE(c.ws.ui.shown().first().icon, Icon::Information);
    c.set("Text3", QStringLiteral("41"));
    c.save()->click();
    QCOMPARE(c.ws.ui.texts(), QStringList(2, QStringLiteral("Données enregistrées")));
    QCOMPARE(c.ws.count(QStringLiteral("recollement WHERE compte675 = 41")), 1);
    QVERIFY(c.window->isVisible());
    // Nothing left to save: Quitter closes without a question.
    c.quit()->click();
    QVERIFY(!c.window->isVisible());
    QCOMPARE(c.ws.ui.shown().size(), 2);
}

// Each row names the field that must be reported first, whatever the order in "wrong". Text8 comes
// before the rest, 675 before 603, and MaskEdBox1 after 603 and 672. That is not the order of the
// Enter key, which reaches 603 before 675.
void TestComplementaryWindow::check_order_data()
{
    QTest::addColumn<QStringList>("wrong");
    QTest::addColumn<QString>("named");
    QTest::newRow("603 and 675") << QStringList{"Text1", "Text3"} << "Comptes 675";
    QTest::newRow("603 and autres") << QStringList{"Text1", "MaskEdBox1"} << "Compte 603";
    QTest::newRow("672 and autres") << QStringList{"MaskEdBox1", "Text2"} << "Comptes 672";
    QTest::newRow("autres alone") << QStringList{"MaskEdBox1"} << "Autres charges";
    QTest::newRow("all") << QStringList{"Text1", "Text2", "Text3", "Text8", "MaskEdBox1"}
                         << "Médicament distribué à titre gracieux";
}

void TestComplementaryWindow::check_order()
{
    QFETCH(QStringList, wrong);
    QFETCH(QString, named);
    Complementary c;
    c.open();
    // The bytes made by toLatin1() live until the end of the full statement, so the pointer stays
    // valid during set().
    for (const QString& name : wrong)
        c.set(name.toLatin1().constData(), QStringLiteral("x"));
    c.save()->click();
    QCOMPARE(c.ws.ui.texts(),
             QStringList{QStringLiteral("Champ ") + named + QStringLiteral(" non numérique. Veuillez corriger.")});
    // The row must still hold its initial 0, as a failed check stops the save before anything is
    // written.
    QCOMPARE(c.ws.count(QStringLiteral("recollement WHERE compte603 = 0")), 1);
}

// The lambdas stream their values from compte603 on, because "way" is the first column and is
// filled by add_ways(). "-250" repeats the value of fill(), so a successful save is seen as stored
// = 1; in the other cases it is 0.
void TestComplementaryWindow::leaving_asks_first_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<QString>("compte603");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("texts");
    const QString question = QStringLiteral("Enregistrer les modifications des données complémentaires ?");
    test::add_ways(", letters, Non",
                   [&](QTestData& row) { row << "abc" << int(Answer::No) << true << 0 << QStringList{question}; });
    test::add_ways(", letters, Oui", [&](QTestData& row) {
        row << "abc" << int(Answer::Yes) << false << 0
            << QStringList{question, QStringLiteral("Champ Compte 603 non numérique. Veuillez corriger.")};
    });
    test::add_ways(", empty, Annuler",
                   [&](QTestData& row) { row << "" << int(Answer::Cancel) << false << 0 << QStringList{question}; });
    test::add_ways(", number, Oui", [&](QTestData& row) {
        row << "-250" << int(Answer::Yes) << true << 1 << QStringList{question, QStringLiteral("Données enregistrées")};
    });
}

// A field holding what is not a number does not trap the user: the question comes first.
void TestComplementaryWindow::leaving_asks_first()
{
    QFETCH(int, way);
    QFETCH(QString, compte603);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(int, stored);
    QFETCH(QStringList, texts);
    Complementary c;
    c.open();
    // All five fields are filled first and Text1 is then typed over, so the outcome depends on
    // that one field.
    c.fill();
    test::type_into(child<AmountField>(c.window.get(), "Text1"), compte603);
    c.ws.ui.script({static_cast<Answer>(answer)});
    test::leave(c.window.get(), static_cast<test::Way>(way), "Command2");
    QCOMPARE(!c.window->isVisible(), closed);
    QCOMPARE(c.ws.ui.texts(), texts);
    QCOMPARE(c.stored(), stored);
    // A window that stays open keeps the user at Text1, both after Cancel and after the failed
    // check that names it.
    if (!closed)
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Text1"));
}

void TestComplementaryWindow::year_without_row()
{
    Complementary c;
    // Empties the table, so the two rows inserted next, both with compte603 = 99, are the only
    // ones the final counts can find.
    c.ws.db().exec(QStringLiteral("DELETE FROM recollement"));
    // The rows of another year and of another establishment are not this year's.
    for (const auto& [finess, annee] : {std::pair{c.ws.state.finess_courant, c.ws.state.annee_courante - 1},
                                        std::pair{QStringLiteral("750000002"), int(c.ws.state.annee_courante)}})
        c.ws.db().exec(QStringLiteral("INSERT INTO recollement (finess, annee, compte603, compte672, compte675, "
                                      "medgratuit, autres_dep) VALUES (?, ?, 99, 0, 0, 0, 0)"),
                       {finess, annee});
    QVERIFY(!load_complementary(c.ws.db(), c.ws.state.finess_courant, c.ws.state.annee_courante));
    c.open();
    // With no row to update, saving is disabled and the fields are empty instead of "0,00".
    // Quitter then has nothing to ask about.
    QVERIFY(!c.save()->isEnabled());
    QCOMPARE(child<AmountField>(c.window.get(), "Text1")->text(), QString());
    c.quit()->click();
    QVERIFY(!c.window->isVisible());
    QVERIFY(c.ws.ui.shown().isEmpty());
    // Both foreign rows are unchanged, and opening and closing the window has not created a row
    // for the current year.
    QCOMPARE(c.ws.count(QStringLiteral("recollement WHERE compte603 = 99")), 2);
    QCOMPARE(c.ws.count(QStringLiteral("recollement")), 2);
}

void TestComplementaryWindow::typed_with_the_keyboard_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("French") << test::french();
    QTest::newRow("English") << test::english();
}

// Enter moves from field to field in the window's order, "." types the locale's separator,
// and each amount goes to its own column; the next opening shows them again.
void TestComplementaryWindow::typed_with_the_keyboard()
{
    QFETCH(QLocale, locale);
    Complementary c(locale);
    c.open();
    const QStringList names{"Text8", "Text1", "Text2", "Text3", "MaskEdBox1"};
    const QStringList typed{"1500.5", "-250", "3000", "40", "7.25"};
    auto* first = child<AmountField>(c.window.get(), "Text8");
    first->setFocus();
    QTRY_VERIFY(first->hasFocus());
    // The first field is selected by hand so that typing replaces its value. For the later ones,
    // Enter does it.
    first->selectAll();
    // Keys go to whichever widget has the focus, not to a named field. A wrong step would
    // therefore fail the name check before an amount is typed in the wrong place.
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(QApplication::focusWidget()->objectName(), names[i]);
        QTest::keyClicks(QApplication::focusWidget(), typed[i]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    // Enter in the last field leads to the save button.
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Command1"));
    QCOMPARE(child<AmountField>(c.window.get(), "Text8")->text(), format_amount(1500.5));
    c.save()->click();
    QCOMPARE(c.ws.ui.texts(), QStringList{QStringLiteral("Données enregistrées")});
    QCOMPARE(c.stored(), 1);
    c.window->close();
    QVERIFY(!c.window->isVisible());
    // A second window has to read the amounts from the database, since the first was closed after
    // saving.
    c.open();
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(child<AmountField>(c.window.get(), names[i].toLatin1().constData())->value_text(),
                 QString(typed[i]).replace(QLatin1Char('.'), QLocale().decimalPoint()));
    // Nothing was edited after the reload, so closing asks nothing and the save message remains
    // the only one.
    c.window->close();
    QCOMPARE(c.ws.ui.shown().size(), 1);
}

// The windows under test are widgets and need the QApplication that this macro creates.
QTEST_MAIN(TestComplementaryWindow)
#include "tst_complementary_window.moc"
