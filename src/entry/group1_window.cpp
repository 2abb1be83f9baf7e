/*
 * Shows the group-1 charges of one sub-section in a modal dialog, recomputes the nets and the
 * total as fields are left, and writes the row on OK. A list of member/box pairs, filled while the
 * boxes are built, carries the texts both ways. A field that is left becomes pending, and its
 * check runs from the event loop or earlier if OK or Quitter comes first. The values last loaded
 * or saved serve as the baseline that tells edits from untouched fields and detects a row changed
 * elsewhere. Closing by any route but a successful OK passes through the question about unsaved
 * edits.
 */
#include "entry/group1_window.h"

#include "core/db_action.h"
#include "core/numbers.h"
#include "core/working_state.h"
#include "entry/entry_widgets.h"
#include "entry/unsaved_edits.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tolka {

namespace {

// A member absent from the check order gets an empty name.
QString display_name_of(QString Group1Fields::*member)
{
    for (const auto& f : group1_check_order())
        if (f.member == member)
            return f.display_name;
    return QString();
}

} // namespace

Group1Window::Group1Window(WorkingState& state, UserInterface& ui, int numSSI, int numSI, const QString& subtitle,
                           QWidget* parent)
    : QDialog(parent), m_state(state), m_ui(ui), m_numSSI(numSSI), m_numSI(numSI), m_subtitle(subtitle)
{
    setObjectName(QStringLiteral("frmchgpe1"));
    setWindowTitle(QStringLiteral("Saisie des charges de Groupe 1"));
    setModal(true);

    auto* titre = named_label("lblTitre", m_state.title_line(), this);
    auto* titre2 = named_label("Lbltitre2", m_subtitle, this);

    using F = Group1Fields;
    // Appends a caption and box below the rows the grid already has, and binds the box to its
    // member. The binding is what makes read_fields(), show_fields() and box_of() see the box.
    const auto make = [&](QWidget* parent_box, const char* name, QString F::*member, QGridLayout* grid,
                          const QString& caption, bool positive) {
        auto* box = new AmountField(QString::fromLatin1(name), display_name_of(member), parent_box);
        if (positive)
            box->setToolTip(QStringLiteral("Saisir en positif"));
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(caption, parent_box), row, 0);
        grid->addWidget(box, row, 1);
        m_bindings << qMakePair(member, box);
        return box;
    };

    auto* med = new QGroupBox(QStringLiteral("Charges de Personnel Médical"), this);
    auto* med_grid = new QGridLayout;
    make(med, "txt_persmed_b", &F::persmed_b, med_grid, QStringLiteral("Total Charges Brutes"), false);
    auto* med_dont = new QGroupBox(QStringLiteral("dont"), med);
    auto* med_dont_grid = new QGridLayout(med_dont);
    make(med_dont, "txt_persmed_mad_sup", &F::med_suppl_mad, med_dont_grid, QStringLiteral("Charges supplétives MAD"), true);
    make(med_dont, "txt_persmed_mad_ded", &F::med_ded_mad, med_dont_grid, QStringLiteral("Charges déductibles MAD"), true);
    make(med_dont, "txt_persmed_hon", &F::reconst_hono, med_dont_grid, QStringLiteral("Reconstitution d'honoraires"), true);
    make(med_dont, "txt_recsubsmed", &F::recsubs_pmed, med_dont_grid, QStringLiteral("Autres rec. subs. sur Gr 1"), true);
    // Placed after the gross row and before the net row is made, so the "dont" frame sits between
    // them, across both columns.
    med_grid->addWidget(med_dont, med_grid->rowCount(), 0, 1, 2);
    make(med, "txt_persmed", &F::persmed, med_grid, QStringLiteral("Total Charges nettes"), false);
    auto* med_layout = new QVBoxLayout(med);
    med_layout->addLayout(med_grid);

    auto* nonmed = new QGroupBox(QStringLiteral("Charge de Personnel non médical"), this);
    auto* nonmed_grid = new QGridLayout;
    make(nonmed, "txt_persnonmed_b", &F::persnonmed_b, nonmed_grid, QStringLiteral("Total Charges Brutes"), false);
    auto* nonmed_dont = new QGroupBox(QStringLiteral("dont"), nonmed);
    auto* nonmed_dont_grid = new QGridLayout(nonmed_dont);
    make(nonmed_dont, "txt_persnmed_mad_sup", &F::nmed_suppl_mad, nonmed_dont_grid,
         QStringLiteral("Charges supplétives MAD"), true);
    make(nonmed_dont, "txt_persnmed_mad_ded", &F::nmed_ded_mad, nonmed_dont_grid, QStringLiteral("Charges déductibles MAD"),
         true);
    make(nonmed_dont, "txt_recsubsnonm", &F::recsubs_pnmed, nonmed_dont_grid, QStringLiteral("Autres rec. subs sur Gr 1"),
         true);
    nonmed_grid->addWidget(nonmed_dont, nonmed_grid->rowCount(), 0, 1, 2);
    make(nonmed, "txt_persnonmed", &F::persnonmed, nonmed_grid, QStringLiteral("Total Charges nettes"), false);
    auto* nonmed_layout = new QVBoxLayout(nonmed);
    nonmed_layout->addLayout(nonmed_grid);

    auto* bottom = new QGridLayout;
    m_ces = make(this, "txt_ces", &F::ces, bottom, QStringLiteral("Total charges Emplois aidés"), false);
    m_groupe1 = make(this, "txt_groupe1", &F::groupe1, bottom, QStringLiteral("Total Charge du Groupe 1"), false);

    // The computed fields are shown, not typed into.
    for (AmountField* box : {box_of(&F::persmed), box_of(&F::persnonmed), m_groupe1}) {
        // With no focus policy, Tab and clicks pass these boxes by, so they are not left by the
        // user and need no connection to field_left().
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
    }
    // box_of() needs the bindings, so this runs after all the boxes are made; each of the ten
    // entered members has one.
    for (const auto& entered : group1_entered_fields()) {
        AmountField* box = box_of(entered.member);
        connect(box, &AmountField::left, this, [this, box] { field_left(box); });
    }

    auto* ok = entry_button("Command1", QStringLiteral("OK"), this);
    auto* quit = entry_button("Command2", QStringLiteral("Quitter"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titre);
    layout->addWidget(titre2);
    auto* frames = new QHBoxLayout;
    frames->addWidget(med);
    frames->addWidget(nonmed);
    layout->addLayout(frames);
    layout->addLayout(bottom);
    layout->addLayout(button_row({ok, quit}));

    connect(ok, &QPushButton::clicked, this, [this] { ok_clicked(); });
    connect(quit, &QPushButton::clicked, this, &Group1Window::quit_clicked);
    fit_title(this);
    // Created after the boxes and buttons, because it watches the widgets that exist below the
    // window.
    new EntryKeys(this, m_state.separateur_decimal);
    load();
}

