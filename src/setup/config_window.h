#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace tolka {

struct WorkingState;
class UserInterface;

// frmconfig: FINESS number, name and year of the establishment the system works on. The year
// picked in the list stays the window's own until the settings are saved: a year that may not
// be initialised never becomes the one every other window writes to.
class ConfigWindow : public QDialog {
    Q_OBJECT
public:
    ConfigWindow(WorkingState& state, UserInterface& ui, QWidget* parent = nullptr);

    // True when the window was left without any configuration: the application must end.
    bool exit_requested() const { return m_exit_requested; }

    void reject() override;

private:
    void load();
    void finess_edited(const QString& finess);
    void ok_clicked();

    WorkingState& m_state;
    UserInterface& m_ui;
    QLineEdit* m_finess;
    QLineEdit* m_libelle;
    QComboBox* m_annee;
    bool m_exit_requested = false;
};

// The configuration window the application shows at start-up when there is no configuration,
// before its main window: true when a configuration was saved.
bool configure_at_start_up(WorkingState& state, UserInterface& ui);

} // namespace tolka
