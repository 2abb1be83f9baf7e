/*
 * Modal dialog with one box per clinical sub-section that receives work units from m_numSSI.
 * m_lines holds the figures last loaded or saved and m_boxes their boxes, index for index; the
 * typed text stays in the boxes until a save succeeds. OK passes both versions to
 * confirm_distribution, which checks the typed one and uses the other to detect a change made
 * elsewhere. Quitting compares the same two versions to decide whether to ask.
 */
#include "entry/distribution_window.h"

#include "core/db_action.h"
#include "core/working_state.h"
#include "entry/entry_widgets.h"
#include "entry/unsaved_edits.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace tolka {

DistributionWindow::DistributionWindow(WorkingState& state, UserInterface& ui, int numSSI, const QString& subtitle,
                                       std::function<QString()> declared, QWidget* parent)
    : QDialog(parent), m_state(state), m_ui(ui), m_numSSI(numSSI), m_declared(std::move(declared))
{
    setObjectName(QStringLiteral("frmrepuoact"));
    setWindowTitle(QStringLiteral("Répartition des UO par activités"));
    setModal(true);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("lines"));
    scroll->setWidgetResizable(true);
    // Enter on the last line goes on to the buttons, not to the area around the lines.
    scroll->setFocusPolicy(Qt::NoFocus);
    m_lines_area = new QWidget(scroll);
    scroll->setWidget(m_lines_area);

    auto* ok = entry_button("btnOK", QStringLiteral("OK"), this);
    auto* quit = entry_button("btnQuit", QStringLiteral("Quitter"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(named_label("lblTitre", m_state.title_line(), this));
    layout->addWidget(named_label("Lbltitre2", subtitle, this));
    layout->addWidget(scroll, 1);
    layout->addLayout(button_row({ok, quit}));

    connect(ok, &QPushButton::clicked, this, [this] { ok_clicked(); });
    connect(quit, &QPushButton::clicked, this, &DistributionWindow::reject);
    // The lines must exist before the tab order, the key filter and the height computed below,
    // which all depend on the boxes.
    load();
    // The window opens on its first line; Enter goes line to line, then to OK and Quitter.
    if (!m_boxes.isEmpty()) {
        setTabOrder(m_boxes.last(), ok);
        m_boxes.first()->setFocus();
    }
    setTabOrder(ok, quit);
    fit_title(this);
    new EntryKeys(this, m_state.separateur_decimal);
    // Tall enough for every line, up to the screen's height; the lines scroll beyond it.
    const int lines_height = m_lines_area->sizeHint().height() + 2 * scroll->frameWidth();
    const int wanted = sizeHint().height() - scroll->sizeHint().height() + lines_height;
    // (less the title bar, which the window's height does not count)
    const int room = screen()->availableGeometry().height() - 3 * fontMetrics().height();
    // The extra width leaves room for the vertical scroll bar when the lines do not all fit.
    resize(sizeHint().width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent), std::min(wanted, room));
}

void DistributionWindow::load()
{
    run_db_action(m_ui, [&] {
        // Synchronised before reading, so that each clinical sub-section of the year has a line,
        // at 0 when it is new.
        sync_distribution_pairs(m_state.base, m_state.finess_courant, m_state.annee_courante, m_numSSI);
        m_lines = load_distribution(m_state.base, m_state.finess_courant, m_state.annee_courante, m_numSSI);
    });
    // A widget takes a single layout, so this runs once per window; reload_values refreshes the
    // existing boxes instead.
    auto* grid = new QGridLayout(m_lines_area);
    for (int i = 0; i < m_lines.size(); ++i) {
        const DistributionLine& line = m_lines[i];
        const QString n = QString::number(i + 1);
        auto* label = new QLabel(line.libelle, m_lines_area);
        label->setTextFormat(Qt::PlainText);
        label->setObjectName(QStringLiteral("Label1_") + n);
        auto* box = new AmountField(QStringLiteral("Text1_") + n, line.libelle, m_lines_area, AmountField::Format::Whole);
        box->set_value_text(line.nbuo);
        grid->addWidget(label, i, 0);
        grid->addWidget(box, i, 1);
        m_boxes << box;
    }
    // The empty row after the last line takes the spare height and keeps the lines together at the
    // top.
    grid->setRowStretch(static_cast<int>(m_lines.size()), 1);
}

void DistributionWindow::reload_values()
{
    // The other program's figures, as it left them, on the lines the window shows.
    QList<DistributionLine> stored;
    if (!run_db_action(m_ui, [&] {
            stored = load_distribution(m_state.base, m_state.finess_courant, m_state.annee_courante, m_numSSI);
        }))
        return;
    for (int i = 0; i < m_lines.size(); ++i) {
        // Matched by receiver, not by position, since the stored pairs may have changed. A line
        // whose pair is gone keeps its earlier figure, and a new pair gets no line here. Updating
        // m_lines also moves the reference for the next OK.
        for (const DistributionLine& line : stored)
            if (line.nssi2 == m_lines[i].nssi2)
                m_lines[i].nbuo = line.nbuo;
        m_boxes[i]->set_value_text(m_lines[i].nbuo);
    }
}

QList<DistributionLine> DistributionWindow::typed_lines() const
{
    // The copy keeps receivers and labels; only the figures are replaced. value_text gives the
    // number as typed, not the grouped form a box shows without the focus.
    QList<DistributionLine> lines = m_lines;
    for (int i = 0; i < lines.size(); ++i)
        lines[i].nbuo = m_boxes[i]->value_text();
    return lines;
}

bool DistributionWindow::ok_clicked()
{
    const QList<DistributionLine> lines = typed_lines();
    const int problem = confirm_distribution(m_ui, m_state.base, m_state.finess_courant, m_state.annee_courante, m_numSSI,
                                             lines, m_declared(), &m_lines);
    // Tested first because this code is -2: the tests below would take it for a save.
    if (problem == k_distribution_reload) {
        reload_values();
        return false;
    }
    // With three lines, 0 to 2 name a box to correct, while 3 means nothing was saved and no box
    // is at fault. This focus reason selects the box's text, ready to be retyped.
    if (problem >= 0 && problem < m_boxes.size())
        m_boxes[problem]->setFocus(Qt::OtherFocusReason);
    if (problem < 0)
        m_lines = lines;
    return problem < 0;
}

void DistributionWindow::reject()
{
    const QList<DistributionLine> lines = typed_lines();
    bool edited = false;
    // Compared by value, so a figure retyped in another form, such as 5,0 for 5 where the comma is
    // the decimal mark, is not an edit.
    for (int i = 0; i < lines.size(); ++i)
        edited = edited || !same_value(lines[i].nbuo, m_lines[i].nbuo);
    if (may_leave_record(
            m_ui, edited, [this] { return ok_clicked(); }, [] {}))
        QDialog::reject();
}

} // namespace tolka
