/*
 * Builds the dialog in which the user picks what to restore, and only records that choice as a
 * path; nothing here opens or replaces a database. The constructor fills the list from the backups
 * it is given and wires the buttons. Choosing a listed backup or browsing for a file both store
 * the path in `m_source` and then accept the dialog, so the caller reads it after acceptance. An
 * event filter on the list makes the keyboard select rows as well as move among them.
 */
#include "export/restore_dialog.h"

#include "export/export.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tolka {

// Sizes under 1 MiB are shown in Ko without decimals, larger ones in Mo with one: 860160 bytes
// give 840 Ko and 13107200 give 12.5 Mo, with the locale's separators. A file of 100 bytes reads 0
// Ko.
QString size_text(qint64 bytes)
{
    const QLocale locale;
    if (bytes < 1024 * 1024)
        return locale.toString(double(bytes) / 1024.0, 'f', 0) + QStringLiteral(" Ko");
    return locale.toString(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" Mo");
}

RestoreDialog::RestoreDialog(const QList<BackupInfo>& backups, QWidget* parent) : QDialog(parent), m_backups(backups)
{
    setObjectName(QStringLiteral("frmRestore"));
    setWindowTitle(QStringLiteral("Restaurer une sauvegarde"));

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Sauvegardes automatiques de la base :"), this);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lstBackups"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels(
        {QStringLiteral("Date"), QStringLiteral("Raison"), QStringLiteral("Taille"), QStringLiteral("Fichier")});
    // Rows are added in the order of `m_backups`, and `restore_clicked` uses a row's position as
    // the index into that list. Sorting the widget would make it restore another backup than the
    // one shown.
    for (const BackupInfo& backup : m_backups) {
        auto* row = new QTreeWidgetItem(m_list);
        row->setText(0, QLocale().toString(backup.made, QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        row->setText(1, backup_reason_text(backup.reason));
        row->setText(2, size_text(backup.size));
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        row->setText(3, QDir::toNativeSeparators(backup.path));
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    label->setBuddy(m_list);
    layout->addWidget(m_list);

    auto* buttons = new QDialogButtonBox(this);
    auto* archive = buttons->addButton(QStringLiteral("Choisir une archive…"), QDialogButtonBox::ActionRole);
    archive->setObjectName(QStringLiteral("btnArchive"));
    m_restore = buttons->addButton(QStringLiteral("Restaurer"), QDialogButtonBox::AcceptRole);
    m_restore->setObjectName(QStringLiteral("btnRestore"));
    m_restore->setEnabled(false);
    auto* cancel = buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);

    // Nothing is preselected: Enter on the opened dialog never restores by accident.
    m_list->installEventFilter(this);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_restore->setEnabled(!m_list->selectedItems().isEmpty()); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { restore_clicked(); });
    connect(archive, &QPushButton::clicked, this, &RestoreDialog::choose_archive_clicked);
    connect(m_restore, &QPushButton::clicked, this, &RestoreDialog::restore_clicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // An explicit default keeps QDialogButtonBox from giving that role to its accept button when
    // shown. With auto-default off as well, Enter cancels even while Restaurer has the focus.
    m_restore->setAutoDefault(false);
    cancel->setDefault(true);
    resize(620, 320);
}

QString archive_search_folder()
{
    return QFileInfo(default_export_destination()).absolutePath();
}

void RestoreDialog::choose_archive_clicked()
{
    const QString chosen = QFileDialog::getOpenFileName(
        this, QStringLiteral("Choisir une archive"), archive_search_folder(),
        QStringLiteral("Archives de la base (*.zip);;Sauvegardes (*.mdb);;Tous les fichiers (*)"));
    // Cancelling the file picker returns to this dialog with the list and its selection intact.
    if (chosen.isEmpty())
        return;
    m_source = chosen;
    accept();
}

bool RestoreDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The list gives its first row the focus without selecting it, and a key that moves to
    // the row already current selects nothing. So the first Up or Down selects that row
    // rather than moving past it (with several backups Down would skip the newest), and
    // Home, End and the page keys always leave their row selected (with one backup they
    // would select nothing).
    if (watched != m_list || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Returning false hands the key to the list as usual; an empty list has no current row to
    // select.
    if (key->modifiers() != Qt::NoModifier || !m_list->currentItem())
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!m_list->selectedItems().isEmpty())
            return false;
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    // Calling `event` directly moves the current row at once without passing through this filter
    // again. The cast is needed because the method is public in QObject but protected in the
    // widget.
    case Qt::Key_PageDown: static_cast<QObject*>(m_list)->event(event); break;
    default: return false;
    }
    // The current row is read again here, since the page and end keys may just have changed it.
    if (QTreeWidgetItem* current = m_list->currentItem())
        current->setSelected(true);
    // The key is consumed, otherwise the list would handle it a second time and move on.
    return true;
}

void RestoreDialog::restore_clicked()
{
    // The row shown selected is the one restored.
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // With no selection the index is -1 and the dialog stays open, which covers a double click
    // that leaves no row selected.
    const int index = selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.first());
    if (index < 0 || index >= m_backups.size())
        return;
    m_source = m_backups.at(index).path;
    accept();
}

} // namespace tolka
