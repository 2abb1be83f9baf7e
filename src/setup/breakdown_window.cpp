/*
 * Shows the sub-sections of one section of the working year in a grid and lets the user add,
 * rename or delete them. Choosing a section refills the types, then the grid; the grid's current
 * row sets m_selected, the type list and the label box, from which the buttons call the breakdown
 * functions. Those check, write and report, and after_change brings the window in line with their
 * outcome. Much of this runs through widget signals, so the order of calls and the places where
 * signals are blocked matter.
 */
#include "setup/breakdown_window.h"

#include "core/db_action.h"
#include "core/text_rules.h"
#include "core/user_interface.h"
#include "core/working_state.h"
#include "setup/combo_search.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace tolka {

namespace {

// Must follow the header labels and the order of items in afficher_ssi.
enum GridColumn { ColNumSSI = 0, ColLibelle = 1, ColType = 2 };

template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& tip = QString())
{
    auto* b = named(new QPushButton(text, parent), name);
    // In a QDialog a push button is auto-default unless told otherwise, and Enter in the label box
    // would click one.
    b->setAutoDefault(false);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

// Fills a list and its hidden twin of numbers, leaving nothing selected and no handler run.
void fill_list(QComboBox* list, QList<int>& numbers, const QList<BreakdownChoice>& choices)
{
    // clear() and the first addItem() change the current index; unblocked, the handlers would run
    // with numbers still incomplete.
    const QSignalBlocker blocker(list);
    list->clear();
    numbers.clear();
    for (const BreakdownChoice& c : choices) {
        list->addItem(c.libelle);
        numbers << c.number;
    }
    // The first addItem() has selected entry 0. Back at -1, a later setCurrentIndex(0) is a real
    // change and runs the handler.
    list->setCurrentIndex(-1);
}

} // namespace

BreakdownWindow::BreakdownWindow(WorkingState& state, UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_state(state), m_ui(ui)
{
    setObjectName(QStringLiteral("frmconfigchamp"));
    setWindowTitle(QStringLiteral("Configuration du découpage"));
    setModal(true);

    m_titre = named(new QLabel(this), "lblTitre");
    // The establishment's name is shown as typed, even when it looks like markup.
    m_titre->setTextFormat(Qt::PlainText);
    m_si = named(new QComboBox(this), "CmbSI");
    m_type = named(new QComboBox(this), "CmbTypeSSI");
    m_data = named(new QStandardItemModel(0, 3, this), "dataSSI");
    m_data->setHorizontalHeaderLabels(
        {QStringLiteral("numSSI"), QStringLiteral("Libellé de SSI"), QStringLiteral("Type de SI")});
    m_grid = named(new QTableView(this), "DBGridSSI");
    m_grid->setModel(m_data);
    m_grid->setColumnHidden(ColNumSSI, true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The label and the type label share the width.
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->verticalHeader()->hide();
    // Tab leaves the grid; the arrow keys move inside it.
    m_grid->setTabKeyNavigation(false);
    m_numssi = named(new QLabel(this), "numSSI");
    m_numssi->hide();
    m_libel = named(new QLineEdit(this), "txtlibel");
    m_libel->setMaxLength(static_cast<int>(k_label_max_characters));

    auto* ajout = button(this, "BtnAjout", QStringLiteral("Ajouter"));
    auto* modif = button(this, "BtnModif", QStringLiteral("Modifier"), QStringLiteral("On ne peut que modifier le libellé"));
    auto* suppr = button(this, "BtnSuppr", QStringLiteral("Supprimer"),
                         QStringLiteral("On ne peut pas supprimer en deça du découpage minimum."));
    auto* voir = button(this, "Command1", QStringLiteral("Visualiser"));
    auto* quit = button(this, "quitter", QStringLiteral("Quitter"));
    // The buttons that load disables when no section has a type; viewing and quitting stay
    // possible.
    m_edit_buttons = {ajout, modif, suppr};

    auto* form = new QGridLayout;
    form->addWidget(named(new QLabel(QStringLiteral("Section d'Imputation"), this), "Label1"), 0, 0);
    form->addWidget(m_si, 0, 1);
    form->addWidget(named(new QLabel(QStringLiteral("Type de Sous-Section d'imputation"), this), "Label2"), 1, 0);
    form->addWidget(m_type, 1, 1);
    form->addWidget(named(new QLabel(QStringLiteral("Libellé"), this), "Label6"), 2, 0);
    form->addWidget(m_libel, 2, 1);
    form->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ajout, modif, suppr, voir})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(quit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_titre);
    layout->addLayout(form);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_numssi);
    layout->addLayout(buttons);
    resize(640, 480);

    connect(m_si, &QComboBox::currentIndexChanged, this, &BreakdownWindow::section_chosen);
    connect(m_type, &QComboBox::currentIndexChanged, this, &BreakdownWindow::type_chosen);
    // activated also comes when the type already shown is picked again, which currentIndexChanged
    // does not report.
    connect(m_type, &QComboBox::activated, this, &BreakdownWindow::type_chosen);
    // setModel creates the selection model, so this connection has to come after it.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { row_selected(current.row()); });
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { row_selected(index.row()); });
    // A click on the row already current (the one just added) selects it again, label included.
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& index) { row_selected(index.row()); });
    connect(ajout, &QPushButton::clicked, this, &BreakdownWindow::add_clicked);
    connect(modif, &QPushButton::clicked, this, &BreakdownWindow::rename_clicked);
    connect(suppr, &QPushButton::clicked, this, &BreakdownWindow::delete_clicked);
    connect(voir, &QPushButton::clicked, this, &BreakdownWindow::view_clicked);
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);

    // Comes after the connections, as the types and the grid are filled by the handler of m_si.
    load();
}

