// The breakdown editor driven as a user would, offscreen.

#include "app/main_window.h"
#include "breakdown_fixture.h"
#include "core/generated_files.h"
#include "setup/breakdown_window.h"
#include "support/workspace.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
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

using namespace breakdown_fixture;

namespace {

// The editor and its controls, found by name.
struct Editor {
    // The window is built on the workspace's own state and message recorder, so the Workspace must
    // outlive the Editor. Each test declares it first, which makes it the last to be destroyed.
    explicit Editor(Workspace& w) : ws(w), window(w.state, w.ui)
    {
        // Shown before any click: the cell positions used by pick_row and the simulated mouse
        // events need widgets that have been laid out.
        window.show();
        si = child<QComboBox>("CmbSI");
        type = child<QComboBox>("CmbTypeSSI");
        grid = child<QTableView>("DBGridSSI");
        numssi = child<QLabel>("numSSI");
        libel = child<QLineEdit>("txtlibel");
    }

    // Ends the whole run when the control is missing or has another type. The QTest check macros
    // return from a void function, so they can't be used in one that returns a pointer; callers
    // never get null.
    template <typename T>
    T* child(const char* name)
    {
        T* found = window.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }

    // A real click on the button, not a call to click(), so the press goes through the window's
    // event handling.
    void press(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    void type_label(const QString& text)
    {
        // Emptied first because keyClicks inserts at the cursor; without this the new label would
        // be added to the old one.
        libel->clear();
        QTest::keyClicks(libel, text);
    }
    // Reads what the model gives the grid to display, in row order: column 0 is the sub-section
    // number, 1 the label and 2 the type. Hidden columns can be read too.
    QStringList rows(int column) const
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, column).data().toString();
        return out;
    }
    void pick_row(int row)
    {
        // Column 1 is used because column 0 is hidden and has no area to click. visualRect gives
        // viewport coordinates, so the click goes to the viewport and not to the grid itself. The
        // row must exist and be in view.
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Picks an entry of a closed list with the keyboard, as a user would.
    static void choose(QComboBox* list, int index)
    {
        // Home gives a known starting point whatever was selected before; index 3 is then Home
        // followed by three Downs. Each key changes the current entry, so the window reacts to
        // every entry passed on the way.
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        // A list that is too short stops at its last entry. Ending the run here keeps later steps
        // from adding or deleting under the wrong section or type.
        if (list->currentIndex() != index)
            qFatal("could not pick entry %d of %s", index, qPrintable(list->objectName()));
    }
    // "Ajouter" with the section, type and label picked and typed in the window.
    void add(int section, int type_index, const QString& label)
    {
        // The order matters: choosing a section refills the type list, and choosing a type empties
        // the label box, so the label has to be typed last.
        choose(si, section);
        choose(type, type_index);
        type_label(label);
        press("BtnAjout");
    }
    // The number of the sub-section just added with `label`, or 0 when nothing was added.
    int added(int section, int type_index, const QString& label)
    {
        add(section, type_index, label);
        // max() over no rows gives NULL, which toInt turns into 0. The search is by label alone,
        // over all sections, so callers pass a label that isn't stored yet; otherwise the number
        // of the older row would come back.
        return ws.scalar(QStringLiteral("SELECT max(numSSI) FROM SSI WHERE libelle = ?"), {label}).toInt();
    }
    // The row of the grid that shows the sub-section `numSSI`, or -1.
    int row_of(int numSSI) const
    {
        // Searches by number rather than by label, because the same label may stand under several
        // types and a rename changes it.
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 0).data().toInt() == numSSI)
                return r;
        return -1;
    }
    // What the window shows as selected: number, type and label box.
    QString selection() const
    {
        // Joined so that one comparison checks all three, for example "5|Chirurgie|Chirurgie B".
        // An empty label box leaves a trailing bar, and with no sub-section selected the text
        // starts with a bar. The type is the one the list shows, which may differ from that of the
        // selected row.
        return numssi->text() + QLatin1Char('|') + type->currentText() + QLatin1Char('|') + libel->text();
    }

    Workspace& ws;
    // Owns the controls pointed to below; the pointers are valid as long as this window is.
    BreakdownWindow window;
    QComboBox* si;
    QComboBox* type;
    QTableView* grid;
    QLabel* numssi;
    QLineEdit* libel;
};

