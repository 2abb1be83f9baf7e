#pragma once

#include "setup/breakdown.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace tolka {

struct WorkingState;
class UserInterface;

// frmconfigchamp: the sub-sections of the working year, section by section, with the
// buttons that add, rename and delete them and the one that shows the breakdown page.
class BreakdownWindow : public QDialog {
    Q_OBJECT
public:
    BreakdownWindow(WorkingState& state, UserInterface& ui, QWidget* parent = nullptr);

private:
    void load();
    void remplir_si();
    void remplir_typessi();
    // Loads the grid and selects the sub-section numSSI, or the first one.
    void afficher_ssi(std::optional<int> numSSI = std::nullopt);
    void section_chosen();
    void type_chosen();
    void row_selected(int row);
    void add_clicked();
    void rename_clicked();
    void delete_clicked();
    void view_clicked();
    // After a change: the label box emptied and the grid reloaded (its first row selected).
    void after_change(EditOutcome outcome);

    std::optional<int> current_section() const;

    WorkingState& m_state;
    UserInterface& m_ui;
    QLabel* m_titre;
    QComboBox* m_si;
    QComboBox* m_type;
    QTableView* m_grid;
    QStandardItemModel* m_data;
    QLabel* m_numssi;
    QLineEdit* m_libel;
    QList<QPushButton*> m_edit_buttons;
    QList<int> m_list_si;          // numSI of each entry of the section list
    QList<int> m_list_type;        // typeSSI of each entry of the type list
    std::optional<int> m_selected; // numSSI of the selected sub-section
};

} // namespace tolka
