// The breakdown editor driven as a user would, offscreen.

#include "app/main_window.h"
#include "setup/breakdown_window.h"
#include "support/workspace.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace tolka;
using test::Workspace;

namespace {

// The editor and its controls, found by name.
struct Editor {
    // The window is built from the workspace's state and ui, so a test configures its workspace
    // and prepares the database before it creates an Editor. The workspace must also outlive the
    // Editor.
    explicit Editor(Workspace& w) : window(w.state, w.ui)
    {
        // show() returns at once even for a modal window. It has to come before any simulated
        // click, since visualRect() and the mouse events need widgets that are laid out and
        // visible.
        window.show();
        si = child<QComboBox>("CmbSI");
        type = child<QComboBox>("CmbTypeSSI");
        grid = child<QTableView>("DBGridSSI");
        numssi = child<QLabel>("numSSI");
        libel = child<QLineEdit>("txtlibel");
    }

    template <typename T>
    T* child(const char* name)
    {
        // findChild() searches the whole widget tree and matches both the type and the object
        // name, so a control of another type under the right name counts as absent.
        T* found = window.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        // The result is never null: qFatal() ends the test program when the lookup fails, which is
        // why callers use the pointer directly.
        return found;
    }

    // The click passes through Qt's event handling, so a disabled button does not react to it as
    // it would to a direct call of its slot.
    void press(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    void type_label(const QString& text)
    {
        // keyClicks() inserts at the cursor and leaves existing text in place, so the box is
        // emptied first. Otherwise the new label would be joined to the one shown.
        libel->clear();
        QTest::keyClicks(libel, text);
    }
    // Reads the displayed text from the model, top to bottom, so the result also shows the sort
    // order and does not depend on what is scrolled into view.
    QStringList rows(int column) const
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, column).data().toString();
        return out;
    }
    void pick_row(int row)
    {
        // visualRect() is relative to the viewport, so the click is sent there and not to the
        // table view. Column 1 is used because column 0 is hidden and has no area to click.
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Declared before the pointers, and so constructed before they are looked up. The pointers own
    // nothing: the controls belong to the window and go with it.
    BreakdownWindow window;
    QComboBox* si;
    QComboBox* type;
    QTableView* grid;
    QLabel* numssi;
    QLineEdit* libel;
};

QStringList items(const QComboBox* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

// The lowest number stands for the first sub-section of a type. Tests compare with this value
// because the numbers are assigned by the database. Without a matching row min() is NULL and the
// result is 0.
int first_of(Workspace& w, int numSI, int typeSSI)
{
    return w.scalar(QStringLiteral("SELECT min(numSSI) FROM SSI WHERE finess = ? AND annee = ? AND numSI = ? AND typeSSI = ?"),
                    {w.state.finess_courant, w.state.annee_courante, numSI, typeSSI})
        .toInt();
}

} // namespace

// Each slot builds its own Workspace and Editor, so no database row, recorded message or selection
// passes from one test to another.
class TstBreakdownWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opening();
    void choosing_a_section_and_a_row();
    void add_rename_delete();
    void empty_label();
    void choosing_a_type_empties_the_label();
    void visualiser();
    void without_types();
    void menu_item_opens_the_editor();
};

