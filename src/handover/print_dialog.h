#pragma once

#include <QDialog>

class QComboBox;
class QSpinBox;

namespace tolka {

struct WorkingState;
class UserInterface;

// "Imprimer / PDF": where the tables go, "Enregistrer en PDF" (the document written in the
// working folder and opened) or one of the system's printers, and how many copies.
class PrintDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintDialog(QWidget* parent = nullptr);

    // The printer chosen; empty for "Enregistrer en PDF".
    QString printer() const;
    int copies() const;

private:
    QComboBox* m_destination;
    QSpinBox* m_copies;
};

// The "Imprimer / PDF…" button: asks where, then writes and opens the PDF document or prints
// the same pages. A failure is reported once.
void print_tables_dialog(WorkingState& state, UserInterface& ui, QWidget* parent);

} // namespace tolka
