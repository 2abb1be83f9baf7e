#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace tolka {

class Database;
class BulkStatement;

// One stored cell of a cost table.
struct Cell {
    qint16 ligne = 0;
    qint16 colonne = 0;
    QString valeur;
};

// Table numbers of the stored cost tables.
enum TableNumber : qint16 {
    Table1 = 1,
    Table2 = 2,
    TableSynthese = 3,
    TableFinal = 4,
    Table1B = 10,
    Table1C = 11,
};

// The cells of `tableaux` of one establishment and year.
class CellStore {
public:
    CellStore(Database& db, const QString& finess, qint16 annee);
    ~CellStore();
    CellStore(const CellStore&) = delete;
    CellStore& operator=(const CellStore&) = delete;

    // Inserts one cell (the statement is prepared once and reused). Throws DbError.
    void ecrit_cellule(qint16 numero, qint16 ligne, qint16 colonne, const QString& valeur);

    // Every cell of a table, ordered by ligne then colonne. A stored row or column number that
    // is not a 16-bit integer (written by another tool) makes the table unreadable: no cell is
    // returned and *readable, when given, is set to false.
    QList<Cell> read_table(qint16 numero, bool* readable = nullptr);

    // Deletes every cell of this establishment and year, and every cell without finess.
    void clear();

    Database& db() { return m_db; }
    const QString& finess() const { return m_finess; }
    qint16 annee() const { return m_annee; }

private:
    Database& m_db;
    QString m_finess;
    qint16 m_annee;
    std::unique_ptr<BulkStatement> m_insert;
};

} // namespace tolka
