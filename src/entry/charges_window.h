#pragma once

#include "entry/charges.h"
#include "entry/entry_widgets.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace tolka {

struct WorkingState;
class UserInterface;

// frmZudovevmain: the charges of one sub-section at a time, section tab by section tab.
class ChargesWindow : public QDialog {
    Q_OBJECT
public:
    ChargesWindow(WorkingState& state, UserInterface& ui, QWidget* parent = nullptr);

    // The selected entry's sub-section, or -1.
    int get_numSSI() const;
    // Subtitle of the secondary windows: the section title, " - ", the selected entry.
    QString subtitle() const;
    // Selects the section's tab and the sub-section's entry, as the user would (the controls
    // window opens the window on the sub-section of a finding).
    void show_subsection(int numSI, int numSSI);

    void reject() override;

private:
    void load();
    void charge_onglets();
    void charge_combo_ssi(int n);
    void affiche_si(int n);
    int selected_section() const;
    void section_selected();
    void subsection_selected();
    // Nothing to enter for the selection: empty boxes and a disabled entry area.
    void without_record();
    void tab_changed(int index);
    // Selects the section `step` tabs away, wrapping round.
    void step_section(int step);
    void entry_changed(int index);
    bool ok_clicked();
    void open_group1_clicked();
    void open_distribution_clicked();
    void open_staff_clicked();

    ChargeFields read_fields() const;
    void show_fields(const ChargeFields& fields);
    // Leaving the record: asks about unsaved edits; false when the user stays.
    bool leave_record();

    WorkingState& m_state;
    UserInterface& m_ui;
    QLabel* m_titre;
    QTabBar* m_tabs;
    QLabel* m_lblsi;
    QGroupBox* m_frame;
    QComboBox* m_choix;
    QComboBox* m_natuo;
    AmountField* m_recsub;
    AmountField* m_groupe1;
    AmountField* m_groupe2;
    AmountField* m_groupe3;
    AmountField* m_groupe4;
    AmountField* m_credexc;
    AmountField* m_sstotal;
    AmountField* m_repr111;
    AmountField* m_recsub_aut;
    AmountField* m_recsub_smur;
    AmountField* m_total;
    AmountField* m_nbuo;
    AmountField* m_coutnet;
    QPushButton* m_repuo;
    // Each text of the record and the box that shows it.
    Bindings<ChargeFields, QLineEdit> m_bindings;

    QList<SectionTab> m_sections;
    QList<SubsectionEntry> m_entries;
    int m_tab_index = -1;
    int m_entry_index = -1;
    std::optional<ChargeKey> m_record;
    // The record as shown: as computed for the fields, and as stored (what OK expects to find).
    ChargeFields m_loaded;
    ChargeFields m_stored;
};

} // namespace tolka
