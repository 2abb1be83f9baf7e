#pragma once

class QWidget;

namespace tolka {

struct WorkingState;
class UserInterface;

// "Tableaux" > "Charger un référentiel…": the file chosen in a dialog is loaded in place of the
// loaded referential, and the number of its rows said; a refused file is said and changes nothing.
void choose_referential(WorkingState& state, UserInterface& ui, QWidget* parent);

} // namespace tolka
