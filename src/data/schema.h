#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace tolka {

class Database;

// Brings the file to the full set of tables and columns: creates missing tables (reference
// tables with their rows), adds the columns an older file lacks, repairs their empty
// values, and creates the indexes. Runs in one transaction, and only when schema_is_current
// finds something to do: otherwise it writes nothing. Throws DbError.
void prepare_schema(Database& db);

// True when every table, column and index is there, user_version is the latest and no value
// is left to repair. Reads only, at a cost that does not grow with the file.
bool schema_is_current(Database& db);

// The steps of prepare_schema, for the start-up sequence and the tests.
void create_missing_tables(Database& db);
void upgrade_columns(Database& db);
void repair_values(Database& db);
void create_indexes(Database& db);
// Drops the per-year indexes, for a bulk insertion that recreates them with create_indexes.
void drop_indexes(Database& db);

// Whether the file holds only what this program, or an older one, writes: our tables, each
// column and constraint declared as we declare it (an older file lacking some columns, which
// prepare_schema adds), our indexes and SQLite's own records; no trigger, view or other table.
// Returns the French reason otherwise, newer_version_text() for a file of a newer version.
// Reads only.
std::optional<QString> foreign_schema(Database& db);
QString newer_version_text();

// Column names of a table as the file declares them, in order.
QStringList table_columns(Database& db, const QString& table);
bool table_exists(Database& db, const QString& table);

} // namespace tolka
