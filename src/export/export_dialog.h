#pragma once

#include "export/export.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tolka {

// "Exporter la base": where the archive goes, the size of its volumes and whether a new
// medium is asked for before each of them. Cancel leaves everything as it was.
class ExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportDialog(QWidget* parent = nullptr);

    // What the user chose (meaningful once the dialog was accepted).
    ExportRequest request() const;

private:
    void browse_clicked();
    void update_controls();

    QLineEdit* m_destination;
    QComboBox* m_volumes;
    QSpinBox* m_custom;
    QCheckBox* m_ask;
    QPushButton* m_ok;
};

} // namespace tolka
