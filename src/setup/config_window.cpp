/*
 * Shows the settings window and hands what was entered to save_configuration, which does the
 * checking and the writing. The constructor builds the boxes, connects them and then calls load,
 * which fills them from the stored row. Ok closes the window only after a successful save; leaving
 * without saving goes through reject, which reads the database again to learn whether a
 * configuration exists. Database work runs inside run_db_action, whose result tells whether it
 * went through.
 */
#include "setup/config_window.h"

#include "core/db_action.h"
#include "core/startup.h"
#include "core/user_interface.h"
#include "core/working_state.h"
#include "data/establishments.h"
#include "setup/combo_search.h"
#include "setup/configuration.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolka {

ConfigWindow::ConfigWindow(WorkingState& state, UserInterface& ui, QWidget* parent)
    : QDialog(parent), m_state(state), m_ui(ui)
{
    setObjectName(QStringLiteral("frmconfig"));
    setWindowTitle(QStringLiteral("Configuration générale"));
    setModal(true);
    setMinimumWidth(380);

    m_finess = new QLineEdit(this);
    m_finess->setObjectName(QStringLiteral("txtFiness"));
    m_libelle = new QLineEdit(this);
    m_libelle->setObjectName(QStringLiteral("Txtlibelle"));
    m_annee = new QComboBox(this);
    m_annee->setObjectName(QStringLiteral("Cmbannee"));

    auto* form = new QFormLayout;
    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    form->addRow(label("lblfin", QStringLiteral("N° FINESS")), m_finess);
    form->addRow(label("Label1", QStringLiteral("Nom")), m_libelle);
    form->addRow(label("Label2", QStringLiteral("Année")), m_annee);

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setAutoDefault(false);
    ok->setDefault(true); // Enter saves
    auto* quit = new QPushButton(QStringLiteral("Quitter"), this);
    quit->setObjectName(QStringLiteral("btncancel"));
    // A push button in a dialog is auto-default unless told otherwise; Quitter would then take the
    // Enter key from Ok while it has the focus.
    quit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // A FINESS typed brings its establishment's name: the one remembered, or none.
    connect(m_finess, &QLineEdit::textEdited, this, &ConfigWindow::finess_edited);
    connect(ok, &QPushButton::clicked, this, &ConfigWindow::ok_clicked);
    connect(quit, &QPushButton::clicked, this, &ConfigWindow::reject);
    load();
}

void ConfigWindow::load()
{
    m_annee->addItems(offered_years());
    std::optional<ConfigRow> row;
    run_db_action(m_ui, [&] { row = read_config(m_state.base); });
    if (row) {
        // setText does not emit textEdited, so filling the box here does not run finess_edited and
        // the name stored with the configuration is kept.
        m_finess->setText(row->finess);
        m_libelle->setText(row->libelle);
        // combo_search leaves the selection alone when nothing matches, and addItems has already
        // selected 2000. Cleared first, a stored 1999 leaves no year chosen, and Ok asks for one
        // instead of saving 2000.
        m_annee->setCurrentIndex(-1);
        combo_search(m_annee, row->annee, m_ui);
    } else {
        m_annee->setCurrentIndex(m_annee->findText(QString::number(QDate::currentDate().year())));
    }
}

void ConfigWindow::finess_edited(const QString& finess)
{
    QString name;
    if (!run_db_action(m_ui, [&] { name = remembered_name(m_state.base, finess); }))
        return;
    m_libelle->setText(name);
}

void ConfigWindow::ok_clicked()
{
    std::optional<int> year;
    if (m_annee->currentIndex() >= 0)
        year = m_annee->currentText().toInt();
    switch (save_configuration(m_state, m_ui, m_finess->text(), year, m_libelle->text())) {
    case SaveOutcome::Saved: QDialog::accept(); break;
    case SaveOutcome::FinessRefused: m_finess->setFocus(); break;
    default: break;
    }
}

// Escape and the title bar's close button come here too, not only Quitter.
void ConfigWindow::reject()
{
    // Leaving saves nothing.
    std::optional<ConfigRow> row;
    if (!run_db_action(m_ui, [&] { row = read_config(m_state.base); })) {
        // The read failed, so it is unknown whether a configuration exists: the window closes
        // without asking the application to end.
        QDialog::reject();
        return;
    }
    if (!row) {
        m_ui.information(QStringLiteral("Configuration non réalisée. Sortie de l'application"));
        m_exit_requested = true;
    }
    QDialog::reject();
}

bool configure_at_start_up(WorkingState& state, UserInterface& ui)
{
    ConfigWindow config(state, ui);
    return config.exec() == QDialog::Accepted;
}

} // namespace tolka