AmountField* Group1Window::box_of(QString Group1Fields::*member) const
{
    return bound_box(m_bindings, member);
}

void Group1Window::load()
{
    // Assisted jobs are entered in the logistics section only.
    m_ces->setEnabled(m_numSI == 5);
    const SubsectionKey key{m_state.finess_courant, m_state.annee_courante, m_numSSI};
    // Stays empty when the row does not exist. At opening, m_record is then left unset and OK
    // refuses to write.
    std::optional<Group1Fields> fields;
    run_db_action(m_ui, [&] { fields = load_group1(m_state.base, key); });
    if (fields) {
        m_record = key;
        m_loaded = *fields;
        show_fields(*fields);
    }
}

Group1Fields Group1Window::read_fields() const
{
    return read_bound(m_bindings);
}

void Group1Window::show_fields(const Group1Fields& fields)
{
    show_bound(m_bindings, fields);
}

void Group1Window::field_left(AmountField* box)
{
    // Checked once the focus has settled on the next field.
    m_pending = box;
    // If OK or Quitter flushes the field before this call arrives, m_pending is already null and
    // the call does nothing.
    QTimer::singleShot(0, this, [this] { flush_left_field(); });
}

// Only marks the field as pending; the caller must run flush_left_field() next for the check and
// the new total.
void Group1Window::leave_focused_field(bool numeric_only)
{
    auto* focused = qobject_cast<AmountField*>(focusWidget());
    if (!focused || (numeric_only && !is_number(focused->value_text())))
        return;
    // The field focused at opening, or reached and left as it was, holds no edit.
    for (const auto& entered : group1_entered_fields())
        if (box_of(entered.member) == focused && !same_value(focused->value_text(), m_loaded.*(entered.member)))
            m_pending = focused;
}

bool Group1Window::flush_left_field()
{
    if (!m_pending)
        return true;
    AmountField* box = m_pending;
    // Cleared before the check, which may show a message, so that a queued call does not check the
    // same field again.
    m_pending = nullptr;
    if (!check_field(m_ui, box))
        return false;
    Group1Fields fields = read_fields();
    WholeReader reader;
    if (calcul_groupe1(fields, reader))
        show_fields(fields);
    else
        reader.report(m_ui);
    // A text elsewhere that is not a number does not make this fail: only a total out of range
    // does. OK finds the other bad field in its own check of all the boxes.
    return !reader.too_large();
}

bool Group1Window::ok_clicked()
{
    // The steps depend on their order: the last edit must reach the nets and total before all the
    // boxes are checked and read for writing.
    leave_focused_field(false);
    if (!flush_left_field())
        return false;
    if (!check_in_order(m_ui, group1_check_order(), m_bindings))
        return false;
    if (!m_record)
        return false;
    switch (confirm_group1(m_ui, m_state.base, *m_record, read_fields(), m_loaded)) {
    case Saving::Saved: break;
    case Saving::Reload:
        // The other program's values, as it left them.
        load();
        // The window stays open on the reloaded values, which are now the baseline, so the user's
        // own edits have to be typed again.
        return false;
    default: return false;
    }
    m_saved = true;
    // total_text() takes the total from here, so it returns the text that was written.
    m_loaded = read_fields();
    QDialog::accept();
    return true;
}

void Group1Window::quit_clicked()
{
    // A wrong field left by a click on Quitter is refused, as any field left; one that still
    // holds the focus only feeds the total when it is a number (Yes checks it through OK).
    leave_focused_field(true);
    if (!flush_left_field())
        return;
    // Yes closes through OK, which hands the new total back; No closes here and discards.
    bool through_ok = false;
    // Without a loaded record there is nothing to save, so the window counts as unedited. When Yes
    // saves, ok_clicked() has already accepted the dialog; through_ok keeps the reject below from
    // running on top of it.
    const bool leave = may_leave_record(
        m_ui, m_record && !read_fields().same_entries(m_loaded),
        [this, &through_ok] {
        through_ok = true;
        return ok_clicked();
        },
        [] {});
    if (leave && !through_ok)
        QDialog::reject();
}

void Group1Window::reject()
{
    // Escape and the close box arrive here through QDialog, so they get the same checks and
    // question as Quitter. The base reject() is called from quit_clicked() only.
    quit_clicked();
}

QString Group1Window::total_text() const
{
    return m_saved ? m_loaded.groupe1 : QString();
}

} // namespace tolka