// Texts in list order, so that comparing with a QStringList checks order, wording and number of
// entries at once.
QStringList items(const QComboBox* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

} // namespace

// Each test builds its own Workspace and window, so no test depends on what another one stored or
// on the order they run in. The slot ending in _data supplies the rows for the slot of the same
// name.
class TstBreakdownWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opening();
    void choosing_a_section_and_a_row();
    void add_rename_delete();
    void empty_label();
    void choosing_a_type_empties_the_label();
    void visualiser();
    void add_delete_add_again();
    void another_type_then_supprimer();
    void rename_keeps_the_data_attached();
    void labels_kept_as_typed_data();
    void labels_kept_as_typed();
    void label_box_takes_at_most_255_characters();
    void add_under_every_section_and_type();
    void title_shown_as_plain_text();
    void section_without_subsections_selects_nothing();
    void without_types();
    void menu_item_opens_the_editor();
};

void TstBreakdownWindow::opening()
{
    Workspace w;
    w.configure(QStringLiteral("750000001"), 2024, QStringLiteral("CH de test"));
    Editor e(w);
    QCOMPARE(e.window.objectName(), QStringLiteral("frmconfigchamp"));
    QCOMPARE(e.window.windowTitle(), QStringLiteral("Configuration du découpage"));
    // menu_item_opens_the_editor depends on this too: it finds the window as the active modal
    // widget.
    QVERIFY(e.window.isModal());
    QCOMPARE(e.child<QLabel>("lblTitre")->text(), QStringLiteral("750000001 : CH de test - Année : 2024"));
    // Each section as the charges window titles it.
    QCOMPARE(items(e.si), QStringList({"SI 1 - Activités cliniques MCO", "SI 2 - Autres activités cliniques",
                                       "SI 3 - Structure", "SI 4 - Activités médico-techniques", "SI 5 - Logistique",
                                       "SI 6 - Activités médico-techniques spécifiques"}));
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
    // isHidden is true only for a widget hidden on its own account, not for one whose window isn't
    // shown. The label still carries the selected number, which selection() reads.
    QVERIFY(e.numssi->isHidden());
    QCOMPARE(e.grid->currentIndex().row(), 0);
    QCOMPARE(e.type->currentText(), QStringLiteral("Médecine"));
    // This differs from changing section, where the first row's label is put in the box: on
    // opening, the box stays empty although row 0 is selected.
    QCOMPARE(e.libel->text(), QString());

    QCOMPARE(e.child<QPushButton>("BtnAjout")->text(), QStringLiteral("Ajouter"));
    QCOMPARE(e.child<QPushButton>("BtnModif")->toolTip(), QStringLiteral("On ne peut que modifier le libellé"));
    QCOMPARE(e.child<QPushButton>("BtnSuppr")->toolTip(),
             QStringLiteral("On ne peut pas supprimer en deça du découpage minimum."));
    QCOMPARE(e.child<QPushButton>("Command1")->text(), QStringLiteral("Visualiser"));
    QCOMPARE(e.child<QPushButton>("quitter")->text(), QStringLiteral("Quitter"));
    // Opening must not raise any message.
    QVERIFY(w.ui.shown().isEmpty());

    e.press("quitter");
    QVERIFY(!e.window.isVisible());
}

