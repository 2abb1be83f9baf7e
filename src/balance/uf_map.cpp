/*
 * Keeps, for an establishment and year, the table that sends a functional unit's amounts to a
 * sub-section. load_uf_map reads it back, map_uf and unmap_uf change one row, and mapping_refusal
 * decides whether a sub-section may receive a unit. Reading and writing apply the same
 * smur_blocked test to the same entry text, so a mapping that would be refused today is also left
 * out of the list, though its row stays in uf_ssi.
 */
#include "balance/uf_map.h"

#include "balance/balance_file.h"
#include "data/database.h"
#include "entry/charges.h"

#include <QVariant>

namespace tolka {

namespace {

// The text of the sub-section's entry in the charges window, which the SMUR rule reads: its
// label, then " - " and its type's label when the type has one.
QString entry_text(const QString& libelle, const QVariant& type_libelle)
{
    return type_libelle.isNull() ? libelle : libelle + QStringLiteral(" - ") + type_libelle.toString();
}

struct Subsection {
    int numSI = 0;
    QString libelle;
    QString entry;
};

std::optional<Subsection> subsection_of(Database& db, const QString& finess, qint16 annee, int numSSI)
{
    // The LEFT JOIN keeps a sub-section that has no row in typeSSI: its type label then comes back
    // null and entry_text uses the label alone. A type is matched on numSI as well, so typeSSI
    // alone does not identify it.
    Query q(db, QStringLiteral("SELECT SSI.numSI, SSI.libelle, typeSSI.libelle FROM SSI LEFT JOIN typeSSI "
                               "ON SSI.typeSSI = typeSSI.typeSSI AND SSI.numSI = typeSSI.numSI "
                               "WHERE SSI.numSSI = ? AND SSI.finess = ? AND SSI.annee = ?"));
    q.bind(numSSI).bind(finess).bind(annee).exec();
    if (!q.next())
        return std::nullopt;
    const QString libelle = q.value(1).toString();
    return Subsection{q.value(0).toInt(), libelle, entry_text(libelle, q.value(2))};
}

} // namespace

QList<UfMapping> load_uf_map(Database& db, const QString& finess, qint16 annee)
{
    QList<UfMapping> map;
    // The inner join on number, establishment and year drops a mapping whose sub-section does not
    // exist in that year.
    Query q(db, QStringLiteral("SELECT uf_ssi.uf, SSI.numSSI, SSI.numSI, SSI.libelle, typeSSI.libelle "
                               "FROM uf_ssi JOIN SSI ON SSI.numSSI = uf_ssi.numSSI AND SSI.finess = uf_ssi.finess "
                               "AND SSI.annee = uf_ssi.annee "
                               "LEFT JOIN typeSSI ON SSI.typeSSI = typeSSI.typeSSI AND SSI.numSI = typeSSI.numSI "
                               "WHERE uf_ssi.finess = ? AND uf_ssi.annee = ? ORDER BY uf_ssi.uf"));
    q.bind(finess).bind(annee).exec();
    while (q.next()) {
        UfMapping m{q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString()};
        if (!smur_blocked(m.numSI, entry_text(m.libelle, q.value(4))))
            map << m;
    }
    return map;
}

std::optional<QString> mapping_refusal(Database& db, const QString& finess, qint16 annee, int numSSI)
{
    const std::optional<Subsection> s = subsection_of(db, finess, annee, numSSI);
    if (!s)
        return QStringLiteral("La sous-section %1 n'existe pas pour l'établissement %2 en %3.")
            .arg(numSSI)
            .arg(finess)
            .arg(annee);
    if (smur_blocked(s->numSI, s->entry))
        return QStringLiteral("Les charges de la sous-section %1 (%2) se saisissent en SI 6 : aucune UF ne peut lui "
                              "être affectée.")
            .arg(numSSI)
            .arg(s->libelle);
    return std::nullopt;
}

std::optional<QString> map_uf(Database& db, const QString& finess, qint16 annee, const QString& uf, int numSSI)
{
    if (std::optional<QString> refusal = mapping_refusal(db, finess, annee, numSSI))
        return refusal;
    // uf_key gives " a12" and "A12" the same stored key, so the second call replaces the first row
    // instead of adding one. unmap_uf goes through it too, or it would miss the row.
    db.exec(QStringLiteral("INSERT OR REPLACE INTO uf_ssi (finess, annee, uf, numSSI) VALUES (?, ?, ?, ?)"),
            {finess, annee, uf_key(uf), numSSI});
    return std::nullopt;
}

bool unmap_uf(Database& db, const QString& finess, qint16 annee, const QString& uf)
{
    Query q(db, QStringLiteral("DELETE FROM uf_ssi WHERE finess = ? AND annee = ? AND uf = ?"));
    q.bind(finess).bind(annee).bind(uf_key(uf)).exec();
    return q.rows_affected() > 0;
}

} // namespace tolka
