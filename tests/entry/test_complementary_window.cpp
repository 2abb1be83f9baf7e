/*
 * Drives the complementary data window through its fields, its two buttons and its close box, then
 * checks the messages recorded by the scripted ui and the contents of the recollement table. The
 * fixture prepares a French locale and a configured workspace; opening the window is a separate
 * step, so that a test can alter the data first. Answers to questions must be scripted before the
 * click that raises them. The menu test starts from the main window instead and only identifies
 * what opens.
 */
#include "app/main_window.h"
#include "app/scripted_ui.h"
#include "entry/complementary.h"
#include "entry/complementary_window.h"
#include "gui_fixture.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

using namespace tolka;
using test::child;

namespace {

struct Complementary {
    Complementary() { ws.configure(); }
    void open()
    {
        window = std::make_unique<ComplementaryWindow>(ws.state, ws.ui);
        QVERIFY(test::show_active(window.get()));
    }
    void set(const char* name, const QString& text) { child<AmountField>(window.get(), name)->set_value_text(text); }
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
    // Counts the rows holding all five amounts of fill() at once, so 0 means that at least one
    // differs. The typed texts are French while the stored values are plain numbers: "1500,5"
    // becomes 1500.5 and "3 000" becomes 3000.
    int stored() { return ws.count(QStringLiteral("recollement WHERE medgratuit = 1500.5 AND compte603 = -250 AND "
                                                  "compte672 = 3000 AND compte675 = 40 AND autres_dep = 7.25")); }

    // Members are built in this order and destroyed in reverse: the locale guard exists before the
    // workspace and the window, and the window goes before the workspace whose state and ui it was
    // given.
    test::LocaleGuard locale{test::french()};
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
    void quitter_checks_then_asks();
    void year_without_row();
};

void TestComplementaryWindow::menu_opens_the_entry_windows()
{
    Complementary c;
    MainWindow main(c.ws.state, c.ws.ui);
    QVERIFY(main.item(QStringLiteral("mnusais"))->isEnabled());
    QVERIFY(main.item(QStringLiteral("mnudr"))->isEnabled());
    for (const auto& [item, window] : {std::pair{"mnudr", "frmdatarecol"}, std::pair{"mnusais", "frmZudovevmain"}}) {
        QString opened;
        // The handler must be set before trigger(), which returns only once the modal window has
        // been closed. If no window came up, `opened` stays empty and the comparison fails.
        test::on_next_modal(&main, [&](QWidget* w) {
            opened = w->objectName();
            w->close();
        });
        main.item(QString::fromLatin1(item))->trigger();
        QCOMPARE(opened, QString::fromLatin1(window));
    }
}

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
    // A second save from the same window has to write the new amount too, and adds a second
    // message to the first.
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

// The expected names show the order of the checks, whatever the order in which the fields are
// spoilt: 675 comes before 603, 603 before MaskEdBox1, and Text8 before the four others.
void TestComplementaryWindow::check_order_data()
{
    QTest::addColumn<QStringList>("wrong");
    QTest::addColumn<QString>("named");
    QTest::newRow("603 and 675") << QStringList{"Text1", "Text3"} << "Comptes 675";
    QTest::newRow("603 and autres") << QStringList{"Text1", "MaskEdBox1"} << "Compte 603";
    QTest::newRow("all") << QStringList{"Text1", "Text2", "Text3", "Text8", "MaskEdBox1"}
                         << "Médicament distribué à titre gracieux";
}

void TestComplementaryWindow::check_order()
{
    QFETCH(QStringList, wrong);
    QFETCH(QString, named);
    Complementary c;
    c.open();
    for (const QString& name : wrong)
        c.set(name.toLatin1().constData(), QStringLiteral("x"));
    c.save()->click();
    QCOMPARE(c.ws.ui.texts(), QStringList{QStringLiteral("Champ ") + named + QStringLiteral(" non numérique. Veuillez corriger.")});
    // The row still has the 0 it started with, so the refused save left this amount alone.
    QCOMPARE(c.ws.count(QStringLiteral("recollement WHERE compte603 = 0")), 1);
}

void TestComplementaryWindow::quitter_checks_then_asks()
{
    Complementary c;
    c.open();
    c.fill();
    // An emptied amount is refused as non-numeric instead of being read as zero. This check comes
    // before the question about saving, so the error is the only message and the window stays
    // open.
    c.set("Text1", QString());
    c.quit()->click();
    QVERIFY(c.window->isVisible());
    QCOMPARE(c.ws.ui.texts(), QStringList{QStringLiteral("Champ Compte 603 non numérique. Veuillez corriger.")});
    QTRY_VERIFY(child<AmountField>(c.window.get(), "Text1")->hasFocus());
    c.ws.ui.clear();
    c.set("Text1", QStringLiteral("-250"));
    // Answers are used in order: Cancel, for the Quitter click, keeps the window open with nothing
    // stored; Yes, for the close box, saves and then closes. The question is therefore recorded
    // twice, followed by one confirmation.
    c.ws.ui.script({Answer::Cancel, Answer::Yes});
    c.quit()->click();
    QVERIFY(c.window->isVisible());
    QCOMPARE(c.stored(), 0);
    c.window->close();
    QVERIFY(!c.window->isVisible());
    QCOMPARE(c.stored(), 1);
    QCOMPARE(c.ws.ui.texts(), QStringList({QStringLiteral("Enregistrer les modifications de cette sous-section ?"),
                                           QStringLiteral("Enregistrer les modifications de cette sous-section ?"),
                                           QStringLiteral("Données enregistrées")}));
}

void TestComplementaryWindow::year_without_row()
{
    Complementary c;
    // The row has to go before open(), so that the window finds no data for the year: the field is
    // blank instead of 0,00, saving is disabled and leaving asks nothing. The final count shows
    // that no row was created along the way.
    c.ws.db().exec(QStringLiteral("DELETE FROM recollement"));
    QVERIFY(!load_complementary(c.ws.db(), c.ws.state.finess_courant, c.ws.state.annee_courante));
    c.open();
    QVERIFY(!c.save()->isEnabled());
    QCOMPARE(child<AmountField>(c.window.get(), "Text1")->text(), QString());
    c.quit()->click();
    QVERIFY(!c.window->isVisible());
    QVERIFY(c.ws.ui.shown().isEmpty());
    QCOMPARE(c.ws.count(QStringLiteral("recollement")), 0);
}

QTEST_MAIN(TestComplementaryWindow)
#include "test_complementary_window.moc"
