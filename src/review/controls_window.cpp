/*
 * Shows the findings of run_controls in a sortable list and opens the charges window on the
 * selected one. refresh is the one place that runs the controls and fills the list; it is called
 * on opening, on a new threshold, on request and after a visit to the charges window. Items carry
 * their index in m_findings, so sorting the list does not break the link between a row and its
 * finding. A separate function gives a short count of blocking findings without opening the
 * window.
 */
#include "review/controls_window.h"

#include "core/db_action.h"
#include "core/working_state.h"
#include "data/database.h"
#include "entry/charges_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tolka {

namespace {

// The order is that of the header labels and of the texts given to each FindingItem.
enum ControlColumn { LevelColumn, CodeColumn, SubsectionColumn, MessageColumn };
// Holds a different value by column: the index in m_findings under LevelColumn, the numSSI under
// SubsectionColumn. The next role, under LevelColumn, holds the level as a number.
constexpr int k_finding_role = Qt::UserRole;

// Blocking findings sort before warnings, whatever their texts.
class FindingItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    // In the level column Blocking (0) comes before Warning (1), and equal levels fall back on the
    // index, which is the order run_controls gave. The indexes are compared as numbers, so 10
    // follows 9. Other columns compare their texts by the user's locale.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == LevelColumn) {
            const int mine = data(LevelColumn, Qt::UserRole + 1).toInt();
            const int theirs = other.data(LevelColumn, Qt::UserRole + 1).toInt();
            if (mine != theirs)
                return mine < theirs;
            return data(LevelColumn, k_finding_role).toInt() < other.data(LevelColumn, k_finding_role).toInt();
        }
        return text(column).localeAwareCompare(other.text(column)) < 0;
    }
};

} // namespace

ControlsWindow::ControlsWindow(WorkingState& state, UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_state(state), m_ui(ui)
{
    setObjectName(QStringLiteral("frmControles"));
    setWindowTitle(QStringLiteral("Contrôles"));
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(m_state.title_line(), this);
    m_title->setObjectName(QStringLiteral("lblTitre"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);

    auto* threshold = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("É&cart signalé depuis l'année précédente, au-delà de :"), this);
    m_variation = new QSpinBox(this);
    m_variation->setObjectName(QStringLiteral("spnVariation"));
    m_variation->setRange(1, 1000);
    m_variation->setSuffix(QStringLiteral(" %"));
    // Set before valueChanged is connected, so it does not start a run while the window is still
    // being built.
    m_variation->setValue(static_cast<int>(ControlOptions().variation_percent));
    caption->setBuddy(m_variation);
    threshold->addWidget(caption);
    threshold->addWidget(m_variation);
    threshold->addStretch();
    layout->addLayout(threshold);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("lblResume"));
    layout->addWidget(m_summary);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lstControles"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels(
        {QStringLiteral("Niveau"), QStringLiteral("Code"), QStringLiteral("Sous-section"), QStringLiteral("Message")});
    m_list->setSortingEnabled(true);
    m_list->sortByColumn(LevelColumn, Qt::AscendingOrder);
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(true);
    layout->addWidget(m_list, 1);

    auto* buttons = new QHBoxLayout;
    m_open = new QPushButton(QStringLiteral("&Ouvrir la sous-section"), this);
    m_open->setObjectName(QStringLiteral("cmdOuvrir"));
    auto* again = new QPushButton(QStringLiteral("&Actualiser"), this);
    again->setObjectName(QStringLiteral("cmdActualiser"));
    auto* quit = new QPushButton(QStringLiteral("&Quitter"), this);
    quit->setObjectName(QStringLiteral("cmdQuitter"));
    // Enter in the list opens the finding, never a button.
    for (QPushButton* b : {m_open, again, quit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // Position 2 lies between the second and third buttons, which pushes "Quitter" to the right
    // edge.
    buttons->insertStretch(2);
    layout->addLayout(buttons);

    // Connected once the widgets exist, because refresh and selection_changed use the list, the
    // summary and the open button.
    connect(m_list, &QTreeWidget::itemActivated, this, [this] { open_selected(); });
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { selection_changed(); });
    connect(m_open, &QPushButton::clicked, this, [this] { open_selected(); });
    connect(again, &QPushButton::clicked, this, [this] { refresh(); });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_variation, &QSpinBox::valueChanged, this, [this] { refresh(); });

    resize(900, 480);
    refresh();
    m_list->setFocus();
}