void TstBreakdownWindow::choosing_a_section_and_a_row()
{
    Workspace w;
    w.configure();
    Editor e(w);
    // The lists count from 0 and the stored sections from 1, so index 3 is section 4, hence
    // first_of(w, 4, ...) below.
    e.si->setCurrentIndex(3);
    QCOMPARE(items(e.type), QStringList({"Laboratoires", "Imagerie médicale", "Blocs opératoires", "Anesthésiologie"}));
    QCOMPARE(e.rows(1), QStringList({"Laboratoires", "Imagerie médicale", "Blocs opératoires", "Anesthésiologie"}));
    QCOMPARE(e.numssi->text(), QString::number(first_of(w, 4, 1)));
    QCOMPARE(e.libel->text(), QStringLiteral("Laboratoires"));

    // A click on a row selects it: number, type and label follow.
    e.pick_row(2);
    // Each type of a freshly configured section has one sub-section, so row 2 is the one of type
    // 3.
    QCOMPARE(e.numssi->text(), QString::number(first_of(w, 4, 3)));
    QCOMPARE(e.type->currentText(), QStringLiteral("Blocs opératoires"));
    QCOMPARE(e.libel->text(), QStringLiteral("Blocs opératoires"));

    // A double click on the selected row selects it again, after the box was cleared.
    e.libel->clear();
    // Row 2 is already the current row, so no change of row takes place; the label has to come
    // back from the double click itself.
    const QRect cell = e.grid->visualRect(e.grid->model()->index(2, 1));
    QTest::mouseDClick(e.grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(e.libel->text(), QStringLiteral("Blocs opératoires"));

    // Moving with the keyboard selects the row reached; Tab leaves the grid.
    e.window.activateWindow();
    // A widget only has the keyboard focus while its window is active, so the hasFocus checks
    // below would fail without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&e.window));
    e.grid->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(e.grid->hasFocus());
    // From row 2 to row 3, the last one, which is the sub-section of type 4.
    QTest::keyClick(e.grid, Qt::Key_Down);
    QCOMPARE(e.selection(), QStringLiteral("%1|Anesthésiologie|Anesthésiologie").arg(first_of(w, 4, 4)));
    QTest::keyClick(e.grid, Qt::Key_Tab);
    QVERIFY(!e.grid->hasFocus());
    // Tab has moved the focus out without moving the current cell, so the selection stays on row
    // 3.
    QCOMPARE(e.grid->currentIndex().row(), 3);
    QVERIFY(w.ui.shown().isEmpty());
}

void TstBreakdownWindow::add_rename_delete()
{
    Workspace w;
    w.configure();
    Editor e(w);
    e.si->setCurrentIndex(3);
    // Index 2 is type 3 in the database, as the query below expects.
    e.type->setCurrentIndex(2);
    e.type_label(QStringLiteral("Bloc <A> - ambulatoire"));
    e.press("BtnAjout");
    QVERIFY2(w.ui.shown().isEmpty(), qPrintable(w.ui.texts().join(QLatin1Char('|'))));
    const int added = w.scalar(QStringLiteral("SELECT numSSI FROM SSI WHERE numSI = 4 AND typeSSI = 3 AND libelle = ?"),
                               {QStringLiteral("Bloc <A> - ambulatoire")})
                          .toInt();
    QVERIFY(added > 0);
    // Adding a sub-section also creates its one row in charge.
    QCOMPARE(w.count(QStringLiteral("charge WHERE numSSI = ?"), {added}), 1);
    // The rows are grouped by type: the new one comes after the existing row of type 3 and before
    // type 4, at index 3 and not at the end.
    QCOMPARE(e.rows(1), QStringList({"Laboratoires", "Imagerie médicale", "Blocs opératoires", "Bloc <A> - ambulatoire",
                                     "Anesthésiologie"}));
    // The sub-section added is the selected one: the type chosen stays chosen, and the label
    // box is empty for the next one.
    QCOMPARE(e.numssi->text(), QString::number(added));
    QCOMPARE(e.type->currentText(), QStringLiteral("Blocs opératoires"));
    QCOMPARE(e.libel->text(), QString());
    // Retried, because the focus may only arrive once pending window events have been handled.
    QTRY_VERIFY(e.libel->hasFocus());

    // The same label under the same type is refused.
    e.type_label(QStringLiteral("Bloc <A> - ambulatoire"));
    e.press("BtnAjout");
    QCOMPARE(w.ui.texts(), QStringList{QStringLiteral("Cette Sous-section d'imputation existe déjà. Ajout non réalisé.")});
    // Still the four configured rows and the one added: the refused label left no second row.
    QCOMPARE(e.grid->model()->rowCount(), 5);
    // Messages pile up in the recorder; clearing them lets the next texts() comparison see only
    // what follows.
    w.ui.clear();

    // Rename the new row: its number stays.
    e.pick_row(3);
    QCOMPARE(e.numssi->text(), QString::number(added));
    e.type_label(QStringLiteral("Bloc d'urgence"));
    e.press("BtnModif");
    // Looked up by the number noted when it was added, which shows that the row was changed in
    // place and not deleted and inserted again.
    QCOMPARE(w.scalar(QStringLiteral("SELECT libelle FROM SSI WHERE numSSI = ?"), {added}).toString(),
             QStringLiteral("Bloc d'urgence"));
    QCOMPARE(e.rows(1).at(3), QStringLiteral("Bloc d'urgence"));
    // After a rename the grid is back on the first row of the section, so the row has to be picked
    // again before it can be deleted.
    QCOMPARE(e.libel->text(), QStringLiteral("Laboratoires"));

    // Delete it, confirming; then its type's last sub-section is refused.
    e.pick_row(3);
    // The answer is queued before the press because the question is asked, and has to be answered,
    // while the click is being handled.
    w.ui.script({Answer::Ok});
    e.press("BtnSuppr");
    QCOMPARE(w.ui.texts(), QStringList{QStringLiteral("Vous allez supprimer la sous-section d'imputation : Bloc d'urgence. "
                                                      "Toutes les données saisies pour cette sous-section seront "
                                                      "également supprimées")});
    QCOMPARE(w.count(QStringLiteral("SSI WHERE numSSI = ?"), {added}), 0);
    QCOMPARE(w.count(QStringLiteral("charge WHERE numSSI = ?"), {added}), 0);
    QCOMPARE(e.grid->model()->rowCount(), 4);
    QCOMPARE(e.libel->text(), QStringLiteral("Laboratoires"));
    w.ui.clear();
    // Row 2 is now the only sub-section of type 3. The refusal comes in place of the question, so
    // no answer is queued and exactly one message is expected.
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
        // Focus is put elsewhere first, so that finding it in the label box afterwards proves the
        // refusal moved it there.
        e.child<QPushButton>("Command1")->setFocus();
        e.libel->clear();
        e.press(button);
        QCOMPARE(w.ui.texts(), QStringList{QStringLiteral("Le champ doit être rempli.")});
        QCOMPARE(w.ui.shown().first().icon, Icon::Critical);
        QCOMPARE(e.window.focusWidget(), e.libel);
    }
    // A configured year starts with 17 sub-sections, one for each type. The count shows that
    // nothing was added, and the label below that the selected row wasn't renamed to an empty
    // text.
    QCOMPARE(w.count(QStringLiteral("SSI")), 17);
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
    Editor e(w);
    e.pick_row(1);
    QCOMPARE(e.libel->text(), QStringLiteral("Chirurgie"));
    e.type->setCurrentIndex(3);
    QCOMPARE(e.libel->text(), QString());
    // No answer is queued: a question would show up in shown(). With two sub-sections of this type
    // the minimum doesn't forbid the deletion, so the empty label is what stops it.
    e.press("BtnSuppr");
    QVERIFY(w.ui.shown().isEmpty());
    QCOMPARE(w.count(QStringLiteral("SSI")), 18);
}

