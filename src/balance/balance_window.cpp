/*
 * Lets the user pick a balance file, review what its import would write, assign what is not
 * mapped, and start the import. The parsed balance stays in the window while refresh() plans it
 * against the database and refills the lists, the totals and the remarks. Each assignment stores a
 * rule or a UF mapping and then refreshes, so the lists always come from a plan and are not edited
 * in place. The import itself plans once more in its own transaction; the window closes only if
 * that succeeds.
 */
#include "balance/balance_window.h"

#include "balance/account_rules.h"
#include "balance/balance_review.h"
#include "balance/uf_map.h"
#include "core/db_action.h"
#include "core/user_interface.h"
#include "core/working_state.h"
#include "entry/charges.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tolka {

namespace {

// A read-only list where one whole row is selected at a time. Tab navigation is off so that the
// Tab key leaves the list for the next control instead of walking through its cells. The parent
// owns the table.
QTableWidget* grid(const char* name, QWidget* parent)
{
    auto* t = new QTableWidget(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setTabKeyNavigation(false);
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Shows a block: its first row as the header, every other cell as its page shows it.
void show_block(QTableWidget* t, const ShownBlock& block)
{
    // Removes the old items and headers first, as the new block may have fewer rows or other
    // contents.
    t->clear();
    const int columns = block.column_count();
    t->setColumnCount(columns);
    t->setRowCount(int(block.rows.size()) - block.header_rows);
    QStringList headers;
    if (block.header_rows > 0)
        for (const ShownCell& c : block.rows.first())
            headers << c.shown;
    t->setHorizontalHeaderLabels(headers);
    // Rows of the block are shifted up by the header: with one header row, block row 1 goes to
    // table row 0. The table takes ownership of each item.
    for (int r = block.header_rows; r < block.rows.size(); ++r) {
        const ShownRow& row = block.rows[r];
        for (int c = 0; c < row.size(); ++c) {
            auto* item = new QTableWidgetItem(row[c].shown);
            item->setTextAlignment(Qt::AlignVCenter
                                   | (row[c].alignment == Alignment::Left ? Qt::AlignLeft : Qt::AlignRight));
            if (row[c].bold) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            t->setItem(r - block.header_rows, c, item);
        }
    }
    // Sized to the new contents, then the last column stretched to the edge again: resizing a
    // stretched column leaves it at its contents' width.
    t->horizontalHeader()->setStretchLastSection(false);
    t->resizeColumnsToContents();
    t->horizontalHeader()->setStretchLastSection(true);
}

// The height of a list that shows `rows` rows under its header.
int rows_height(const QTableWidget* t, int rows)
{
    // Counts the horizontal scroll bar and both frame edges as well, so the promised rows remain
    // visible when the scroll bar appears.
    return t->horizontalHeader()->sizeHint().height() + rows * t->verticalHeader()->defaultSectionSize()
           + t->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, t) + 2 * t->frameWidth();
}

// The ampersand in a label's text works as a keyboard shortcut only through a buddy, the widget
// that then receives the focus.
QLabel* heading(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

BalanceWindow::BalanceWindow(WorkingState& state, UserInterface& ui, BalanceData balance, const QString& file,
                             QWidget* parent)
    : QDialog(parent), m_state(state), m_ui(ui), m_balance(std::move(balance))
{
    setObjectName(QStringLiteral("frmbalance"));
    setWindowTitle(QStringLiteral("Importer la balance"));
    setModal(true);

    // All the widgets must exist before refresh() is called further down, since it fills or
    // enables nearly every one of them.
    m_amounts = grid("grdMontants", this);
    m_unmapped = grid("grdNonAffectes", this);
    m_left_out = grid("grdHors", this);
    m_choice = new QComboBox(this);
    m_choice->setObjectName(QStringLiteral("cmbAffectation"));
    m_assign = new QPushButton(QStringLiteral("Affec&ter"), this);
    m_assign->setObjectName(QStringLiteral("btnAffecter"));
    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("lblTotaux"));
    m_remarks = new QLabel(this);
    m_remarks->setObjectName(QStringLiteral("lblRemarques"));
    m_remarks->setWordWrap(true);
    m_partial = new QCheckBox(QStringLiteral("Importer &sans les lignes non affectées"), this);
    m_partial->setObjectName(QStringLiteral("chkPartiel"));
    m_import = new QPushButton(QStringLiteral("&Importer"), this);
    m_import->setObjectName(QStringLiteral("btnImporter"));
    auto* cancel = new QPushButton(QStringLiteral("Annuler"), this);
    cancel->setObjectName(QStringLiteral("btnAnnuler"));
    // Enter never imports by accident: each button acts only when it has the focus.
    for (QPushButton* b : {m_assign, m_import, cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* title = new QLabel(m_state.title_line(), this);
    title->setObjectName(QStringLiteral("lblTitre"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Fichier : ") + file, this));
    layout->addWidget(heading(QStringLiteral("&Montants à écrire (en gras : ceux qui changent)"), m_amounts, this));
    layout->addWidget(m_amounts, 1);
    // What is not mapped, with its choice, beside what the rules leave out: side by side, both
    // lists have the height of the amounts'.
    auto* unmapped_side = new QVBoxLayout;
    unmapped_side->addWidget(heading(QStringLiteral("&Non affectés"), m_unmapped, this));
    unmapped_side->addWidget(m_unmapped, 1);
    auto* assign_row = new QHBoxLayout;
    assign_row->addWidget(heading(QStringLiteral("&Affecter à :"), m_choice, this));
    assign_row->addWidget(m_choice, 1);
    assign_row->addWidget(m_assign);
    unmapped_side->addLayout(assign_row);
    auto* left_out_side = new QVBoxLayout;
    left_out_side->addWidget(heading(QStringLiteral("&Hors retraitement"), m_left_out, this));
    left_out_side->addWidget(m_left_out, 1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(unmapped_side, 1);
    lists->addLayout(left_out_side, 1);
    layout->addLayout(lists, 1);
    layout->addWidget(m_totals);
    layout->addWidget(m_remarks);
    layout->addWidget(m_partial);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_import);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Only a new assignment or a failed import plans again. Selecting a row just refills the
    // choices, and ticking the box just re-evaluates the import button.
    connect(m_unmapped, &QTableWidget::itemSelectionChanged, this, [this] { unmapped_selected(); });
    connect(m_assign, &QPushButton::clicked, this, [this] { assign_clicked(); });
    connect(m_import, &QPushButton::clicked, this, [this] { import_clicked(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_partial, &QCheckBox::toggled, this, [this] { update_import(); });
    refresh();
    // Each list shows eight rows under its header (filled), four on a screen too small for that.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // The screen's height, less the window's title bar and frame.
    const int room = screen ? screen->availableGeometry().height() - 40 : 700;
    // Eight rows are tried first. If the window's size hint then exceeds the room, the second pass
    // lowers the minimum to four, which is kept whether it fits or not.
    for (int rows : {8, 4}) {
        for (QTableWidget* t : {m_amounts, m_unmapped, m_left_out})
            t->setMinimumHeight(rows_height(t, rows));
        if (sizeHint().height() <= room)
            break;
    }
    // The height follows the contents up to the room available, but not below what the layout
    // needs: with a hint of 900, a room of 728 and a minimum of 600 it is 728; with a minimum of
    // 760 it is 760.
    resize(900, std::max(std::min(sizeHint().height(), room), minimumSizeHint().height()));
}

void BalanceWindow::refresh()
{
    // If planning throws, m_plan keeps its previous value, so the lists still show the last plan,
    // and m_planned being false keeps the import button disabled.
    m_planned = run_db_action(m_ui, [&] {
        m_plan = plan_balance_import(m_state.base, m_state.finess_courant, m_state.annee_courante, m_balance);
    });
    show_block(m_amounts, review_amounts(m_plan));
    show_block(m_unmapped, review_unmapped(m_plan));
    show_block(m_left_out, review_left_out(m_plan));
    m_totals->setText(m_plan.totals_line());
    QStringList remarks = m_plan.remarks;
    // The refusal goes ahead of the remarks, as it is what prevents the import.
    if (!m_plan.refusal.isEmpty())
        remarks.prepend(m_plan.refusal);
    m_remarks->setText(remarks.join(QLatin1Char('\n')));
    m_remarks->setVisible(!remarks.isEmpty()); // no blank line taken from the lists
    if (m_unmapped->rowCount() > 0)
        m_unmapped->selectRow(0);
    // Called directly because an empty list gives no selection to react to, and the choice must
    // still be emptied and disabled. A second call after selectRow() does no harm, since the
    // choices are cleared first.
    unmapped_selected();
    update_import();
}

void BalanceWindow::update_import()
{
    // Ticking the box lifts only the obstacle of unmapped lines; a refusal or a failed plan still
    // blocks the import.
    m_import->setEnabled(m_planned && m_plan.refusal.isEmpty() && (!m_plan.has_unmapped() || m_partial->isChecked()));
}

void BalanceWindow::unmapped_selected()
{
    m_choice->clear();
    const int row = m_unmapped->currentRow();
    // A row can exist without items while show_block() is refilling the table; it then counts as
    // no selection.
    const bool any = row >= 0 && m_unmapped->item(row, 0);
    m_choice->setEnabled(any);
    m_assign->setEnabled(any);
    if (!any)
        return;
    // The choices depend on the kind of row: sub-sections for a UF, targets for an account. Each
    // choice carries its numSSI or target code as data, which assign_clicked() reads back, so the
    // visible text can change freely.
    if (row < m_plan.unmapped_ufs.size()) {
        // The sub-sections of the year whose charges can be entered.
        run_db_action(m_ui, [&] {
            for (const SectionTab& section : load_sections(m_state.base))
                for (const SubsectionEntry& e :
                     load_subsection_entries(m_state.base, m_state.finess_courant, m_state.annee_courante, section.numSI))
                    if (!smur_blocked(section.numSI, e.text))
                        m_choice->addItem(QString::number(e.numSSI) + QStringLiteral(" - ") + e.text, e.numSSI);
        });
    } else {
        // Every target is offered, including the one that leaves the account out of the import.
        for (const QString& target : balance_targets())
            m_choice->addItem(target + QStringLiteral(" - ") + target_caption(target), target);
    }
}

void BalanceWindow::assign_clicked()
{
    const int row = m_unmapped->currentRow();
    // The choice can be empty even with a row selected, for instance when the year has no
    // sub-section that can be entered.
    if (row < 0 || m_choice->currentIndex() < 0)
        return;
    // Reverses the row order of review_unmapped(): with 2 UFs and 3 accounts, rows 0 and 1 are
    // UFs, and row 4 is account 4 - 2 = 2.
    const bool uf = row < m_plan.unmapped_ufs.size();
    const BalanceTotal total = uf ? m_plan.unmapped_ufs[row] : m_plan.unmapped_accounts[row - m_plan.unmapped_ufs.size()];
    std::optional<QString> refusal;
    // map_uf() can answer with a refusal without throwing, so `ok` may be true although nothing
    // was assigned; the message is therefore handled apart from database failures.
    const bool ok = run_db_action(m_ui, [&] {
        if (uf)
            refusal = map_uf(m_state.base, m_state.finess_courant, m_state.annee_courante, total.code,
                             m_choice->currentData().toInt());
        else
            set_account_rule(m_state.base, AccountRule{total.code, m_choice->currentData().toString(),
                                                       QStringLiteral("Choisi à l'import de la balance")});
    });
    if (refusal)
        m_ui.critical(*refusal);
    // Plans everything again, because one assignment can move many entries and change amounts,
    // totals and remarks at once.
    if (ok)
        refresh();
    // refresh() has selected the first remaining row, so with the focus back here the user can go
    // on assigning from the keyboard.
    m_unmapped->setFocus();
}

void BalanceWindow::import_clicked()
{
    // The outcome is judged on the plan made inside the import, which may differ from the one on
    // screen. If it was not applied, the window stays open and refresh() shows the current state.
    const BalanceApply outcome = apply_balance_import(m_state, m_ui, m_balance, m_partial->isChecked(), &m_plan);
    if (outcome == BalanceApply::Applied)
        accept();
    else
        refresh();
}

void open_balance_import(WorkingState& state, UserInterface& ui, QWidget* parent)
{
    const QString path = QFileDialog::getOpenFileName(
        parent, QStringLiteral("Importer la balance"), state.working_dir,
        QStringLiteral("Balances (*.csv *.txt *.xlsx);;Tous les fichiers (*)"));
    // An empty path means the user cancelled the file dialog, so nothing is reported.
    if (path.isEmpty())
        return;
    BalanceReadResult read = read_balance(path);
    // A file that could not be read goes through report_failure(), other problems through
    // critical(). No window opens in either case.
    if (!read.data) {
        const QString text = QStringLiteral("Import de la balance refusé : ") + read.problem + QLatin1Char('.');
        if (read.file_failure)
            ui.report_failure(text);
        else
            ui.critical(text);
        return;
    }
    // The balance is moved into the window, so `read` no longer holds usable data after this.
    // exec() returns when the dialog closes, which is why a local object suffices.
    BalanceWindow window(state, ui, std::move(*read.data), path, parent);
    window.exec();
}

} // namespace tolka