// Runs the controls with the threshold shown, rebuilds the list and puts the selection back where
// it was.
void ControlsWindow::refresh()
{
    ControlOptions options;
    options.variation_percent = m_variation->value();
    QList<ControlFinding> findings;
    // On failure the return comes before anything is changed, so the old rows and m_findings still
    // match.
    if (!run_db_action(
            m_ui, [&] { findings = run_controls(m_state.base, m_state.finess_courant, m_state.annee_courante, options); }))
        return;
    // Back on the finding that was selected, when it is still there.
    QString kept;
    // Read before clear() destroys the item. Code and numSSI form the key, such as
    // "UO_ABSENTES/12", because an index may point to another finding after the new run.
    if (const QTreeWidgetItem* current = m_list->currentItem())
        kept = current->text(CodeColumn) + QLatin1Char('/') + current->data(SubsectionColumn, k_finding_role).toString();
    m_findings = findings;
    // The constructor puts an item in the tree at once; with sorting on, it would be placed before
    // its roles are set, and rows could move during the filling.
    m_list->setSortingEnabled(false);
    m_list->clear();
    QTreeWidgetItem* again = nullptr;
    for (qsizetype i = 0; i < m_findings.size(); ++i) {
        const ControlFinding& f = m_findings.at(i);
        auto* item = new FindingItem(m_list, {level_text(f.level), f.code, f.subsection, f.message});
        item->setData(LevelColumn, k_finding_role, static_cast<int>(i));
        item->setData(LevelColumn, Qt::UserRole + 1, static_cast<int>(f.level));
        item->setData(SubsectionColumn, k_finding_role, f.numSSI);
        item->setToolTip(MessageColumn, f.message);
        if (f.level == ControlLevel::Blocking) {
            QFont bold = item->font(LevelColumn);
            bold.setBold(true);
            item->setFont(LevelColumn, bold);
        }
        // The first match wins, as one sub-section may have several findings of the same code.
        if (!again && f.code + QLatin1Char('/') + QString::number(f.numSSI) == kept)
            again = item;
    }
    // Sorts the finished rows by the column and direction the user had chosen.
    m_list->setSortingEnabled(true);
    // Taken after sorting, so it is the top row as shown; null when there are no findings.
    if (!again)
        again = m_list->topLevelItem(0);
    m_list->setCurrentItem(again);
    const qsizetype blocking = blocking_count(m_findings);
    const qsizetype warnings = m_findings.size() - blocking;
    if (m_findings.isEmpty())
        m_summary->setText(QStringLiteral("Aucune anomalie trouvée."));
    else
        m_summary->setText(QStringLiteral("%1 bloquant(s), %2 avertissement(s).").arg(blocking).arg(warnings));
    // Called directly since an empty list may leave the current item null as before, with no
    // signal to update the button.
    selection_changed();
}

void ControlsWindow::selection_changed()
{
    const QTreeWidgetItem* item = m_list->currentItem();
    // Disabled for a whole-year finding, whose numSSI is -1.
    m_open->setEnabled(item && item->data(SubsectionColumn, k_finding_role).toInt() >= 0);
}

void ControlsWindow::open_selected()
{
    const QTreeWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    // `f` refers into m_findings, which refresh replaces, so it must not be used after that call.
    const ControlFinding& f = m_findings.at(item->data(LevelColumn, k_finding_role).toInt());
    if (f.numSSI < 0)
        return; // a finding on the whole year has no sub-section to open
    {
        // The inner block destroys the charges window before the controls run again on the amounts
        // that may have been changed in it.
        ChargesWindow charges(m_state, m_ui, this);
        charges.show_subsection(f.numSI, f.numSSI);
        charges.exec();
    }
    refresh();
    m_list->setFocus();
}

void open_controls_window(WorkingState& state, UserInterface& ui, QWidget* parent)
{
    ControlsWindow window(state, ui, parent);
    window.exec();
}

// Runs with the default options; the threshold has no effect here, as VARIATION is a warning and
// the count takes blocking findings. A DbError gives the same empty text as a year without
// blocking findings, so the notice interrupts nobody.
QString controls_notice(WorkingState& state)
{
    try {
        return blocking_notice(blocking_count(run_controls(state.base, state.finess_courant, state.annee_courante)));
    } catch (const DbError&) {
        return QString();
    }
}

} // namespace tolka
