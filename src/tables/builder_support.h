#pragma once

// Shared pieces of the cost-table builders: the cell writer, the text form of numbers and the
// reads of the entry tables that several builders make.

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>

#include "core/numbers.h"

#include <optional>

namespace tolka {

class CellStore;
class Database;

namespace builders {

// Writes the cells of one table; numbers go in as their plain text in the user's locale.
class TableWriter {
public:
    TableWriter(CellStore& cells, qint16 numero);

    void text(int ligne, int colonne, const QString& valeur);
    // Writes the plain text of `value` and returns the number that text stands for, the
    // value any later reading of the cell finds.
    double number(int ligne, int colonne, double value);
    // A value read from the database, written as its number (a missing value counts as 0).
    double field(int ligne, int colonne, const QVariant& value);

    const QLocale& locale() const { return m_locale; }

private:
    CellStore& m_cells;
    qint16 m_numero;
    QLocale m_locale;
    PlainNumbers m_numbers;
};

// A missing amount counts as 0.
inline double amount(const QVariant& value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

// The number a cell's text stands for; 0 for a text that is not a number.
double cell_value(const QString& text, const QLocale& locale);

// The value once written as plain text and read back (at most 15 significant digits).
double through_text(double value, const QLocale& locale);

// Nearest whole number, halves to the even neighbour; beyond the 32-bit range the value is
// still rounded the same way rather than cut.
double whole_amount(double value);

// A key made of two sub-section numbers.
inline qint64 pair_key(int first, int second)
{
    return (static_cast<qint64>(first) << 32) | static_cast<quint32>(second);
}

struct SubSection {
    int numSSI = 0;
    int numSI = 0;
    QString libelle;
};

// Number of sub-sections of the year in sections `first` or `second` (pass the same section
// twice for one); empty when the count yields no row.
std::optional<int> count_subsections(Database& db, const QString& finess, qint16 annee, int first, int second);

// The sub-sections of the year in sections `first` or `second`, ordered by section then number.
QList<SubSection> read_subsections(Database& db, const QString& finess, qint16 annee, int first, int second);

// A charge row of a sub-section receiving medical logistics (sections 1, 2 and 6).
struct ReceivingRow {
    int numSSI = 0;
    int numSI = 0;
    QString section_label;
    QString label;
    QVariant groupe1, groupe2, groupe3, groupe4, credexc, recsubs, nbuo;
};

// The receiving rows in the order of their columns in the medical logistics table: the c-th
// row (from 1) fills column c.
QList<ReceivingRow> read_receiving_rows(Database& db, const QString& finess, qint16 annee);

// Charge row of one sub-section, as the tables read it.
struct ChargeRow {
    QVariant groupe1, groupe2, groupe3, groupe4, credexc, recsubs, nbuo, uo;
};

// The charge rows of the year by sub-section number (the first row of each).
QHash<int, ChargeRow> read_charge_rows(Database& db, const QString& finess, qint16 annee);

// The work units of the year by (distributing, receiving) pair, the first row of each pair.
QHash<qint64, QVariant> read_distribution(Database& db, const QString& finess, qint16 annee);

// The reads that Table 1C and Table 2 both make, made at the first asking and kept for the
// rest of the run, which changes no entry table.
class SharedReads {
public:
    SharedReads(Database& db, const QString& finess, qint16 annee);

    const QHash<int, ChargeRow>& charge_rows();
    const QHash<qint64, QVariant>& distribution();

private:
    Database& m_db;
    QString m_finess;
    qint16 m_annee;
    std::optional<QHash<int, ChargeRow>> m_charge_rows;
    std::optional<QHash<qint64, QVariant>> m_distribution;
};

} // namespace builders
} // namespace tolka
