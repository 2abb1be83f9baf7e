#include "tables/cell_store.h"

#include "data/database.h"

namespace tolka {

CellStore::CellStore(Database& db, const QString& finess, qint16 annee) : m_db(db), m_finess(finess), m_annee(annee) {}

CellStore::~CellStore() = default;

void CellStore::ecrit_cellule(qint16 numero, qint16 ligne, qint16 colonne, const QString& valeur)
{
    if (!m_insert)
        m_insert = std::make_unique<Query>(
            m_db, QStringLiteral("INSERT INTO tableaux (numero, ligne, colonne, valeur, finess, annee) VALUES (?, ?, ?, ?, ?, ?)"));
    // An empty text is stored as a text of length zero, never as a missing value.
    const QString text = valeur.isNull() ? QStringLiteral("") : valeur;
    // Bound as int: a 16-bit value would travel as text.
    m_insert->bind(int{numero}).bind(int{ligne}).bind(int{colonne}).bind(text).bind(m_finess).bind(int{m_annee}).exec();
}

QList<Cell> CellStore::read_table(qint16 numero)
{
    QList<Cell> cells;
    Query q(m_db, QStringLiteral("SELECT ligne, colonne, valeur FROM tableaux WHERE finess = ? AND annee = ? AND numero = ? "
                                 "ORDER BY ligne, colonne"));
    q.bind(m_finess).bind(int{m_annee}).bind(int{numero}).exec();
    while (q.next())
        cells << Cell{static_cast<qint16>(q.value(0).toInt()), static_cast<qint16>(q.value(1).toInt()), q.value(2).toString()};
    return cells;
}

void CellStore::clear()
{
    m_insert.reset();
    m_db.exec(QStringLiteral("DELETE FROM tableaux WHERE finess = ? AND annee = ?"), {m_finess, int{m_annee}});
    m_db.exec(QStringLiteral("DELETE FROM tableaux WHERE finess IS NULL"));
}

} // namespace tolka
