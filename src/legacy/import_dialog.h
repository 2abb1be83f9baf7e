#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tolka {

// "Importer une base Access…": which Access file to merge into the database. Cancel leaves
// everything as it was.
class ImportAccessDialog : public QDialog {
    Q_OBJECT
public:
    explicit ImportAccessDialog(const QString& folder, QWidget* parent = nullptr);

    // The chosen file (meaningful once the dialog was accepted).
    QString file() const;

private:
    void browse();

    QString m_folder;
    QLineEdit* m_file;
    QPushButton* m_ok;
};

} // namespace tolka
