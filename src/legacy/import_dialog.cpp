/*
 * Asks for the path of an Access database to import, typed by hand or picked in a file chooser.
 * The path box holds the only state: whatever changes its text, typing or browsing, also decides
 * whether the import button can be clicked. The caller reads the path back after acceptance, and
 * it is completed against the folder given at construction.
 */
#include "legacy/import_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolka {

ImportAccessDialog::ImportAccessDialog(const QString& folder, QWidget* parent) : QDialog(parent), m_folder(folder)
{
    setObjectName(QStringLiteral("frmimport"));
    setWindowTitle(QStringLiteral("Importer une base Access"));
    setModal(true);

    auto* label = new QLabel(QStringLiteral("Base Access de l'ancien programme à ajouter à cette base :"), this);
    label->setObjectName(QStringLiteral("lblFichier"));
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("txtFichier"));
    auto* browse = new QPushButton(QStringLiteral("Parcourir..."), this);
    browse->setObjectName(QStringLiteral("btnParcourir"));
    // Otherwise Qt could make this the dialog's default button, and Enter in the path box would
    // open the file chooser.
    browse->setAutoDefault(false);
    auto* file = new QHBoxLayout;
    file->addWidget(m_file, 1);
    file->addWidget(browse);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setText(QStringLiteral("Importer"));
    // The path box starts empty and textChanged fires only on a change, so the initial state has
    // to be set by hand.
    m_ok->setEnabled(false);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(file);
    layout->addWidget(buttons);
    resize(520, sizeHint().height());

    connect(browse, &QPushButton::clicked, this, &ImportAccessDialog::browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_file, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_ok->setEnabled(!text.trimmed().isEmpty()); });
}

// An absolute path keeps its place; with the folder /data, " old.mdb " gives /data/old.mdb.
// Whether the file exists is not checked here.
QString ImportAccessDialog::file() const
{
    // A name typed without its folder is looked for in the working folder.
    return QDir(m_folder).absoluteFilePath(m_file->text().trimmed());
}

void ImportAccessDialog::browse()
{
    const QString chosen = QFileDialog::getOpenFileName(
        this, QStringLiteral("Importer une base Access"), m_folder,
        QStringLiteral("Bases Access (*.mdb *.accdb);;Tous les fichiers (*)"));
    // A cancelled chooser returns an empty string, and the path already typed then stays. Setting
    // the text fires textChanged, which enables the import button.
    if (!chosen.isEmpty())
        m_file->setText(QDir::toNativeSeparators(chosen));
}

} // namespace tolka
