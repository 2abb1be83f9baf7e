#pragma once

#include <QString>

namespace tolka::test {

// Runs SQL (one statement or several) in the sqlite3 command-line tool on a database file, as
// another program writing into Tolka's database would. Returns the tool's error output, or
// "sqlite3: ..." when it could not be run; empty on success.
QString sqlite3_exec(const QString& database, const QString& sql);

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
