#pragma once

#include "core/table_model.h"
#include "review/referential.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolka {

class Database;
struct WorkingState;
class UserInterface;

// The year against another, from the stored amounts (charge, effmed, effnonmed), whatever the
// settings under which their tables were generated.

// One sub-section's figures in one year.
struct YearFigures {
    qint32 charges = 0;         // the charges window's "Total des charges Nettes"
    qint32 uo = 0;              // its "Nombre d'UO", as a whole number
    std::optional<double> cost; // its "Coût net de l'UO"; none without work units
    double etp_medical = 0;     // PH, interns, assistants and hospital-university staff
    double etp_nonmedical = 0;  // every category, assisted jobs aside
    QString nature_uo;          // as the charges window selects it
};

struct ComparisonLine {
    enum class Kind { Subsection, SectionTotal, EstablishmentTotal };
    Kind kind = Kind::Subsection;
    int numSI = 0;
    int typeSSI = 0;
    QString section;    // the section's short label ("Établissement" on the last line)
    QString subsection; // its label ("Total" on a total line)
    QString state;      // "nouvelle", "supprimée", or empty for a sub-section of both years
    // None: the sub-section is not in that year. A total line has both, its charges and staff
    // summed (its work units and cost are not: they are shown empty).
    std::optional<YearFigures> current;
    std::optional<YearFigures> previous;
    std::optional<ReferentialRow> referential; // the loaded range its cost is set against
};

struct Comparison {
    int annee = 0;
    int other = 0;
    bool with_referential = false; // a referential is loaded: its columns follow the fixed ones
    QList<ComparisonLine> lines;   // sub-sections, a total after each section's, the establishment's last
};

// The latest year before `annee` in which the establishment has sub-sections. Throws DbError.
std::optional<int> previous_year(Database& db, const QString& finess, int annee);
// Whether the establishment has sub-sections in the year. Throws DbError.
bool year_has_data(Database& db, const QString& finess, int annee);

// Matches the sub-sections of both years by section, type and label (letter case and outer
// spaces aside; two of one year with the same key are taken in the order of their numbers).
// A stored amount that the charges window could not compute with (not a number, or a sum
// beyond its range) gives nothing and sets `invalid`. Throws DbError.
std::optional<Comparison> compare_years(Database& db, const QString& finess, int annee, int other,
                                        const Referential& referential, QString* invalid);

// The fixed header of the comparison's table, then the referential's columns.
QStringList comparison_header(bool with_referential);

// The comparison as its files and sheet show it.
ShownTable comparison_table(const Comparison& comparison, const QString& subtitle);

// The comparison of the working year with `other` (by default the previous year with data),
// read in one transaction, as its shown table; a missing year, an invalid amount or a failed
// read is reported once, and nothing is returned. Throws nothing.
std::optional<ShownTable> comparison_shown_table(WorkingState& state, UserInterface& ui, std::optional<int> other);

// The comparison handed on in the workbook and the PDF document: the working year against the
// previous one, none when there is no previous year. An invalid amount is reported and gives
// nothing. Throws DbError.
std::optional<QList<ShownTable>> handed_comparison(WorkingState& state, UserInterface& ui);

struct ComparisonFiles {
    QString csv;
    QString html;
};

// Writes FINESS.year.comparaison.csv and .htm, and opens the page when `open`. Returns both
// paths once written; any problem is reported once and returns nothing.
std::optional<ComparisonFiles> write_comparison(WorkingState& state, UserInterface& ui, std::optional<int> other, bool open);

} // namespace tolka
