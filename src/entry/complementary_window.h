/*
 * Declares a dialog that edits one record through bound boxes and measures edits against the copy
 * it last loaded or saved.
 */
#pragma once

#include "entry/complementary.h"
#include "entry/entry_widgets.h"

#include <QDialog>

class QPushButton;

namespace tolka {

struct WorkingState;
class UserInterface;

// frmdatarecol: the five reconciliation amounts of the current year.
class ComplementaryWindow : public QDialog {
    Q_OBJECT
public:
    ComplementaryWindow(WorkingState& state, UserInterface& ui, QWidget* parent = nullptr);

    void reject() override;

private:
    void load();
    bool save_clicked();
    void quit_clicked();

    WorkingState& m_state;
    UserInterface& m_ui;
    Bindings<ComplementaryFields, AmountField> m_bindings;
    QPushButton* m_save;
    // Baseline for detecting edits; empty means there is no row to edit or save.
    std::optional<ComplementaryFields> m_loaded;
};

} // namespace tolka