void BreakdownWindow::load()
{
    m_titre->setText(m_state.title_line());
    remplir_si();
    // Without any type there is nothing to add to, rename or delete.
    for (QPushButton* b : m_edit_buttons)
        b->setEnabled(!m_list_si.isEmpty());
    // Filling the grid may have put the first row's label in the box; that row stays selected,
    // only the text goes.
    m_libel->clear();
}

void BreakdownWindow::remplir_si()
{
    QList<BreakdownChoice> sections;
    run_db_action(m_ui, [&] { sections = breakdown_sections(m_state.base); });
    fill_list(m_si, m_list_si, sections);
    // Going from -1 to 0 runs section_chosen, which fills the types and the grid. Without sections
    // no signal comes, so the grid is emptied directly.
    if (!m_list_si.isEmpty())
        m_si->setCurrentIndex(0);
    else
        afficher_ssi();
}

void BreakdownWindow::remplir_typessi()
{
    QList<BreakdownChoice> types;
    if (const std::optional<int> section = current_section())
        run_db_action(m_ui, [&] { types = breakdown_types(m_state.base, *section); });
    fill_list(m_type, m_list_type, types);
    if (!m_list_type.isEmpty())
        m_type->setCurrentIndex(0);
}

std::optional<int> BreakdownWindow::current_section() const
{
    // This is -1 when nothing is chosen; otherwise the position in the combo box is the position
    // in m_list_si.
    const int i = m_si->currentIndex();
    if (i < 0 || i >= m_list_si.size())
        return std::nullopt;
    return m_list_si.at(i);
}

void BreakdownWindow::section_chosen()
{
    // The types must be there before afficher_ssi, whose row_selected looks up the row's type in
    // m_type.
    remplir_typessi();
    m_libel->clear();
    afficher_ssi();
}

void BreakdownWindow::type_chosen()
{
    m_libel->clear();
}