void TstBreakdownWindow::opening()
{
    Workspace w;
    // Explicit values are given here because the title label checked below is composed from the
    // number, the name and the year.
    w.configure(QStringLiteral("750000001"), 2024, QStringLiteral("CH de test"));
    Editor e(w);
    QCOMPARE(e.window.objectName(), QStringLiteral("frmconfigchamp"));
    QCOMPARE(e.window.windowTitle(), QStringLiteral("Configuration du découpage"));
    QVERIFY(e.window.isModal());
    QCOMPARE(e.child<QLabel>("lblTitre")->text(), QStringLiteral("750000001 : CH de test - Année : 2024"));
    QCOMPARE(items(e.si), QStringList({"SI 1", "SI 2", "SI 3", "SI 4", "SI 5", "SI 6"}));
    QCOMPARE(e.si->currentIndex(), 0);
    QCOMPARE(items(e.type), QStringList({"Médecine", "Chirurgie", "Gynécologie-obstétrique", "Urgences"}));

    // The grid: number hidden, label and type columns, not editable in place.
    QVERIFY(e.grid->isColumnHidden(0));
    QCOMPARE(e.grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Libellé de SSI"));
    QCOMPARE(e.grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Type de SI"));
    QCOMPARE(e.grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(e.rows(1), QStringList({"Médecine", "Chirurgie", "Gynécologie-obstétrique", "Urgences"}));

    // The first sub-section is selected, the label box empty.
    QCOMPARE(e.numssi->text(), QString::number(first_of(w, 1, 1)));
    // The number is kept in a label that is explicitly hidden. It is not shown to the user, yet
    // tests can read from it which sub-section is selected.
    QVERIFY(e.numssi->isHidden());
    QCOMPARE(e.grid->currentIndex().row(), 0);
    QCOMPARE(e.type->currentText(), QStringLiteral("Médecine"));
    // On opening the box stays empty although a row is selected. After a change of section it is
    // filled, as choosing_a_section_and_a_row() checks.
    QCOMPARE(e.libel->text(), QString());

    QCOMPARE(e.child<QPushButton>("BtnAjout")->text(), QStringLiteral("Ajouter"));
    QCOMPARE(e.child<QPushButton>("BtnModif")->toolTip(), QStringLiteral("On ne peut que modifier le libellé"));
    QCOMPARE(e.child<QPushButton>("BtnSuppr")->toolTip(),
             QStringLiteral("On ne peut pas supprimer en deça du découpage minimum."));
    QCOMPARE(e.child<QPushButton>("Command1")->text(), QStringLiteral("Visualiser"));
    QCOMPARE(e.child<QPushButton>("quitter")->text(), QStringLiteral("Quitter"));
    // shown() holds the messages put to the user, so an empty list proves that opening the editor
    // raised none.
    QVERIFY(w.ui.shown().isEmpty());

    e.press("quitter");
    QVERIFY(!e.window.isVisible());
}

void TstBreakdownWindow::choosing_a_section_and_a_row()
{
    Workspace w;
    w.configure();
    Editor e(w);
    // The list index starts at 0 and the section number at 1: index 3 is "SI 4", hence the numSI
    // of 4 in the queries that follow.
    e.si->setCurrentIndex(3);
    QCOMPARE(items(e.type), QStringList({"Laboratoires", "Imagerie médicale", "Blocs opératoires", "Anesthésiologie"}));
    QCOMPARE(e.rows(1), QStringList({"Laboratoires", "Imagerie médicale", "Blocs opératoires", "Anesthésiologie"}));
    QCOMPARE(e.numssi->text(), QString::number(first_of(w, 4, 1)));
    QCOMPARE(e.libel->text(), QStringLiteral("Laboratoires"));

    // A click on a row selects it: number, type and label follow.
    e.pick_row(2);
    // Row 2 is the third row. With one sub-section per type in this section, it is the one of
    // typeSSI 3, so first_of(w, 4, 3) gives its number.
    QCOMPARE(e.numssi->text(), QString::number(first_of(w, 4, 3)));
    QCOMPARE(e.type->currentText(), QStringLiteral("Blocs opératoires"));
    QCOMPARE(e.libel->text(), QStringLiteral("Blocs opératoires"));

    // A double click on the selected row selects it again, after the box was cleared.
    e.libel->clear();
    // Row 2 is already the current row, so a change of current row cannot be what refills the box.
    // The double click itself has to do it.
    const QRect cell = e.grid->visualRect(e.grid->model()->index(2, 1));
    QTest::mouseDClick(e.grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(e.libel->text(), QStringLiteral("Blocs opératoires"));
    QVERIFY(w.ui.shown().isEmpty());
}

void TstBreakdownWindow::add_rename_delete()
{
    Workspace w;
    w.configure();
    Editor e(w);
    e.si->setCurrentIndex(3);
    // The type is chosen before the label is typed because a change of type empties the label box.
    // In the other order the typed text would be lost. Index 2 is typeSSI 3.
    e.type->setCurrentIndex(2);
    e.type_label(QStringLiteral("Bloc <A> - ambulatoire"));
    e.press("BtnAjout");
    // On failure the recorded messages are printed, joined by a bar, so the reason for a refusal
    // shows in the test log.
    QVERIFY2(w.ui.shown().isEmpty(), qPrintable(w.ui.texts().join(QLatin1Char('|'))));
    const int added = w.scalar(QStringLiteral("SELECT numSSI FROM SSI WHERE numSI = 4 AND typeSSI = 3 AND libelle = ?"),
                               {QStringLiteral("Bloc <A> - ambulatoire")})
                          .toInt();
    // toInt() gives 0 when the query finds no row, so a positive number proves that the
    // sub-section was stored with this exact label, angle brackets included.
    QVERIFY(added > 0);
    // Adding a sub-section also creates one row in charge under the same number. The deletion
    // below must take both away.
    QCOMPARE(w.count(QStringLiteral("charge WHERE numSSI = ?"), {added}), 1);
    // The new row was inserted last but appears at index 3, after the existing row of its type and
    // before the next type: the grid is grouped by type.
    QCOMPARE(e.rows(1), QStringList({"Laboratoires", "Imagerie médicale", "Blocs opératoires", "Bloc <A> - ambulatoire",
                                     "Anesthésiologie"}));
    // After each change the section's first sub-section is selected again.
    QCOMPARE(e.numssi->text(), QString::number(first_of(w, 4, 1)));
    QCOMPARE(e.type->currentText(), QStringLiteral("Laboratoires"));
    QCOMPARE(e.libel->text(), QStringLiteral("Laboratoires"));

    // The same label under the same type is refused.
    e.type->setCurrentIndex(2);
    // The previous addition moved the selection back to the first sub-section, so both type and
    // label have to be entered again to repeat the same pair.
    e.type_label(QStringLiteral("Bloc <A> - ambulatoire"));
    e.press("BtnAjout");
    QCOMPARE(w.ui.texts(), QStringList{QStringLiteral("Cette Sous-section d'imputation existe déjà. Ajout non réalisé.")});
    // Four initial rows plus the one accepted addition make 5; a sixth would mean the duplicate
    // had been stored.
    QCOMPARE(e.grid->model()->rowCount(), 5);
    // Recorded messages accumulate, so they are cleared before the next step whose messages are
    // compared as a complete list.
    w.ui.clear();

    // Rename the new row: its number stays.
    e.pick_row(3);
    // Confirms that the click reached the added row before it is renamed; the later queries rely
    // on this number.
    QCOMPARE(e.numssi->text(), QString::number(added));
    e.type_label(QStringLiteral("Bloc d'urgence"));
    e.press("BtnModif");
    // The row is looked up by its number, so this fails if the rename had replaced the row by a
    // new one. The label also shows that an apostrophe is stored intact.
    QCOMPARE(w.scalar(QStringLiteral("SELECT libelle FROM SSI WHERE numSSI = ?"), {added}).toString(),
             QStringLiteral("Bloc d'urgence"));
    QCOMPARE(e.rows(1).at(3), QStringLiteral("Bloc d'urgence"));
    QCOMPARE(e.libel->text(), QStringLiteral("Laboratoires"));

    // Delete it, confirming; then its type's last sub-section is refused.
    e.pick_row(3);
    // The answer is queued before the click, because the confirmation is asked while the click is
    // being handled and needs its reply at that moment.
    w.ui.script({Answer::Ok});
    e.press("BtnSuppr");
    QCOMPARE(w.ui.texts(), QStringList{QStringLiteral("Vous allez supprimer la sous-section d'imputation : Bloc d'urgence. "
                                                      "Toutes les données saisies pour cette sous-section seront "
                                                      "également supprimées")});
    QCOMPARE(w.count(QStringLiteral("SSI WHERE numSSI = ?"), {added}), 0);
    // The matching charge row goes with the sub-section, as the confirmation text announces.
    QCOMPARE(w.count(QStringLiteral("charge WHERE numSSI = ?"), {added}), 0);
    QCOMPARE(e.grid->model()->rowCount(), 4);
    QCOMPARE(e.libel->text(), QStringLiteral("Laboratoires"));
    w.ui.clear();
    // After the deletion, row 2 is the only sub-section left under its type. The refusal comes
    // without a question, so no answer is queued for this press.
    e.pick_row(2);
    e.press("BtnSuppr");
    QCOMPARE(w.ui.texts(), QStringList{QStringLiteral("Vous ne pouvez pas supprimer cette sous-section d'imputation. "
                                                      "Niveau de découpage minimum.")});
    QCOMPARE(e.grid->model()->rowCount(), 4);
}

void TstBreakdownWindow::empty_label()
{
    Workspace w;
    w.configure();
    Editor e(w);
    QApplication::setActiveWindow(&e.window);
    for (const char* button : {"BtnAjout", "BtnModif"}) {
        w.ui.clear();
        // Focus is first put on another control. Otherwise the focus check below could pass in the
        // second round merely because the box still had it from the first.
        e.child<QPushButton>("Command1")->setFocus();
        e.libel->clear();
        e.press(button);
        QCOMPARE(w.ui.texts(), QStringList{QStringLiteral("Le champ doit être rempli.")});
        QCOMPARE(w.ui.shown().first().icon, Icon::Critical);
        QCOMPARE(e.window.focusWidget(), e.libel);
    }
    // The configured workspace starts with 17 sub-sections, so the refused addition stored
    // nothing.
    QCOMPARE(w.count(QStringLiteral("SSI")), 17);
    // The first sub-section is the selected one, so it is the row a rename with an empty label
    // would have changed.
    QCOMPARE(w.scalar(QStringLiteral("SELECT libelle FROM SSI WHERE numSSI = ?"), {first_of(w, 1, 1)}).toString(),
             QStringLiteral("Médecine"));
}

void TstBreakdownWindow::choosing_a_type_empties_the_label()
{
    Workspace w;
    w.configure();
    // Two sub-sections under Chirurgie, so that a deletion would be allowed.
    w.db().exec(QStringLiteral("INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES (?, ?, ?, ?, ?)"),
                {w.state.finess_courant, w.state.annee_courante, 1, 2, "Chirurgie B"});
    // The editor is created after the insertion, so its grid includes the extra row. Row 1 is then
    // still "Chirurgie".
    Editor e(w);
    e.pick_row(1);
    QCOMPARE(e.libel->text(), QStringLiteral("Chirurgie"));
    // Index 3 differs from the type of the clicked row, so the list really changes and the label
    // box is emptied in response.
    e.type->setCurrentIndex(3);
    QCOMPARE(e.libel->text(), QString());
    e.press("BtnSuppr");
    // With the label empty, the delete button neither asks for confirmation nor shows a refusal.
    QVERIFY(w.ui.shown().isEmpty());
    // 17 initial sub-sections plus the one inserted above make 18, so nothing was deleted.
    QCOMPARE(w.count(QStringLiteral("SSI")), 18);
}

void TstBreakdownWindow::visualiser()
{
    Workspace w;
    w.configure();
    Editor e(w);
    e.press("Command1");
    // The file name is made of the FINESS number, the year and a fixed ending, and the page is
    // written in the workspace's folder.
    const QString path = w.path(QStringLiteral("750000001.2024.decoupage.htm"));
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(w.ui.opened(), QStringList{path});
    QVERIFY(w.ui.shown().isEmpty());
}

void TstBreakdownWindow::without_types()
{
    Workspace w;
    w.configure();
    // The types are removed after configure() and before the editor is built, so the editor meets
    // the empty table while it fills its lists.
    w.db().exec(QStringLiteral("DELETE FROM typeSSI"));
    Editor e(w);
    QCOMPARE(e.si->count(), 0);
    QCOMPARE(e.type->count(), 0);
    QCOMPARE(e.grid->model()->rowCount(), 0);
    QCOMPARE(e.numssi->text(), QString());
    // With no type to choose, the three editing buttons are disabled, while "quitter" stays
    // enabled so that the user can still leave.
    for (const char* button : {"BtnAjout", "BtnModif", "BtnSuppr"})
        QVERIFY2(!e.child<QPushButton>(button)->isEnabled(), button);
    QVERIFY(e.child<QPushButton>("quitter")->isEnabled());
    QVERIFY(w.ui.shown().isEmpty());
}

void TstBreakdownWindow::menu_item_opens_the_editor()
{
    Workspace w;
    w.configure();
    MainWindow main(w.state, w.ui);
    QAction* item = main.item(QStringLiteral("mnudecoup"));
    QVERIFY(item);
    QVERIFY(item->isEnabled());
    QString opened;
    // trigger() does not return while the modal editor is open, so the closing is queued
    // beforehand. The timer fires once the editor's event loop runs, notes the window's name and
    // closes it, which lets trigger() return. If no modal window appears, the name stays empty and
    // the comparison fails.
    QTimer::singleShot(0, [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = modal->objectName();
            modal->close();
        }
    });
    item->trigger();
    QCOMPARE(opened, QStringLiteral("frmconfigchamp"));
}

QTEST_MAIN(TstBreakdownWindow)
#include "tst_breakdown_window.moc"
