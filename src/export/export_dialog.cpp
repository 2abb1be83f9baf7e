/*
 * Builds the export form and turns its contents into an ExportRequest. The constructor creates the
 * controls, fills the volume list from volume_choices() and connects the signals; after that
 * update_controls() runs at each change of destination or volume choice and keeps the dependent
 * controls in step. No choice is stored apart from the widgets: request() reads them when called,
 * so the dialog must still exist at that moment.
 */
#include "export/export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tolka {

namespace {
// The combo box's data for the custom size, read from the spin box.
constexpr qlonglong custom_size = -1;
} // namespace

ExportDialog::ExportDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmexport"));
    setWindowTitle(QStringLiteral("Exporter la base"));
    setModal(true);

    m_destination = new QLineEdit(default_export_destination(), this);
    m_destination->setObjectName(QStringLiteral("txtDestination"));
    auto* browse = new QPushButton(QStringLiteral("Parcourir..."), this);
    browse->setObjectName(QStringLiteral("btnParcourir"));
    // Push buttons in a dialog are auto-default, so without this Enter could open the file chooser
    // instead of confirming the form.
    browse->setAutoDefault(false);
    auto* destination = new QHBoxLayout;
    destination->addWidget(m_destination, 1);
    destination->addWidget(browse);

    m_volumes = new QComboBox(this);
    m_volumes->setObjectName(QStringLiteral("cmbVolumes"));
    // The sizes are stored as signed qlonglong so that custom_size, which is -1, can share the
    // item data with them without matching a real size.
    for (const VolumeChoice& choice : volume_choices())
        m_volumes->addItem(choice.label, qlonglong(choice.bytes));
    m_volumes->addItem(QStringLiteral("Autre taille"), custom_size);
    m_custom = new QSpinBox(this);
    m_custom->setObjectName(QStringLiteral("spnTaille"));
    // 4095 Mo is 4293918720 bytes, just under the 4 Go at which a volume size is refused; 4096
    // would reach it exactly. The minimum of 1 Mo is well above the 64 Ko floor.
    m_custom->setRange(1, 4095);
    m_custom->setValue(10);
    m_custom->setSuffix(QStringLiteral(" Mo"));
    auto* volumes = new QHBoxLayout;
    volumes->addWidget(m_volumes, 1);
    volumes->addWidget(m_custom);

    m_ask = new QCheckBox(QStringLiteral("Demander un nouveau support pour chaque volume"), this);
    m_ask->setObjectName(QStringLiteral("chkSupport"));

    auto* form = new QFormLayout;
    auto* destination_label = new QLabel(QStringLiteral("Fichier de destination"), this);
    destination_label->setObjectName(QStringLiteral("lblDestination"));
    auto* volumes_label = new QLabel(QStringLiteral("Fractionner en volumes de"), this);
    volumes_label->setObjectName(QStringLiteral("lblVolumes"));
    form->addRow(destination_label, destination);
    form->addRow(volumes_label, volumes);
    form->addRow(QString(), m_ask);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(browse, &QPushButton::clicked, this, &ExportDialog::browse_clicked);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_volumes, &QComboBox::currentIndexChanged, this, &ExportDialog::update_controls);
    connect(m_destination, &QLineEdit::textChanged, this, &ExportDialog::update_controls);
    // Filling the combo box changed its index before the signal was connected, so the first state
    // of the controls has to be set by hand.
    update_controls();
}

ExportRequest ExportDialog::request() const
{
    ExportRequest r;
    // A name typed without its folder goes where the default archive goes, not into whatever
    // folder the program happened to be started from.
    QString typed = m_destination->text().trimmed();
    // Typing "mars" gives the path "mars" inside the default archive's folder, and
    // archive_destination() then completes the ending. An absolute path skips this step.
    if (QDir::isRelativePath(typed))
        typed = QFileInfo(default_export_destination()).dir().filePath(typed);
    r.destination = archive_destination(typed);
    const qlonglong size = m_volumes->currentData().toLongLong();
    // The spin box counts in Mo: 10 becomes 10 * 1048576 = 10485760 bytes. A listed size is
    // already in bytes, and 0 passes through as "no split".
    r.volume_size = size == custom_size ? quint64(m_custom->value()) * bytes_per_mo : quint64(size);
    // The check box keeps its tick when it is disabled, so the volume size is tested too; a single
    // archive never asks for a medium.
    r.ask_each_volume = r.volume_size != 0 && m_ask->isChecked();
    return r;
}

void ExportDialog::browse_clicked()
{
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Exporter la base"), m_destination->text(),
                                                        QStringLiteral("Archives ZIP (*.zip)"));
    // An empty name means the chooser was cancelled, and the typed destination is kept. Otherwise
    // the field shows the completed name, and the change of text triggers update_controls().
    if (!chosen.isEmpty())
        m_destination->setText(archive_destination(chosen));
}

void ExportDialog::update_controls()
{
    const qlonglong size = m_volumes->currentData().toLongLong();
    m_custom->setEnabled(size == custom_size);
    m_ask->setEnabled(size != 0);
    // Trimmed as in request(), so a destination made of spaces counts as empty and cannot be
    // confirmed.
    m_ok->setEnabled(!m_destination->text().trimmed().isEmpty());
}

} // namespace tolka
