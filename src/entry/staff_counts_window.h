#pragma once

#include "entry/entry_widgets.h"
#include "entry/staff_counts.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace tolka {

struct WorkingState;
class UserInterface;

// frmetp2: medical and non-medical staff counts of one sub-section.
class StaffCountsWindow : public QDialog {
    Q_OBJECT
public:
    // The sub-section `numSSI` of section `numSI`; `subtitle` as for the group-1 window.
    StaffCountsWindow(WorkingState& state, UserInterface& ui, int numSSI, int numSI, const QString& subtitle,
                      QWidget* parent = nullptr);

    void reject() override;

private:
    void load();
    void category_changed(int index);
    bool ok_clicked();
    // The category of the selected entry (its numcatpers), or -1.
    int selected_category() const;
    // Leaving the record (another category, Quitter): false when the user stays.
    bool leave_record();
    StaffFields read_fields() const;
    void show_fields(const StaffFields& fields);
    void load_category();

    WorkingState& m_state;
    UserInterface& m_ui;
    int m_numSI;
    QString m_subtitle;
    SubsectionKey m_key;
    QComboBox* m_choix;
    QLineEdit* m_ces = nullptr;
    Bindings<StaffFields, QLineEdit> m_bindings;
    StaffFields m_loaded;
    int m_category_index = -1;
};

} // namespace tolka
