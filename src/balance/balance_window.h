#pragma once

#include "balance/balance_file.h"
#include "balance/balance_import.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tolka {

struct WorkingState;
class UserInterface;
struct ShownBlock;

// "Importer la balance": what the import of a balance will write, beside the current amounts,
// what nothing maps yet (each given a sub-section or a target here, kept for next time), what the
// rules leave out and the totals; "Importer" applies it, "Annuler" writes nothing.
class BalanceWindow : public QDialog {
    Q_OBJECT
public:
    BalanceWindow(WorkingState& state, UserInterface& ui, BalanceData balance, const QString& file,
                  QWidget* parent = nullptr);

    const BalancePlan& plan() const { return m_plan; }

private:
    void refresh();
    void unmapped_selected();
    void assign_clicked();
    void import_clicked();
    void update_import();

    WorkingState& m_state;
    UserInterface& m_ui;
    BalanceData m_balance;
    BalancePlan m_plan;
    bool m_planned = false;

    QTableWidget* m_amounts;
    QTableWidget* m_unmapped;
    QTableWidget* m_left_out;
    QComboBox* m_choice;
    QPushButton* m_assign;
    QLabel* m_totals;
    QLabel* m_remarks;
    QCheckBox* m_partial;
    QPushButton* m_import;
};

// The menu's "Importer la balance…": asks for the file, reads it (a refused file is reported),
// then shows the window.
void open_balance_import(WorkingState& state, UserInterface& ui, QWidget* parent);

} // namespace tolka