void TstBreakdownWindow::visualiser()
{
    Workspace w;
    w.configure();
    Editor e(w);
    e.press("Command1");
    // The file name is made of the establishment number, the year and a fixed ending; configure()
    // without arguments gives 750000001 and 2024.
    const QString path = w.path(QStringLiteral("750000001.2024.decoupage.htm"));
    QVERIFY(QFileInfo::exists(path));
    // Comparing the whole list shows that the page was opened once and that nothing else was.
    QCOMPARE(w.ui.opened(), QStringList{path});
    QVERIFY(w.ui.shown().isEmpty());
}

void TstBreakdownWindow::add_delete_add_again()
{
    Workspace w;
    w.configure();
    Editor e(w);
    const QString first_row = QStringLiteral("%1|Laboratoires|Laboratoires").arg(first_of(w, 4, 1));
    const int first = e.added(3, 2, QStringLiteral("Bloc A"));
    QVERIFY(first > 0);
    // The trailing bar is the empty label box: the new sub-section is selected, but its label
    // isn't put back in the box.
    QCOMPARE(e.selection(), QStringLiteral("%1|Blocs opératoires|").arg(first));

    // The row is picked because "Supprimer" does nothing while the label box is empty, as it is
    // just after an add.
    e.pick_row(e.row_of(first));
    QCOMPARE(e.selection(), QStringLiteral("%1|Blocs opératoires|Bloc A").arg(first));
    w.ui.script({Answer::Ok});
    e.press("BtnSuppr");
    QCOMPARE(w.ui.texts(), QStringList{question(QStringLiteral("Bloc A"))});
    QCOMPARE(e.row_of(first), -1);
    // The two counts are added so that one check covers both tables: the sum is 0 only if neither
    // has a row left.
    QCOMPARE(w.count(QStringLiteral("SSI WHERE numSSI = ?"), {first})
                 + w.count(QStringLiteral("charge WHERE numSSI = ?"), {first}),
             0);
    QCOMPARE(e.selection(), first_row);

    // The same label again gets a new, larger number and its own charge row.
    w.ui.clear();
    const int second = e.added(3, 2, QStringLiteral("Bloc A"));
    QVERIFY(w.ui.shown().isEmpty());
    // The number of a deleted sub-section isn't given out again, even when it was the latest one,
    // so it can't come to mean another sub-section.
    QVERIFY2(second > first, qPrintable(QStringLiteral("%1 after %2").arg(second).arg(first)));
    QCOMPARE(w.count(QStringLiteral("charge WHERE numSSI = ? AND numSI = 4"), {second}), 1);
    // The three first types have one row each, at 0 to 2, so the second sub-section of type 3
    // lands at 3.
    QCOMPARE(e.row_of(second), 3);
    QCOMPARE(e.selection(), QStringLiteral("%1|Blocs opératoires|").arg(second));
}

