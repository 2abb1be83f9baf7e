#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tolka {

struct WorkingState;
class UserInterface;

// The years offered: 2000 to the current year plus one, ascending.
QStringList offered_years();

enum class SaveOutcome {
    Saved,         // configuration written, working state set, "Configuration réalisée." shown
    FinessRefused, // a FINESS message was shown; the focus belongs in the FINESS box
    YearMissing,   // "Veuillez choisir une année." was shown
    Cancelled,     // the user cancelled a question; nothing saved
    Failed,        // a database failure was reported; nothing saved
};

class Database;

// Whether the establishment's year has at least one sub-section. Throws DbError.
bool year_has_breakdown(Database& db, const QString& finess, int annee);
// The question asked when the copy of the previous year's breakdown was chosen for `annee`
// while that year has none: OK builds the default breakdown, Annuler saves nothing.
QString no_breakdown_to_copy(int annee);

// The configuration window's "Ok": checks, the two questions, the year initialisation and the
// configuration row, all in one transaction.
SaveOutcome save_configuration(WorkingState& state, UserInterface& ui, const QString& finess, std::optional<int> year,
                               const QString& name);

} // namespace tolka
