#pragma once

#include <QString>

namespace tolka {

class Database;

// Writes a consistent copy of the open database to `path`, a file that does not exist yet or
// is empty: it holds every transaction committed by any connection, also those still in the
// write-ahead log of a database in WAL mode, and nothing of one under way. Taken with
// `VACUUM INTO`, which reads the whole database under one read transaction; the connection
// must not be inside a transaction. Throws DbError.
void snapshot_database(Database& db, const QString& path);

} // namespace tolka
