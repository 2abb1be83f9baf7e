#pragma once

#include "core/table_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolka {

class Database;
struct WorkingState;
class UserInterface;

// The controls a controller runs on a year before sending its restated accounts: each finding
// names a sub-section (or the whole year) and says what is wrong with its stored amounts.
// They read the stored amounts, not the generated tables, and go through the entry windows'
// own computations (calcul_totaux, calcul_groupe1), so that they judge the figures the windows
// show.

enum class ControlLevel {
    Blocking, // "bloquant": the tables would be wrong or meaningless
    Warning   // "avertissement": worth a look
};

struct ControlFinding {
    ControlLevel level = ControlLevel::Warning;
    QString code;
    int numSI = 0;      // the sub-section's section; 0 for a finding on the whole year
    int numSSI = -1;    // -1 for a finding on the whole year
    QString subsection; // its label
    QString message;
};

struct ControlOptions {
    // The change since the previous year, in per cent, beyond which VARIATION is reported.
    double variation_percent = 20;
};

// Every control on the establishment's year, the year's own findings first, then those of
// each sub-section in section and number order, the blocking ones before the warnings.
// Throws DbError.
QList<ControlFinding> run_controls(Database& db, const QString& finess, qint16 annee,
                                   const ControlOptions& options = ControlOptions());

// "bloquant" or "avertissement".
QString level_text(ControlLevel level);
qsizetype blocking_count(const QList<ControlFinding>& findings);
// "N contrôles bloquants" ("1 contrôle bloquant"); empty when there is none.
QString blocking_notice(qsizetype count);

// "NIVEAU;CODE;numSSI;sous-section;message", each field as the CSV files write it (a text
// holding ";" quoted), the numSSI empty for a finding on the whole year.
QString finding_line(const ControlFinding& finding);

// The findings as a shown table, headed "Niveau", "Code", "N° SSI", "Sous-section",
// "Message": the controls' CSV file, page, workbook sheet and printed section.
ShownTable controls_shown_table(const WorkingState& state, const QList<ControlFinding>& findings);

struct ControlFiles {
    QString csv;
    QString html;
};

// `tolka-cli check`: runs the controls and writes them to FINESS.year.controles.csv and
// FINESS.year.controles.htm. Nothing, after one reported failure, when the year cannot be read
// or a file cannot be written.
std::optional<QList<ControlFinding>> check_year(WorkingState& state, UserInterface& ui, const ControlOptions& options,
                                                ControlFiles* files = nullptr);

} // namespace tolka