void BreakdownWindow::afficher_ssi(std::optional<int> numSSI)
{
    QList<SubsectionRow> rows;
    if (const std::optional<int> section = current_section())
        run_db_action(
            m_ui, [&] { rows = year_subsections(m_state.base, m_state.finess_courant, m_state.annee_courante, *section); });
    {
        // Removing rows moves the current index, and row_selected would run on a half-filled
        // model.
        const QSignalBlocker blocker(m_grid->selectionModel());
        // Unlike clear(), this keeps the column headers.
        m_data->setRowCount(0);
        for (const SubsectionRow& r : rows) {
            QList<QStandardItem*> items{new QStandardItem(QString::number(r.numSSI)), new QStandardItem(r.libelle),
                                        new QStandardItem(r.type_libelle)};
            for (QStandardItem* item : items)
                item->setEditable(false);
            m_data->appendRow(items);
        }
    }
    // The first row by default, also when numSSI is not found. With rows 4, 7, 9 and numSSI 7,
    // current becomes 1.
    int current = rows.isEmpty() ? -1 : 0;
    for (int i = 0; numSSI && i < rows.size(); ++i)
        if (rows.at(i).numSSI == *numSSI)
            current = i;
    if (current >= 0) {
        const QSignalBlocker blocker(m_grid->selectionModel());
        m_grid->setCurrentIndex(m_data->index(current, ColLibelle));
    }
    // The view heard nothing of the blocked selection change, so it is repainted by hand.
    m_grid->viewport()->update();
    // Stands in for the blocked signal; -1 clears the selection.
    row_selected(current);
}

void BreakdownWindow::row_selected(int row)
{
    if (row < 0 || row >= m_data->rowCount()) {
        m_selected.reset();
        m_numssi->clear();
        return;
    }
    m_selected = m_data->item(row, ColNumSSI)->text().toInt();
    m_numssi->setText(m_data->item(row, ColNumSSI)->text());
    // Before the label: if the search changes the type, type_chosen empties the label box.
    combo_search(m_type, m_data->item(row, ColType)->text(), m_ui);
    m_libel->setText(m_data->item(row, ColLibelle)->text());
}

void BreakdownWindow::after_change(EditOutcome outcome)
{
    switch (outcome) {
    case EditOutcome::EmptyLabel: m_libel->setFocus(); break;
    case EditOutcome::Done:
    case EditOutcome::NotFound:
        // afficher_ssi then selects the first row and shows its label; the clearing counts when
        // the grid ends up empty.
        m_libel->clear();
        afficher_ssi();
        break;
    // Other outcomes leave the typed label and the selected row as they are, for another try.
    default: break;
    }
}

void BreakdownWindow::add_clicked()
{
    const std::optional<int> section = current_section();
    const int t = m_type->currentIndex();
    if (!section || t < 0 || t >= m_list_type.size())
        return;
    int added = -1;
    const EditOutcome outcome = add_subsection(m_state, m_ui, *section, m_list_type.at(t), m_libel->text(), &added);
    if (outcome != EditOutcome::Done) {
        after_change(outcome);
        return;
    }
    // The new sub-section is the selected one, so the type chosen stays chosen; the label box
    // is emptied for the next one.
    afficher_ssi(added);
    // Has to follow afficher_ssi, whose row_selected has just written the added label here.
    m_libel->clear();
    m_libel->setFocus();
}

void BreakdownWindow::rename_clicked()
{
    // Without a selected row -1 is searched for, which gives NotFound and reloads the grid, unless
    // the label is refused first.
    after_change(rename_subsection(m_state, m_ui, m_selected.value_or(-1), m_libel->text()));
}

void BreakdownWindow::delete_clicked()
{
    // The text only tells whether the box is empty, in which case nothing is deleted; m_selected
    // decides which sub-section goes.
    after_change(delete_subsection(m_state, m_ui, m_selected.value_or(-1), m_libel->text()));
}

void BreakdownWindow::view_clicked()
{
    write_breakdown_page(m_state, m_ui, true);
}

} // namespace tolka
