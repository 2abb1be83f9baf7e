#pragma once

#include <QString>

class QProcess;

namespace tolka::test {

// Runs SQL (one statement or several) in the sqlite3 command-line tool on a database file, as
// another program writing into Tolka's database would. Returns the tool's error output, or
// "sqlite3: ..." when it could not be run; empty on success.
QString sqlite3_exec(const QString& database, const QString& sql);

// The sqlite3 tool running a script that takes the database's write lock and keeps it a while
// (for instance "BEGIN IMMEDIATE; ...; SELECT usleep(1000000); COMMIT;": usleep is the tool's
// own pause, on every system). The constructor returns once the lock is taken, so that what
// the test does next meets it; the destructor waits for the tool to end.
class SqliteSession {
public:
    SqliteSession(const QString& database, const QString& script);
    ~SqliteSession();
    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;

    bool holds_lock() const { return m_locked; }
    // Waits for the tool to end; its error output, empty on success.
    QString finish();

private:
    QProcess* m_process;
    bool m_locked = false;
};

// Whether another connection holds the write lock of the database file now.
bool write_locked(const QString& database);

// Another program holding a lock on a database file for its lifetime: a connection of its own
// inside a transaction begun with `begin` ("BEGIN IMMEDIATE": others may read, not write;
// "BEGIN EXCLUSIVE": others may do neither).
class LockHolder {
public:
    LockHolder(const QString& database, const QString& begin);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // Whether the transaction, and so the lock, was taken.
    bool holding() const { return m_holding; }

private:
    QString m_connection;
    bool m_holding = false;
};

} // namespace tolka::test
