#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace tolka {

class Database;

// A number column read by a table, with the name the user knows it by.
struct AmountColumn {
    QString column; // as the query names it, e.g. "t.groupe1"
    QString label;  // e.g. "Groupe 1"
};

// How a table adds up the numbers of a source: the cost tables in double precision, the
// totals of the medical staff table in single precision.
enum class Precision { Double, Single };

// Rows of the year whose numbers a table reads. The query is
// "SELECT <columns>, <names> <rows> <naming> <filter>", `filter` taking the FINESS and the year
// as its two parameters; `naming` holds the joins that only bring names, each matching at most
// one row, so that `rows` and `filter` alone give the same rows and values; `name` makes the
// text naming a row (the sub-section) from the values of `names`.
struct AmountSource {
    QList<AmountColumn> columns;
    QStringList names;
    QString rows;   // "FROM table t" and the joins that bring values
    QString naming; // empty, or joins ending with a space
    QString filter; // "WHERE ... ORDER BY ..."
    std::function<QString(const QVariantList& names)> name;
    Precision precision = Precision::Double;
};

// A stored value that no table can show.
struct InvalidAmount {
    QString subsection;
    QString column;
};

// "Montant invalide : <sous-section>, <colonne>."
QString invalid_amount_text(const InvalidAmount& invalid);

// A sub-section's label, or its number when it has no row of the year (or no label).
QString subsection_name(const QVariant& label, const QVariant& numSSI);

// The first stored value, in source, row and column order, that is not a finite number (an
// infinity, or a text that is not a number; a missing value counts as 0), or with which the sum
// of the magnitudes read so far in its precision leaves the range of numbers, so that some
// sum of the table could not be shown. Nothing when every value can be shown. The rows are read
// one by one only when a first look at each column (its largest and smallest value and their
// count) cannot rule that out. Throws DbError.
std::optional<InvalidAmount> find_invalid_amount(Database& db, const QString& finess, qint16 annee,
                                                 const QList<AmountSource>& sources);

} // namespace tolka
