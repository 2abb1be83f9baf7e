#pragma once

#include "core/backups.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace tolka {

// "Restaurer une sauvegarde": the backups of the working folder, newest first, with their
// dates and sizes, and a button to pick an archive made by the export instead. Cancel
// leaves everything as it was.
class RestoreDialog : public QDialog {
    Q_OBJECT
public:
    RestoreDialog(const QList<BackupInfo>& backups, QWidget* parent = nullptr);

    // The archive or backup chosen (meaningful once the dialog was accepted).
    const QString& source() const { return m_source; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose_archive_clicked();
    void restore_clicked();

    QList<BackupInfo> m_backups;
    QTreeWidget* m_list;
    QPushButton* m_restore;
    QString m_source;
};

// The folder "Choisir une archive…" opens on: the one where the export writes its archive by
// default (the Documents folder, or the home folder when there is none), which exists.
QString archive_search_folder();

// "12,5 Mo", "840 Ko": a file size as the dialog shows it.
QString size_text(qint64 bytes);

} // namespace tolka
