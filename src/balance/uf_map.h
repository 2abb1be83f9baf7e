#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tolka {

class Database;

// A functional unit of an establishment-year and the sub-section it feeds.
struct UfMapping {
    QString uf; // as uf_key() writes it
    int numSSI = -1;
    int numSI = 0;
    QString libelle; // the sub-section's label
};

// The year's map, by UF, only the mappings whose sub-section belongs to the year and can
// receive charges.
QList<UfMapping> load_uf_map(Database& db, const QString& finess, qint16 annee);

// Why a UF cannot be mapped to this sub-section (not a sub-section of the year, or one whose
// charges are entered elsewhere), or nothing.
std::optional<QString> mapping_refusal(Database& db, const QString& finess, qint16 annee, int numSSI);

// Maps the UF (compared without regard to case and outer spaces), replacing its mapping.
// Returns the refusal, having written nothing, when the sub-section cannot receive it.
std::optional<QString> map_uf(Database& db, const QString& finess, qint16 annee, const QString& uf, int numSSI);
// Unmaps the UF; false when it was not mapped.
bool unmap_uf(Database& db, const QString& finess, qint16 annee, const QString& uf);

} // namespace tolka