void TstBreakdownWindow::another_type_then_supprimer()
{
    Workspace w;
    w.configure();
    Editor e(w);
    const int extra = e.added(0, 1, QStringLiteral("Chirurgie B"));
    QVERIFY(extra > 0);
    e.pick_row(e.row_of(extra));
    QCOMPARE(e.selection(), QStringLiteral("%1|Chirurgie|Chirurgie B").arg(extra));

    // Another type empties the label box: "Supprimer" then does nothing.
    Editor::choose(e.type, 3);
    QCOMPARE(e.libel->text(), QString());
    // The number still points to the sub-section picked before; only the list and the box have
    // changed.
    QCOMPARE(e.numssi->text(), QString::number(extra));
    // An Ok is ready on purpose: if the question were asked, the deletion would go through and the
    // count would fall from 18 to 17.
    w.ui.script({Answer::Ok});
    e.press("BtnSuppr");
    QVERIFY(w.ui.shown().isEmpty());
    QCOMPARE(w.count(QStringLiteral("SSI")), 18);

    // Selected again by a double click; the confirmation answered Cancel deletes nothing and
    // leaves the selection as it was.
    w.ui.clear();
    const QRect cell = e.grid->visualRect(e.grid->model()->index(e.row_of(extra), 1));
    QTest::mouseDClick(e.grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(e.selection(), QStringLiteral("%1|Chirurgie|Chirurgie B").arg(extra));
    w.ui.script({Answer::Cancel});
    e.press("BtnSuppr");
    QCOMPARE(w.ui.texts(), QStringList{question(QStringLiteral("Chirurgie B"))});
    // One row in SSI and one in charge, 2 in all: Cancel left both.
    QCOMPARE(w.count(QStringLiteral("SSI WHERE numSSI = ?"), {extra})
                 + w.count(QStringLiteral("charge WHERE numSSI = ?"), {extra}),
             2);
    QCOMPARE(e.selection(), QStringLiteral("%1|Chirurgie|Chirurgie B").arg(extra));
    QCOMPARE(e.grid->model()->rowCount(), 5);

    w.ui.clear();
    w.ui.script({Answer::Ok});
    // Pressed without picking the row again, which works only because Cancel left the selection
    // and the label in place.
    e.press("BtnSuppr");
    QCOMPARE(w.count(QStringLiteral("SSI WHERE numSSI = ?"), {extra})
                 + w.count(QStringLiteral("charge WHERE numSSI = ?"), {extra}),
             0);
    QCOMPARE(e.selection(), QStringLiteral("%1|Médecine|Médecine").arg(first_of(w, 1, 1)));
}

void TstBreakdownWindow::rename_keeps_the_data_attached()
{
    Workspace w;
    w.configure();
    Editor e(w);
    // Section 4, type 3. The add also creates the charge row that the UPDATE below fills in; the
    // other tables need an INSERT.
    const int extra = e.added(3, 2, QStringLiteral("Bloc B"));
    QVERIFY(extra > 0);
    // In the order of the placeholders finess, annee and sub-section number. The statements below
    // begin with these three, and some append one more value.
    const QVariantList key{w.state.finess_courant, w.state.annee_courante, extra};
    w.db().exec(QStringLiteral("UPDATE charge SET groupe2 = 1500, nbuo = 12 WHERE finess = ? AND annee = ? AND numSSI = ?"),
                key);
    w.db().exec(QStringLiteral("INSERT INTO effmed (finess, annee, numSSI, ph, internes, assist, nbvac, HospitaloU) "
                               "VALUES (?, ?, ?, 2, 0, 0, 0, 0)"),
                key);
    // Categories 2, 3 and 4 make the three rows counted after the rename.
    for (int cat = 2; cat <= 4; ++cat)
        w.db().exec(QStringLiteral("INSERT INTO effnonmed (finess, annee, numSSI, numcatpers, adm, sgn, reed, medt, ouvr, "
                                   "ces) VALUES (?, ?, ?, ?, 1, 0, 0, 0, 0, 0)"),
                    key + QVariantList{cat});
    // The renamed sub-section is nssi1 and the first one of section 1 is nssi2. The 7 differs from
    // the 12 stored in charge, so the two nbuo values can't be taken for each other.
    w.db().exec(QStringLiteral("INSERT INTO ssi_repuo (finess, annee, nssi1, nssi2, nbuo) VALUES (?, ?, ?, ?, 7)"),
                key + QVariantList{first_of(w, 1, 1)});

    e.pick_row(e.row_of(extra));
    e.type_label(QStringLiteral("Bloc B' de nuit"));
    e.press("BtnModif");
    QVERIFY(w.ui.shown().isEmpty());
    // Number, section and type are all tested with the new label, so a rename that moved the row
    // or renumbered it would give 0.
    QCOMPARE(w.count(QStringLiteral("SSI WHERE numSSI = ? AND numSI = 4 AND typeSSI = 3 AND libelle = ?"),
                     {extra, QStringLiteral("Bloc B' de nuit")}),
             1);
    QCOMPARE(w.count(QStringLiteral("charge WHERE numSSI = ? AND numSI = 4 AND groupe2 = 1500 AND nbuo = 12"), {extra}), 1);
    QCOMPARE(w.count(QStringLiteral("effmed WHERE numSSI = ? AND ph = 2"), {extra}), 1);
    QCOMPARE(w.count(QStringLiteral("effnonmed WHERE numSSI = ?"), {extra}), 3);
    QCOMPARE(w.count(QStringLiteral("ssi_repuo WHERE nssi1 = ? AND nbuo = 7"), {extra}), 1);
    // The rename doesn't move the row: it is still the second one of its type.
    QCOMPARE(e.row_of(extra), 3);
    QCOMPARE(e.rows(1).at(3), QStringLiteral("Bloc B' de nuit"));
    QCOMPARE(e.selection(), QStringLiteral("%1|Laboratoires|Laboratoires").arg(first_of(w, 4, 1)));
}

// Typing on past the limit adds nothing to the label box; what it holds is added whole.
void TstBreakdownWindow::label_box_takes_at_most_255_characters()
{
    Workspace w;
    w.configure();
    Editor e(w);
    // 300 keys for a limit of 255, so the last 45 must be dropped.
    e.type_label(QString(300, QLatin1Char('b')));
    QCOMPARE(e.libel->text(), QString(255, QLatin1Char('b')));
    // added() looks for the full 255 characters, so a label cut when stored would give 0.
    QVERIFY(e.added(3, 2, QString(255, QLatin1Char('b'))) > 0);
    QVERIFY2(w.ui.shown().isEmpty(), qPrintable(w.ui.texts().join(QLatin1Char('|'))));
}

void TstBreakdownWindow::labels_kept_as_typed_data()
{
    // Each label has something that could be changed on the way: an apostrophe in SQL, markup
    // characters in the page, or a dash like the one used between the parts of a title.
    QTest::addColumn<QString>("label");
    QTest::newRow("apostrophe") << QStringLiteral("Unite d'accueil");
    QTest::newRow("ampersand") << QStringLiteral("Soins & consultations");
    QTest::newRow("less than") << QStringLiteral("Salle < 5 lits");
    QTest::newRow("tag") << QStringLiteral("Bloc <b>A</b>");
    QTest::newRow("dash separator") << QStringLiteral("Bloc - ambulatoire");
    // Three spaces count as a filled label and are kept, unlike the empty box that empty_label
    // sees refused.
    QTest::newRow("spaces only") << QStringLiteral("   ");
}

void TstBreakdownWindow::labels_kept_as_typed()
{
    QFETCH(QString, label);
    Workspace w;
    w.configure();
    Editor e(w);
    const int numSSI = e.added(3, 2, label);
    QVERIFY2(w.ui.shown().isEmpty(), qPrintable(w.ui.texts().join(QLatin1Char('|'))));
    QVERIFY(numSSI > 0);
    const int row = e.row_of(numSSI);
    // value() gives an empty string for a row of -1, so a missing row fails the comparison instead
    // of stopping the run.
    QCOMPARE(e.rows(1).value(row), label);

    // Found by the duplicate check.
    e.add(3, 2, label);
    QCOMPARE(w.ui.texts(), QStringList{k_duplicate});
    // Four configured rows and one added; the second add left nothing.
    QCOMPARE(e.grid->model()->rowCount(), 5);
    w.ui.clear();

    // Written into the page as typed, shown rather than read as markup.
    e.press("Command1");
    QFile page(w.path(QStringLiteral("750000001.2024.decoupage.htm")));
    QVERIFY(page.open(QIODevice::ReadOnly));
    // The page is stored as Windows-1252 and has to be decoded before it is searched. The line
    // ends on both sides make the match cover a whole cell, so a label with something added or cut
    // isn't accepted.
    QVERIFY(decode_windows1252(page.readAll())
                .contains(QStringLiteral("\r\n<td>") + html_escape(label) + QStringLiteral("</td>\r\n")));

    // Selected and deleted like any other.
    e.pick_row(row);
    QCOMPARE(e.libel->text(), label);
    w.ui.script({Answer::Ok});
    e.press("BtnSuppr");
    QCOMPARE(w.ui.texts(), QStringList{question(label)});
    QCOMPARE(w.count(QStringLiteral("SSI WHERE numSSI = ?"), {numSSI})
                 + w.count(QStringLiteral("charge WHERE numSSI = ?"), {numSSI}),
             0);
}

void TstBreakdownWindow::add_under_every_section_and_type()
{
    Workspace w;
    w.configure();
    Editor e(w);
    const QString label = QStringLiteral("Unite ajoutee");
    int adds = 0;
    for (int s = 0; s < e.si->count(); ++s) {
        Editor::choose(e.si, s);
        // The count is read again for each section because the type list changes with it.
        for (int t = 0; t < e.type->count(); ++t) {
            Editor::choose(e.type, t);
            // Noted before the add, so the stored row is compared with what the user saw when
            // pressing the button.
            const QString shown = e.si->currentText() + QLatin1Char('/') + e.type->currentText();
            // The same label is used throughout and is accepted each time: the duplicate check
            // looks only within one section and type.
            e.type_label(label);
            e.press("BtnAjout");
            QVERIFY2(w.ui.shown().isEmpty(), qPrintable(shown));
            ++adds;
            // The row lands under the section and type the lists showed, with its charge row.
            const QString stored = w.scalar(
                                        QStringLiteral(
                                            "SELECT SI.libelle || ' - ' || SI.liblong || '/' || typeSSI.libelle FROM SSI "
                                            "JOIN SI ON SI.numSI = SSI.numSI "
                                            "JOIN typeSSI ON typeSSI.numSI = SSI.numSI AND typeSSI.typeSSI = SSI.typeSSI "
                                            "JOIN charge ON charge.numSSI = SSI.numSSI AND charge.numSI = SSI.numSI "
                                            "WHERE SSI.numSSI = (SELECT max(numSSI) FROM SSI) AND SSI.libelle = ?"),
                                        {label})
                                       .toString();
            // The query takes the highest number, which is the row just added. Its joins are inner
            // ones, so a missing charge row gives no result, hence an empty text that can't match.
            QCOMPARE(stored, shown);
            QVERIFY(e.rows(1).contains(label));
        }
    }
    // Makes sure the loops did run through every type; with empty lists the checks inside them
    // would pass without testing anything.
    QCOMPARE(adds, 17);
    // 17 configured and 17 added. The charge table has the same total, so each sub-section has its
    // row there.
    QCOMPARE(w.count(QStringLiteral("SSI")), 34);
    QCOMPARE(w.count(QStringLiteral("charge")), 34);
}

void TstBreakdownWindow::title_shown_as_plain_text()
{
    Workspace w;
    w.configure(QStringLiteral("750000001"), 2024, QStringLiteral("CH <b>Nord</b> & Sud"));
    Editor e(w);
    auto* title = e.child<QLabel>("lblTitre");
    QCOMPARE(title->text(), QStringLiteral("750000001 : CH <b>Nord</b> & Sud - Année : 2024"));
    // A name that looks like markup is shown as typed, not rendered.
    QCOMPARE(title->textFormat(), Qt::PlainText);
}

void TstBreakdownWindow::section_without_subsections_selects_nothing()
{
    Workspace w;
    w.configure();
    // Section 3 has a single sub-section, so 16 of the 17 remain. Its type is kept, which is why
    // the type list still shows "Structure".
    w.db().exec(QStringLiteral("DELETE FROM SSI WHERE numSI = 3"));
    Editor e(w);
    // Leaves a number selected in section 1, so the check after the change of section shows that
    // it was dropped.
    e.pick_row(1);
    Editor::choose(e.si, 2);
    QCOMPARE(e.grid->model()->rowCount(), 0);
    QCOMPARE(e.selection(), QStringLiteral("|Structure|"));

    // The sub-section selected in the other section is not the one these buttons act on.
    for (const char* button : {"BtnModif", "BtnSuppr"}) {
        // A label is typed and an Ok is ready, so neither the empty label nor a missing answer can
        // be what stops the button; only the lack of a selected sub-section can.
        e.type_label(QStringLiteral("Autre"));
        w.ui.script({Answer::Ok});
        e.press(button);
        QVERIFY2(w.ui.shown().isEmpty(), button);
        QCOMPARE(e.libel->text(), QString());
    }
    QCOMPARE(w.count(QStringLiteral("SSI")), 16);
    QCOMPARE(w.count(QStringLiteral("SSI WHERE libelle = ?"), {QStringLiteral("Autre")}), 0);

    // Adding fills the empty section again.
    const int numSSI = e.added(2, 0, QStringLiteral("Structure"));
    QVERIFY(numSSI > 0);
    QCOMPARE(e.selection(), QStringLiteral("%1|Structure|").arg(numSSI));
}

void TstBreakdownWindow::without_types()
{
    Workspace w;
    w.configure();
    // Only the types are removed, yet the section list comes up empty as well, and the window has
    // to open without any message.
    w.db().exec(QStringLiteral("DELETE FROM typeSSI"));
    Editor e(w);
    QCOMPARE(e.si->count(), 0);
    QCOMPARE(e.type->count(), 0);
    QCOMPARE(e.grid->model()->rowCount(), 0);
    QCOMPARE(e.numssi->text(), QString());
    // These three need a section and a type. "Quitter" stays enabled, or the window would offer no
    // button to leave by.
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
    // Set before trigger(), which doesn't return while the modal window is open. The timer fires
    // in that window's own event loop, notes its name and closes it; without it the test would
    // hang.
    QTimer::singleShot(0, [&opened] {
        // With no modal window open, the name stays empty and the comparison below fails, where a
        // null pointer would crash the run.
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
