#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tolka {

class Database;
class UserInterface;

// What to do with an establishment and year that the working database already holds.
enum class ExistingYears {
    Refuse,  // the import is refused, listing them
    Replace, // their rows are deleted first
    Ask,     // the user is asked "Remplacer ces exercices ?" (default No)
};

struct ImportReport {
    // Rows written, per table of the data model, in its order.
    QList<QPair<QString, qint64>> rows;
    // Establishments and years imported, in order.
    QList<QPair<QString, int>> years;
    bool renumbered = false;         // sub-section numbers were changed
    bool reference_replaced = false; // the file's SI, typeSSI and catpers replaced ours
    QString reference_kept_reason;   // why ours stayed, when the file had its own
    bool config_taken = false;       // the file's config row became ours
    qint64 rows_without_subsection = 0;
    qint64 cells_without_finess = 0; // tableaux rows that are not imported
    // "FINESS ANNEE, section S, type T : label" for each label used twice under one type.
    QStringList duplicate_labels;
    // Tables and "table.colonne" of the file that the data model does not know.
    QStringList ignored;
    // Tables of the data model that the file does not have.
    QStringList missing_tables;
    // Columns of an older file that the upgrade rules filled, as "table.colonne".
    QStringList upgraded_columns;
    // "Table, ligne N, Colonne" (in words) for each text from which a NUL was left out or in
    // which half a character (a lone UTF-16 surrogate) was replaced.
    QStringList changed_texts;
    // "FINESS ANNEE, UF code : label" for each UF of the balance import mapped, in a year
    // replaced, to a sub-section that the file's year does not have (same section, type, label).
    QStringList dropped_ufs;

    // "table: N rows" lines, then "FINESS ANNEE" lines.
    QStringList summary_lines() const;
    // What the report adds to those lines, in French, one remark a line, naming tables and
    // columns in words.
    QStringList remarks() const;
    // The whole report as the application shows it, in French.
    QString text() const;
};

enum class ImportStatus {
    Done,      // imported and committed
    Refused,   // a rule refused the file; the message was shown, nothing written
    Cancelled, // the user answered No; nothing written
    Failed,    // the file or the database failed; reported, nothing written
};

struct ImportResult {
    ImportStatus status = ImportStatus::Failed;
    ImportReport report;
};

// Merges every establishment and year of the Access file into the database, in one
// transaction: any refusal or failure leaves the database as it was. Refusals and failures
// are shown through `ui` (failures through report_failure); the report is returned, not shown.
ImportResult import_access(Database& db, const QString& access_path, UserInterface& ui, ExistingYears existing);

// The name the working folder's Access file takes when it is converted: "vaviveruv2-access.mdb",
// or "vaviveruv2-access-2.mdb", ... when taken.
QString converted_access_name(const QString& working_dir);
// The Access file the last conversion kept (the highest of those names), empty when none.
QString converted_access_file(const QString& working_dir);
// The hidden name under which a conversion builds the new database.
QString conversion_file_name();

// Converts the working folder's Access database: builds a new database under a hidden name,
// imports the whole file into it (taking its configuration), then renames the Access file
// (never modifying it) and puts the new database in its place. The Access file is locked
// throughout; an interruption or a refusal leaves the folder as it was found. When the working
// database is no Access file but has no configuration and an Access file of an earlier
// conversion is beside it, imports that file into it instead.
ImportResult convert_access_database(const QString& working_dir, UserInterface& ui);

// Before start-up opens the working folder's database: when it is an Access file, says so and
// asks "Importer cette base dans Tolka ?"; when an earlier conversion's Access file is beside a
// database without configuration, says so and asks "Importer ce fichier dans Tolka ?". Yes
// converts and shows the report. Returns false when the conversion was refused or failed (the
// folder as it was found); true otherwise, No included, which leaves the folder to start-up.
bool offer_access_conversion(const QString& working_dir, UserInterface& ui);

// What the question says of an earlier conversion's Access file beside a database without
// configuration.
QString pending_access_text(const QString& access_file);
// For the command line, at a start without configuration: that text and the command that
// imports the file; empty when there is no such file.
QString pending_access_note(const QString& working_dir);

} // namespace tolka
