#pragma once

#include "entry/distribution.h"

#include <QDialog>

#include <functional>

namespace tolka {

struct WorkingState;
class UserInterface;
class AmountField;

// frmrepuoact: how the work units of one sub-section of section 4 or 6 were consumed by the
// clinical sub-sections, one line each.
class DistributionWindow : public QDialog {
    Q_OBJECT
public:
    // The distributing sub-section `numSSI`; `subtitle`: the section's short title and the
    // selected entry of the charges window; `declared`: reads that window's "Nombre d'UO"
    // when OK is pressed.
    DistributionWindow(WorkingState& state, UserInterface& ui, int numSSI, const QString& subtitle,
                       std::function<QString()> declared, QWidget* parent = nullptr);

    int nb_lignes() const { return static_cast<int>(m_lines.size()); }

    // Quitter, Escape and the close box: asks first when a line was edited.
    void reject() override;

private:
    void load();
    // OK: true when the lines were saved.
    bool ok_clicked();
    QList<DistributionLine> typed_lines() const;
    // Shows the stored figures again in the window's lines.
    void reload_values();

    WorkingState& m_state;
    UserInterface& m_ui;
    int m_numSSI;
    std::function<QString()> m_declared;
    QWidget* m_lines_area;
    QList<DistributionLine> m_lines;
    QList<AmountField*> m_boxes;
};

} // namespace tolka
