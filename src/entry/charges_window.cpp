/*
 * Runs the charges dialog: a section tab and a list entry select one charge row, which is loaded,
 * computed, shown, edited and saved. Changing the tab refills the list, and both paths end in
 * subsection_selected, which sets m_record, m_stored and m_loaded or, without a row to edit, calls
 * without_record. A move away first passes leave_record; m_tab_index and m_entry_index remember
 * the last accepted selection, so that a refused move can be undone. The functions that load data
 * let database errors through, and their callers wrap them in run_db_action.
 */
#include "entry/charges_window.h"

#include "core/db_action.h"
#include "core/user_interface.h"
#include "core/working_state.h"
#include "entry/distribution_window.h"
#include "entry/entry_widgets.h"
#include "entry/group1_window.h"
#include "entry/staff_counts_window.h"
#include "entry/unsaved_edits.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

namespace tolka {

namespace {

// A computed box: shown, never typed into, skipped by Enter.
template <typename Box>
Box* computed(Box* box)
{
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// Works on a copy of the box's own palette, so the other colours stay as they are.
void set_red(QLineEdit* box)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Text, Qt::red);
    box->setPalette(p);
}

} // namespace

// The order matters: the boxes exist before m_bindings points to them, the bindings before load
// shows a record through them, and the selection signals are connected only after that first load.
ChargesWindow::ChargesWindow(WorkingState& state, UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_state(state), m_ui(ui)
{
    setObjectName(QStringLiteral("frmZudovevmain"));
    setWindowTitle(QStringLiteral("Saisie des postes de dépenses"));
    setModal(true);

    m_titre = named_label("lblTitre", QString(), this);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabStrip1"));
    // Reached with Tab; its arrow keys then change section.
    m_tabs->setFocusPolicy(Qt::TabFocus);
    m_lblsi = named_label("LblSI", QString(), this);
    m_frame = new QGroupBox(this);
    m_frame->setObjectName(QStringLiteral("Frame1"));

    QWidget* f = m_frame;
    m_choix = new QComboBox(f);
    m_choix->setObjectName(QStringLiteral("cmbChoix"));
    m_groupe1 = new AmountField(QStringLiteral("TxtGroupe1"), QStringLiteral("Groupe 1"), f);
    m_groupe2 = new AmountField(QStringLiteral("TxtGroupe2"), QStringLiteral("groupe 2"), f);
    m_groupe3 = new AmountField(QStringLiteral("TxtGroupe3"), QStringLiteral("Groupe 3"), f);
    m_groupe4 = new AmountField(QStringLiteral("TxtGroupe4"), QStringLiteral("Groupe 4"), f);
    m_credexc = new AmountField(QStringLiteral("TxtCredexc"), QStringLiteral("Crédits Exc."), f);
    m_sstotal = computed(new AmountField(QStringLiteral("TxtSstotal"), display_only_name(), f));
    // Never checked; shown right-aligned in the amount format like its neighbours.
    m_recsub = computed(new AmountField(QStringLiteral("txtrecsub"), QString(), f));
    m_repr111 = new AmountField(QStringLiteral("Txtrepr111"), QStringLiteral("Reprise sur Compte 111"), f);
    m_recsub_aut = new AmountField(QStringLiteral("txtrecsub_aut"), QStringLiteral("Autre Gr.III et IV"), f);
    m_recsub_smur = new AmountField(QStringLiteral("Txtrecsub_smur"), QStringLiteral("Recettes Subs. SMUR"), f);
    m_total = computed(new AmountField(QStringLiteral("TxtTotal"), display_only_name(), f));
    m_natuo = new QComboBox(f);
    m_natuo->setObjectName(QStringLiteral("CmbnatUO"));
    m_nbuo = new AmountField(QStringLiteral("TxtNbUO"), QStringLiteral("Nombre d'UO"), f);
    m_coutnet = computed(new AmountField(QStringLiteral("TxtCoutNet"), display_only_name(), f));
    // The same four deductions that calcul_totaux turns into zero or negative numbers.
    for (QLineEdit* red : {static_cast<QLineEdit*>(m_credexc), static_cast<QLineEdit*>(m_repr111),
                           static_cast<QLineEdit*>(m_recsub_aut), static_cast<QLineEdit*>(m_recsub_smur)})
        set_red(red);
    auto* groupe1_button = entry_button("Command2", QStringLiteral("Saisie Charge Groupe 1"), f);
    m_repuo = entry_button("BtnRepuo", QStringLiteral("Répartition des UO par activités"), f);
    // Its room is kept while it is hidden: the window does not widen for sections 4 and 6.
    QSizePolicy keep = m_repuo->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_repuo->setSizePolicy(keep);

    using F = ChargeFields;
    // Computed boxes are bound as well, so one call shows a whole record. The nature of the work
    // unit is a list, not a line edit, so read_fields and show_fields treat it apart.
    m_bindings = {{&F::groupe1, m_groupe1},          {&F::groupe2, m_groupe2}, {&F::groupe3, m_groupe3},
                  {&F::groupe4, m_groupe4},          {&F::credexc, m_credexc}, {&F::sstotal, m_sstotal},
                  {&F::recsubs, m_recsub},           {&F::repr111, m_repr111}, {&F::recsubs_aut, m_recsub_aut},
                  {&F::recsubs_smur, m_recsub_smur}, {&F::total, m_total},     {&F::nbuo, m_nbuo},
                  {&F::coutnet, m_coutnet}};

    // Two columns, so that the window fits a small screen: the direct charges on the left,
    // the receipts, the total and the work units on the right.
    auto* grid = new QGridLayout;
    int row = 0;
    int column = 0;
    // Puts a caption and its field side by side, then moves down one row. `row` and `column` are
    // captured by reference: setting them between calls starts another block.
    const auto add = [&](const QString& caption, QWidget* field) {
        grid->addWidget(new QLabel(caption, f), row, column);
        grid->addWidget(field, row, column + 1);
        ++row;
    };
    add(QStringLiteral("Groupe 1"), m_groupe1);
    add(QStringLiteral("Groupe 2"), m_groupe2);
    add(QStringLiteral("Groupe 3"), m_groupe3);
    add(QStringLiteral("Groupe 4"), m_groupe4);
    add(QStringLiteral("Crédits Exception."), m_credexc);
    add(QStringLiteral("Sous-Total : Charges directes"), m_sstotal);
    row = 0;
    column = 2;
    add(QStringLiteral("Recettes subsidiaires"), m_recsub);
    add(QStringLiteral("Reprise sur compte 111"), m_repr111);
    add(QStringLiteral("Autre  Gr.III et IV "), m_recsub_aut);
    add(QStringLiteral("Gr.II de SMUR"), m_recsub_smur);
    add(QStringLiteral("Total des charges Nettes"), m_total);
    // The left block fills rows 0 to 5, so starting at 7 leaves row 6 as a gap, given half a line
    // of height below.
    row = 7;
    column = 0;
    add(QStringLiteral("Nature de l'UO"), m_natuo);
    add(QStringLiteral("Nombre d'UO"), m_nbuo);
    add(QStringLiteral("Coût net de l'UO"), m_coutnet);
    grid->setRowMinimumHeight(6, fontMetrics().height() / 2);
    grid->setColumnMinimumWidth(2, grid->columnMinimumWidth(2) + fontMetrics().averageCharWidth() * 2);
    auto* frame_layout = new QVBoxLayout(m_frame);
    frame_layout->addWidget(m_choix);
    frame_layout->addLayout(grid);
    auto* frame_buttons = new QHBoxLayout;
    frame_buttons->addWidget(groupe1_button);
    frame_buttons->addWidget(m_repuo);
    frame_layout->addLayout(frame_buttons);

    auto* eff = entry_button("btnEff", QStringLiteral("Saisie Effectif >>>"), this);
    auto* ok = entry_button("Command1", QStringLiteral("OK"), this);
    auto* quit = entry_button("btnquit", QStringLiteral("Quitter"), this);
    QHBoxLayout* buttons = button_row({ok, quit});
    buttons->insertWidget(0, eff);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_titre);
    layout->addWidget(m_tabs);
    layout->addWidget(m_lblsi);
    layout->addWidget(m_frame);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, [this] { ok_clicked(); });
    connect(quit, &QPushButton::clicked, this, &ChargesWindow::reject);
    connect(groupe1_button, &QPushButton::clicked, this, &ChargesWindow::open_group1_clicked);
    connect(m_repuo, &QPushButton::clicked, this, &ChargesWindow::open_distribution_clicked);
    connect(eff, &QPushButton::clicked, this, &ChargesWindow::open_staff_clicked);
    // The next and the previous section from anywhere in the window, as a click on its tab.
    const auto step_sections = [this](std::initializer_list<QKeySequence> keys, int step) {
        for (const QKeySequence& key : keys) {
            auto* shortcut = new QShortcut(key, this);
            connect(shortcut, &QShortcut::activated, this, [this, step] { step_section(step); });
        }
    };
    step_sections({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, 1);
    // Qt can report Tab pressed with Shift as Key_Backtab, so both forms are registered.
    step_sections({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                   QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
                  -1);

    load();
    // A disabled widget does not take the focus: when the first load ended without a record, it
    // stays on the tabs, where without_record put it.
    m_choix->setFocus();
    // Connected after load, which runs the selection steps itself; from here on the handlers react
    // to each change of tab or entry.
    connect(m_tabs, &QTabBar::currentChanged, this, &ChargesWindow::tab_changed);
    connect(m_choix, &QComboBox::currentIndexChanged, this, &ChargesWindow::entry_changed);
    fit_title(this);
    new EntryKeys(this, m_state.separateur_decimal);
}

void ChargesWindow::load()
{
    m_titre->setText(m_state.title_line());
    // Filled before any record is shown, because show_fields looks the nature up among these
    // items.
    m_natuo->addItems(natures_uo());
    m_natuo->setCurrentIndex(0);
    // The three steps share one call, so a failure in one skips the rest and is reported once.
    run_db_action(m_ui, [&] {
        charge_onglets();
        const int n = selected_section();
        charge_combo_ssi(n);
        affiche_si(n);
    });
    m_repuo->setVisible(false);
}

// Keeps m_sections and the tabs parallel: tab i stands for m_sections[i], which selected_section
// relies on.
void ChargesWindow::charge_onglets()
{
    m_sections = load_sections(m_state.base);
    // Removing and adding tabs changes the current one; unblocked, each such signal would run
    // tab_changed on a half-filled bar.
    const QSignalBlocker block(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    for (const SectionTab& s : m_sections)
        m_tabs->addTab(s.libelle);
    m_tabs->setCurrentIndex(m_sections.isEmpty() ? -1 : 0);
    m_tab_index = m_tabs->currentIndex();
}

int ChargesWindow::selected_section() const
{
    const int index = m_tabs->currentIndex();
    return index < 0 || index >= m_sections.size() ? -1 : m_sections[index].numSI;
}

// Drops the current record without asking, so leave_record must have agreed before. Each item
// carries its numSSI as data, which show_subsection searches.
void ChargesWindow::charge_combo_ssi(int n)
{
    m_entries = load_subsection_entries(m_state.base, m_state.finess_courant, m_state.annee_courante, n);
    {
        // Blocked only while the list is refilled, since clearing it and adding the first item
        // move the selection. The new selection is then loaded by the direct call below, not by
        // the signal.
        const QSignalBlocker block(m_choix);
        m_choix->clear();
        for (const SubsectionEntry& e : m_entries)
            m_choix->addItem(e.text, e.numSSI);
        m_choix->setCurrentIndex(m_entries.isEmpty() ? -1 : 0);
    }
    m_entry_index = m_choix->currentIndex();
    subsection_selected();
}

// When the section has no row, the label keeps its previous text.
void ChargesWindow::affiche_si(int n)
{
    const QString title = section_title(m_state.base, n);
    if (!title.isEmpty())
        m_lblsi->setText(title);
}

// The bar has already moved when this runs. If the user stays on his edits, say in tab 0 after a
// click on tab 2, the bar goes back to 0 with its signals blocked, so that the return is not
// handled as another move.
void ChargesWindow::tab_changed(int index)
{
    if (index == m_tab_index)
        return;
    if (!leave_record()) {
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(m_tab_index);
        return;
    }
    m_tab_index = index;
    section_selected();
}

void ChargesWindow::step_section(int step)
{
    const int count = m_tabs->count();
    // Also keeps the remainder below from dividing by zero when there is no tab.
    if (count < 2)
        return;
    const int before = m_tabs->currentIndex();
    // Adding `count` keeps the remainder from going negative: with 5 tabs, one step back from 0
    // gives 4, and one step on from 4 gives 0. tab_changed runs within this call and may put the
    // old tab back, hence the comparison that follows.
    m_tabs->setCurrentIndex((before + step + count) % count);
    // On to the new section's sub-sections (the user who stayed on his edits stays in them).
    if (m_tabs->currentIndex() != before && m_frame->isEnabled())
        m_choix->setFocus(Qt::ShortcutFocusReason);
}

void ChargesWindow::section_selected()
{
    const int n = selected_section();
    run_db_action(m_ui, [&] {
        charge_combo_ssi(n);
        affiche_si(n);
    });
    // Outside the database call, so the button follows the tab even when loading failed.
    m_repuo->setVisible(n == 4 || n == 6);
}

// Same scheme as tab_changed, for the list: the old entry is put back silently when the user
// stays.
void ChargesWindow::entry_changed(int index)
{
    if (index == m_entry_index)
        return;
    if (!leave_record()) {
        const QSignalBlocker block(m_choix);
        m_choix->setCurrentIndex(m_entry_index);
        return;
    }
    m_entry_index = index;
    run_db_action(m_ui, [&] { subsection_selected(); });
}

// Loads the row of the current tab and entry. It may throw a database error, so it is called
// inside run_db_action.
void ChargesWindow::subsection_selected()
{
    const int n = selected_section();
    const int s = get_numSSI();
    if (smur_blocked(n, m_choix->currentText())) {
        m_ui.information(smur_message());
        without_record();
        return;
    }
    std::optional<ChargeFields> fields;
    if (s >= 0)
        fields = load_charge(m_state.base, ChargeKey{m_state.finess_courant, m_state.annee_courante, n, s});
    if (!fields) {
        // No sub-section in the section, or one without its charge row: nothing to enter.
        without_record();
        return;
    }
    m_frame->setEnabled(true);
    m_record = ChargeKey{m_state.finess_courant, m_state.annee_courante, n, s};
    // Copied before calcul_totaux, which may change signs: a stored 50 stays 50 here while the box
    // shows -50. confirm_charge compares this copy with the row read again.
    m_stored = *fields;
    WholeReader reader;
    // The result is not needed: on failure the computed texts stay as loaded, and the record is
    // shown all the same so that it can be corrected.
    calcul_totaux(*fields, reader);
    reader.report(m_ui);
    // Taken after the computation, so that a sign corrected on loading does not count as an edit
    // of the user.
    m_loaded = *fields;
    show_fields(*fields);
}

void ChargesWindow::without_record()
{
    // With no record, leave_record sees no edits and ok_clicked returns at once. That matters
    // because the OK button lies outside the disabled frame.
    m_record.reset();
    // Empty boxes, so that no other sub-section's amounts show under this title.
    m_loaded = ChargeFields{};
    m_loaded.uo = natures_uo().first();
    show_fields(m_loaded);
    m_frame->setEnabled(false);
    // The way on is another section: from its tabs, with the arrow keys.
    m_tabs->setFocus(Qt::OtherFocusReason);
}

int ChargesWindow::get_numSSI() const
{
    // Qualified, because the member of the same name hides the free function.
    return tolka::get_numSSI(m_entries, m_choix->currentIndex());
}

void ChargesWindow::show_subsection(int numSI, int numSSI)
{
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        if (m_sections.at(i).numSI == numSI)
            m_tabs->setCurrentIndex(static_cast<int>(i));
    // Searched after the tab has changed, since tab_changed refills the list with the entries of
    // the new section. A sub-section that is not found leaves the selection as it is.
    const int entry = m_choix->findData(numSSI);
    if (entry >= 0)
        m_choix->setCurrentIndex(entry);
    if (m_frame->isEnabled())
        m_choix->setFocus(Qt::OtherFocusReason);
}

QString ChargesWindow::subtitle() const
{
    return m_lblsi->text() + QStringLiteral(" - ") + m_choix->currentText();
}

// The computed boxes are read too, but same_entries ignores them.
ChargeFields ChargesWindow::read_fields() const
{
    ChargeFields fields = read_bound(m_bindings);
    fields.uo = m_natuo->currentText();
    return fields;
}

void ChargesWindow::show_fields(const ChargeFields& fields)
{
    show_bound(m_bindings, fields);
    // findText gives -1 for an unknown nature; the first one is then selected.
    m_natuo->setCurrentIndex(std::max(0, m_natuo->findText(fields.uo)));
}

// Returns true only when the row was written, which leave_record needs to know before it lets the
// user go.
bool ChargesWindow::ok_clicked()
{
    if (!m_record)
        return false;
    if (!check_in_order(m_ui, charge_check_order(), m_bindings))
        return false;
    ChargeFields fields = read_fields();
    // The key is m_record, not the current selection: when the save is made on leaving, the tab or
    // the list already points elsewhere.
    switch (confirm_charge(m_ui, m_state.base, *m_record, fields, m_stored)) {
    case Saving::Saved:
        show_fields(fields);
        // Both copies take the saved values: nothing counts as unsaved any more, and the next OK
        // expects to find this row.
        m_loaded = m_stored = fields;
        return true;
    case Saving::Reload:
        // The other program's values, as it left them.
        run_db_action(m_ui, [&] { subsection_selected(); });
        return false;
    // Refused or failed: the boxes show the corrected signs and any totals computed, while
    // m_loaded stays unchanged, so the edits still count as unsaved.
    default: show_fields(fields); return false;
    }
}

// Compares with m_loaded, the record as it was shown, and not with m_stored, whose signs may
// differ without any edit. Giving up the edits shows m_loaded again.
bool ChargesWindow::leave_record()
{
    return may_leave_record(
        m_ui, m_record && !read_fields().same_entries(m_loaded), [this] { return ok_clicked(); },
        [this] { show_fields(m_loaded); });
}

void ChargesWindow::open_group1_clicked()
{
    const int s = get_numSSI();
    if (s < 0)
        return;
    Group1Window dialog(m_state, m_ui, s, selected_section(), subtitle(), this);
    dialog.exec();
    if (!dialog.saved())
        return;
    // The saved total comes back into "Groupe 1"; the row already holds it.
    m_groupe1->set_value_text(dialog.total_text());
    // Both copies take the new total, so that it counts neither as an unsaved edit nor as another
    // program's change. If m_stored kept 1000 after the dialog saved 1200, the next OK would ask
    // whether to replace the value. Other edits in the window remain unsaved.
    if (m_record && m_record->numSSI == s)
        m_loaded.groupe1 = m_stored.groupe1 = dialog.total_text();
}

void ChargesWindow::open_distribution_clicked()
{
    const int s = get_numSSI();
    if (s < 0)
        return;
    // The title keeps the first four characters of the section label: "SI 4 - Bloc" gives "SI 4".
    // The number of units is passed as a function, so each call reads the box as it stands, saved
    // or not.
    DistributionWindow dialog(
        m_state, m_ui, s, m_lblsi->text().left(4) + QStringLiteral(" - ") + m_choix->currentText(),
        [this] { return m_nbuo->value_text(); }, this);
    dialog.exec();
}

void ChargesWindow::open_staff_clicked()
{
    const int s = get_numSSI();
    if (s < 0)
        return;
    // The staff rows are prepared before the window is built; if that fails, the error is reported
    // and the window does not open.
    if (!run_db_action(m_ui, [&] {
            ensure_staff_rows(m_state.base, SubsectionKey{m_state.finess_courant, m_state.annee_courante, s});
        }))
        return;
    StaffCountsWindow dialog(m_state, m_ui, s, selected_section(), subtitle(), this);
    dialog.exec();
}

// The Quitter button, the Escape key and the closing of the window all come through here, so none
// of them skips the question about unsaved edits.
void ChargesWindow::reject()
{
    if (leave_record())
        QDialog::reject();
}

} // namespace tolka
