#include "tables/cell_store.h"

#include "data/database.h"

#include <limits>
#include <optional>

namespace tolka {

CellStore::CellStore(Database& db, const QString& finess, qint16 annee) : m_db(db), m_finess(finess), m_annee(annee)
{
}

CellStore::~CellStore() = default;

void CellStore::ecrit_cellule(qint16 numero, qint16 ligne, qint16 colonne, const QString& valeur)
{
    if (!m_insert) {
        m_insert = std::make_unique<BulkStatement>(
            m_db, QStringLiteral(
                      "INSERT INTO tableaux (numero, ligne, colonne, valeur, finess, annee) VALUES (?, ?, ?, ?, ?, ?)"));
        m_insert->bind(4, m_finess);
        m_insert->bind(5, m_annee);
    }
    m_insert->bind(0, numero);
    m_insert->bind(1, ligne);
    m_insert->bind(2, colonne);
    // An empty text is stored as a text of length zero, never as a missing value.
    m_insert->bind(3, valeur);
    m_insert->exec();
}

namespace {

// A stored coordinate as a 16-bit integer; nothing for a text, a fraction, a missing value or
// a number beyond 16 bits, which would otherwise be read as another cell's place.
std::optional<qint16> coordinate(const QVariant& stored)
{
    const int type = stored.typeId();
    if (stored.isNull() || (type != QMetaType::LongLong && type != QMetaType::Int))
        return std::nullopt;
    const qlonglong value = stored.toLongLong();
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(value);
}

} // namespace

QList<Cell> CellStore::read_table(qint16 numero, bool* readable)
{
    if (readable)
        *readable = true;
    QList<Cell> cells;
    BulkStatement q(m_db, QStringLiteral("SELECT ligne, colonne, valeur FROM tableaux WHERE finess = ? AND annee = ? "
                                         "AND numero = ? ORDER BY ligne, colonne"));
    q.bind(0, m_finess);
    q.bind(1, m_annee);
    q.bind(2, numero);
    while (q.next()) {
        const std::optional<qint16> ligne = coordinate(q.value(0));
        const std::optional<qint16> colonne = coordinate(q.value(1));
        if (!ligne || !colonne) {
            if (readable)
                *readable = false;
            return {};
        }
        cells << Cell{*ligne, *colonne, q.value(2).toString()};
    }
    return cells;
}

void CellStore::clear()
{
    m_insert.reset();
    m_db.exec(QStringLiteral("DELETE FROM tableaux WHERE finess = ? AND annee = ?"), {m_finess, int{m_annee}});
    m_db.exec(QStringLiteral("DELETE FROM tableaux WHERE finess IS NULL"));
}

} // namespace tolka
