/*
 * Modal dialog for editing the five amounts of one year's recollement row. Opening reads the row
 * into m_loaded and shows it in the boxes through m_bindings, the list that ties each field to its
 * box. m_loaded then serves as the reference: saving compares it with the row as now stored, and
 * quitting compares it with what is typed. An empty m_loaded means there is no row to edit, so
 * saving and the quitting question are both skipped.
 */
#include "entry/complementary_window.h"

#include "core/db_action.h"
#include "core/user_interface.h"
#include "core/working_state.h"
#include "entry/changed_elsewhere.h"
#include "entry/unsaved_edits.h"

#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolka {

ComplementaryWindow::ComplementaryWindow(WorkingState& state, UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_state(state), m_ui(ui)
{
    setObjectName(QStringLiteral("frmdatarecol"));
    setWindowTitle(QStringLiteral("Données complémentaires"));
    setModal(true);

    using F = ComplementaryFields;
    auto* form = new QFormLayout;
    // Builds one row of the form and binds its box to a member of the record. The display name is
    // looked up in the check order by that member, so the list must hold an entry for it or the
    // box gets an empty name. The label is returned for a caller that adds a tooltip.
    const auto make = [&](const char* name, QString F::*member, const QString& caption) {
        QString display;
        for (const auto& f : complementary_check_order())
            if (f.member == member)
                display = f.display_name;
        auto* box = new AmountField(QString::fromLatin1(name), display, this);
        auto* label = new QLabel(caption, this);
        form->addRow(label, box);
        m_bindings << qMakePair(member, box);
        return label;
    };
    make("Text8", &F::medgratuit, QStringLiteral("Médicament distribué à titre gracieux"));
    make("Text1", &F::compte603, QStringLiteral("Compte 603"));
    make("Text2", &F::compte672, QStringLiteral("Compte 672-21 + 672-41 + 672-11"));
    make("Text3", &F::compte675, QStringLiteral("Compte 675"));
    make("MaskEdBox1", &F::autres_dep, QStringLiteral("Autres charges non saisies"))
        ->setToolTip(QStringLiteral("Doivent faire l'objet d'une signalisation à l'ARH"));

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    m_save = entry_button("Command1", QStringLiteral("Enregistrer"), this);
    auto* quit = entry_button("Command2", QStringLiteral("Quitter"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(named_label("lblTitre", m_state.title_line(), this));
    layout->addLayout(form);
    layout->addWidget(line);
    layout->addLayout(button_row({m_save, quit}));

    connect(m_save, &QPushButton::clicked, this, [this] { save_clicked(); });
    connect(quit, &QPushButton::clicked, this, &ComplementaryWindow::quit_clicked);
    fit_title(this);
    // EntryKeys filters the widgets that exist when it is built, so it comes after the last box
    // and button. The window is its parent and deletes it.
    new EntryKeys(this, m_state.separateur_decimal);
    load();
}

void ComplementaryWindow::load()
{
    run_db_action(m_ui,
                  [&] { m_loaded = load_complementary(m_state.base, m_state.finess_courant, m_state.annee_courante); });
    if (m_loaded) {
        show_bound(m_bindings, *m_loaded);
        return;
    }
    // A year that was not initialised has no row to edit.
    for (const auto& binding : m_bindings)
        binding.second->setEnabled(false);
    m_save->setEnabled(false);
}

bool ComplementaryWindow::save_clicked()
{
    if (!m_loaded || !check_in_order(m_ui, complementary_check_order(), m_bindings))
        return false;
    const ComplementaryFields fields = read_bound(m_bindings);
    const Saving saving = save_unless_changed(
        m_ui, m_state.base,
        [&] {
        // The row is read again and compared with what was shown, not with what was typed. A row
        // that has disappeared counts as changed.
        const std::optional<ComplementaryFields> stored = load_complementary(m_state.base, m_state.finess_courant,
                                                                             m_state.annee_courante);
        return stored && stored->same_entries(*m_loaded);
        },
        [&] { save_complementary(m_state.base, m_state.finess_courant, m_state.annee_courante, fields); },
        QStringLiteral("Ces données ont été modifiées par un autre programme depuis leur affichage. Remplacer leurs "
                       "valeurs par les vôtres ?"));
    if (saving == Saving::Reload)
        load(); // the other program's values, as it left them
    if (saving != Saving::Saved)
        return false;
    // The saved texts become the new reference. Without this, quitting would ask about edits
    // already stored, and the next save would take this one for another program's change.
    m_loaded = fields;
    m_ui.information(QStringLiteral("Données enregistrées"));
    return true;
}

void ComplementaryWindow::quit_clicked()
{
    // The question comes first, so that No leaves even a field that is not a number; Yes
    // runs the checks of Enregistrer and stays on a failed one.
    const bool edited = m_loaded && !read_bound(m_bindings).same_entries(*m_loaded);
    if (may_leave_record(
            m_ui, edited, [this] { return save_clicked(); }, [] {},
            QStringLiteral("Enregistrer les modifications des données complémentaires ?")))
        QDialog::reject();
}

// Escape and the close box arrive here, so they ask the same question as the button. The closing
// itself is the qualified QDialog::reject call in quit_clicked; a plain reject there would come
// back here without end.
void ComplementaryWindow::reject()
{
    quit_clicked();
}

} // namespace tolka
