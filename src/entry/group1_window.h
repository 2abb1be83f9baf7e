#pragma once

#include "entry/entry_widgets.h"
#include "entry/group1.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;

namespace tolka {

struct WorkingState;
class UserInterface;

// frmchgpe1: the detail of the group-1 personnel charges of one sub-section.
class Group1Window : public QDialog {
    Q_OBJECT
public:
    // The sub-section `numSSI` of section `numSI`; `subtitle`: the charges window's section
    // title and selected entry.
    Group1Window(WorkingState& state, UserInterface& ui, int numSSI, int numSI, const QString& subtitle,
                 QWidget* parent = nullptr);

    // True when OK (or Yes to the question on leaving) wrote the record: only then does the
    // charges window take the new total. Leaving otherwise discards the detail's edits.
    bool saved() const { return m_saved; }
    // "Total Charge du Groupe 1" as written, once saved.
    QString total_text() const;

    void reject() override;

private:
    void load();
    void field_left(AmountField* box);
    // The entered field that holds the focus counts as left (Escape, the close box, a
    // click() that moves no focus); with `numeric_only`, only when its text is a number.
    void leave_focused_field(bool numeric_only);
    // Runs the pending check of a field the user left; false when it failed.
    bool flush_left_field();
    bool ok_clicked();
    void quit_clicked();
    Group1Fields read_fields() const;
    void show_fields(const Group1Fields& fields);
    AmountField* box_of(QString Group1Fields::*member) const;

    WorkingState& m_state;
    UserInterface& m_ui;
    int m_numSSI;
    int m_numSI;
    QString m_subtitle;
    Bindings<Group1Fields, AmountField> m_bindings;
    AmountField* m_ces = nullptr;
    AmountField* m_groupe1 = nullptr;
    QPointer<AmountField> m_pending;
    std::optional<SubsectionKey> m_record;
    Group1Fields m_loaded;
    bool m_saved = false;
};

} // namespace tolka
