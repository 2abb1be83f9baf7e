#pragma once

#include <QVariant>

class QComboBox;

namespace tolka {

class UserInterface;

// Selects the first entry of `list` whose text equals `value` (compared as values, so the
// number 2003 equals "2003"); that runs the list's selection handler. When no entry is equal,
// shows "Problème Valeur ... non trouvée" and leaves the selection as it was.
void combo_search(QComboBox* list, const QVariant& value, UserInterface& ui);

} // namespace tolka
