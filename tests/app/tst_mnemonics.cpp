// Alt+letter everywhere: every menu and menu item of the main window, and every button of every
// window the menu leads to, has one, unique within its menu or window. The windows are reached
// as a user reaches them, through the menu and the windows' own buttons. The one item that opens
// no window, "Ouvrir le dossier de travail", hands the folder to the desktop.

#include "app/main_window.h"
#include "app/mnemonics.h"
#include "entry/gui_fixture.h"
#include "tables/table_fixture.h"
#include "tables/tables_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace tolka;
using namespace tolka::test;

namespace {

// The texts (Alt+letter marked) of `window`'s buttons and menu items that lack one or share it
// with another; empty when every one has its own.
QStringList clashes(const QStringList& texts)
{
    QStringList out;
    QHash<QChar, QString> owners;
    for (const QString& text : texts) {
        const QChar m = mnemonic_of(text);
        if (m.isNull())
            out << QStringLiteral("sans lettre : ") + text;
        else if (owners.contains(m))
            out << owners.value(m) + QStringLiteral(" / ") + text;
        else
            owners.insert(m, text);
    }
    return out;
}

// The texts of `window`'s buttons and of its labels that lead to a field (Alt+letter moves there).
QStringList button_texts(QWidget* window)
{
    QStringList texts;
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->window() == window && !b->text().isEmpty())
            texts << b->text();
    for (const QLabel* l : window->findChildren<QLabel*>())
        if (l->window() == window && l->buddy() && !mnemonic_of(l->text()).isNull())
            texts << l->text();
    return texts;
}

QStringList action_texts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* a : actions)
        if (!a->isSeparator())
            texts << a->text();
    return texts;
}

// The window opened by `act`, checked; `further` runs in it before it is closed.
void check_modal(QWidget* opener, const std::function<void()>& act, const QString& what,
                 const std::function<void(QWidget*)>& further = {})
{
    bool checked = false;
    on_next_modal(opener, [&](QWidget* w) {
        if (!show_active(w))
            return;
        checked = true;
        const QStringList wrong = clashes(button_texts(w));
        if (!wrong.isEmpty())
            qWarning("%s: %s", qPrintable(what), qPrintable(wrong.join(QStringLiteral(" | "))));
        QVERIFY2(wrong.isEmpty(), qPrintable(what));
        if (further)
            further(w);
        if (w->isVisible())
            w->close();
    });
    act();
    QVERIFY2(checked, qPrintable(what));
}

} // namespace

class MnemonicsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void marking_data();
    void marking();
    void menus_and_items_have_their_own();
    void every_window_reached_from_the_menu();
    void working_folder_opened_from_the_menu();
};

void MnemonicsTest::marking_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("labels"); // labels of a field, their letter already chosen
    QTest::addColumn<QStringList>("marked");
    const QStringList none;
    QTest::newRow("first letters") << QStringList{"OK", "Quitter"} << none << QStringList{"&OK", "&Quitter"};
    QTest::newRow("a word start taken") << QStringList{"Saisie Effectif >>>", "Saisie Charge Groupe 1"} << none
                                        << QStringList{"&Saisie Effectif >>>", "Saisie &Charge Groupe 1"};
    QTest::newRow("every word start taken") << QStringList{"Ajouter", "A"} << none << QStringList{"&Ajouter", "A"};
    QTest::newRow("one already marked") << QStringList{"Ajouter", "&Annuler"} << none << QStringList{"A&jouter", "&Annuler"};
    QTest::newRow("accented letters skipped")
        << QStringList{"Éditer", "Étendre"} << none << QStringList{"É&diter", "É&tendre"};
    QTest::newRow("a written ampersand") << QStringList{"&&x"} << none << QStringList{"&&&x"};
    QTest::newRow("a field's label keeps its letter")
        << QStringList{"Annuler"} << QStringList{"&Affecter à :", "&Non affectés"} << QStringList{"Ann&uler"};
}

// The letters given: a word start no other button or field's label uses, else another letter;
// one already chosen by the window stays.
void MnemonicsTest::marking()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, marked);
    QWidget window;
    for (const QString& text : labels)
        (new QLabel(text, &window))->setBuddy(new QLineEdit(&window));
    QList<QPushButton*> buttons;
    for (const QString& text : texts)
        buttons << new QPushButton(text, &window);
    give_mnemonics(&window);
    QStringList shown;
    for (const QPushButton* b : buttons)
        shown << b->text();
    QCOMPARE(shown, marked);
}

void MnemonicsTest::menus_and_items_have_their_own()
{
    Workspace ws;
    ws.configure();
    MainWindow window(ws.state, ws.ui);
    QCOMPARE(clashes(action_texts(window.menuBar()->actions())), QStringList());
    for (const QMenu* menu : window.menuBar()->findChildren<QMenu*>()) {
        QCOMPARE(clashes(action_texts(menu->actions())), QStringList());
        // Every item is wired: none is left dead by a name missing from the menu's table.
        for (const QAction* a : menu->actions())
            QVERIFY2(a->isSeparator() || a->isEnabled(), qPrintable(a->objectName()));
    }
}

void MnemonicsTest::every_window_reached_from_the_menu()
{
    Workspace ws;
    ws.configure();
    enter_some_accounts(ws);
    MainWindow window(ws.state, ws.ui);
    QVERIFY(show_active(&window));
    const auto choose = [&window](const char* name) {
        return [&window, name] { window.item(QString::fromLatin1(name))->trigger(); };
    };
    for (const char* item : {"mnucfgg", "mnudecoup", "mnudr", "mnuexp", "mnurestore", "mnuimport"})
        check_modal(&window, choose(item), QString::fromLatin1(item));

    // The charges window and the three windows it opens.
    check_modal(&window, choose("mnusais"), QStringLiteral("mnusais"), [](QWidget* charges) {
        const auto open = [charges](const char* button) {
            return [charges, button] { child<QPushButton>(charges, button)->click(); };
        };
        check_modal(charges, open("Command2"), QStringLiteral("Command2"));
        check_modal(charges, open("btnEff"), QStringLiteral("btnEff"));
        child<QTabBar>(charges, "TabStrip1")->setCurrentIndex(3);
        check_modal(charges, open("BtnRepuo"), QStringLiteral("BtnRepuo"));
    });

    // The tables window, and the print window it opens.
    window.item(QStringLiteral("mnumktab"))->trigger();
    auto* tables = window.findChild<TablesWindow*>();
    QVERIFY(tables);
    QVERIFY(show_active(tables));
    QCOMPARE(clashes(button_texts(tables)), QStringList());
    check_modal(
        tables, [tables] { child<QPushButton>(tables, "cmdImprimer")->click(); }, QStringLiteral("cmdImprimer"));
    tables->close();
}

void MnemonicsTest::working_folder_opened_from_the_menu()
{
    Workspace ws;
    ws.configure();
    MainWindow window(ws.state, ws.ui);
    QAction* item = window.item(QStringLiteral("mnudossier"));
    QVERIFY(item);
    QCOMPARE(without_mnemonic(item->text()), QStringLiteral("Ouvrir le dossier de travail"));
    item->trigger();
    QCOMPARE(ws.ui.opened(), QStringList{ws.dir()});
    QCOMPARE(ws.ui.texts(), QStringList());
}

QTEST_MAIN(MnemonicsTest)
#include "tst_mnemonics.moc"
