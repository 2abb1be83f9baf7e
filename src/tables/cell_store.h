#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <string>
#include <vector>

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

// The cells of `tableaux` of one establishment and year. Cells are written in batches: each one
// written waits until flush(), which inserts the waiting cells in the order of the table's index
// (numero, ligne, colonne; cells at the same place in the order written), many rows per
// statement, which costs SQLite a fraction of one statement per cell.
//
// After clear(), the year's stored cells are those of the previous run, to be replaced: a stored
// cell at the place of a new one keeps its row (its text rewritten only when it differs), so
// that regenerating a year leaves the table's index as it was instead of taking its entries out
// and putting them back in the middle of every other year's, which costs SQLite more the more
// years the file holds. The rows read back are the same either way.
class CellStore {
public:
    CellStore(Database& db, const QString& finess, qint16 annee);
    // Cells still waiting are dropped: the owner flushes, unless a failure abandons the work.
    ~CellStore();
    CellStore(const CellStore&) = delete;
    CellStore& operator=(const CellStore&) = delete;

    // Adds one cell to the waiting ones.
    void ecrit_cellule(qint16 numero, qint16 ligne, qint16 colonne, const QString& valeur);
    // The same for a text given as UTF-8 bytes (the plain text of a number), copied.
    void ecrit_cellule_utf8(qint16 numero, qint16 ligne, qint16 colonne, QByteArrayView utf8);
    // Inserts the waiting cells (the statements are prepared once and reused); after clear(),
    // each table's cells replace its stored ones, and the stored cells of the tables that got
    // no new one are deleted. Throws DbError; the waiting cells are gone either way.
    void flush();
    // The same for the waiting cells of one table only: after clear(), the first flush of a
    // table replaces its stored cells, even by none.
    void flush_table(qint16 numero);

    // Every cell of a table, stored or waiting, ordered by ligne then colonne (the waiting ones
    // after the stored ones at the same place, as a flush would put them); after clear(), the
    // stored ones only once the table has been flushed. A stored row or column
    // number that is not a 16-bit integer (written by another tool) makes the table unreadable:
    // no cell is returned and *readable, when given, is set to false.
    QList<Cell> read_table(qint16 numero, bool* readable = nullptr);
    // The waiting cells of a table, ordered by ligne then colonne (cells at the same place in
    // the order written).
    QList<Cell> waiting_cells(qint16 numero) const;

    // Every cell of this establishment and year is to be replaced by the cells written from now
    // on (flush() completes it), and every cell without finess is deleted; the waiting cells
    // are dropped.
    void clear();

    // The connection; flush the table before reading it through the connection.
    Database& db() { return m_db; }
    const QString& finess() const { return m_finess; }
    qint16 annee() const { return m_annee; }

private:
    // A waiting cell: its text is `size` bytes of m_utf8 from `start`, or m_texts[start].
    struct Waiting {
        qint16 numero;
        qint16 ligne;
        qint16 colonne;
        bool utf8;
        qsizetype start;
        qsizetype size;
    };
    void insert(std::vector<Waiting> cells);
    // Writes the cells of one table, in index order: inserted, or replacing the stored ones.
    void write_table(qint16 numero, std::vector<Waiting> cells);
    void replace_table(qint16 numero, const std::vector<Waiting>& cells);
    void delete_unreplaced_tables();
    QByteArrayView utf8(const Waiting& cell, QByteArray& converted) const;
    BulkStatement& insert_statement(std::unique_ptr<BulkStatement>& statement, int rows);
    void bind(BulkStatement& statement, int row, const Waiting& cell);
    QString text(const Waiting& cell) const;

    Database& m_db;
    QString m_finess;
    qint16 m_annee;
    std::vector<Waiting> m_waiting;
    std::string m_utf8;
    QList<QString> m_texts;
    std::unique_ptr<BulkStatement> m_insert_one;
    std::unique_ptr<BulkStatement> m_insert_many;
    // Set by clear() until flush(): the tables already replaced, sorted.
    bool m_replacing = false;
    std::vector<qint16> m_replaced;
};

} // namespace tolka
