#pragma once

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <exception>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tolka {

// A failed statement: carries the engine's text and the statement, and travels up to the
// action that ran it, which reports it once (see report_db_error in core/db_action.h).
class DbError : public std::exception {
public:
    DbError(QString engine_text, QString statement, bool locked = false, bool replaced = false);
    const char* what() const noexcept override { return m_what.constData(); }
    const QString& engine_text() const { return m_engine_text; }
    const QString& statement() const { return m_statement; }
    // The database was locked by another program (it waited, then gave up): nothing is wrong
    // with it, the action can be tried again.
    bool locked() const { return m_locked; }
    // The file the connection had opened no longer bears its name (another program put a
    // restored database in its place): nothing was written, the database must be reopened.
    bool replaced() const { return m_replaced; }

private:
    QString m_engine_text;
    QString m_statement;
    bool m_locked;
    bool m_replaced;
    QByteArray m_what;
};

// The text reporting a database locked by another program.
QString database_in_use_text();
// The text reporting an action refused because the database file was replaced under it.
QString database_replaced_text();

// Which file a path names: the same path comes to name another file when a new one is renamed
// into its place. Empty when the file cannot be reached, or where the system gives no such
// number (there a file that a program holds open cannot be replaced).
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
std::optional<FileIdentity> file_identity(const QString& path);

// The one connection of the application, to an SQLite file.
class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (and, when missing, creates) the file. Never modifies a file that is not an
    // SQLite database, is damaged or cannot be written: returns the French reason instead.
    std::optional<QString> open(const QString& path);
    void close();
    bool is_open() const;
    const QString& path() const { return m_path; }

    QSqlDatabase& handle() { return m_db; }

    // Convenience: prepare, bind every value positionally, run. Throws DbError. The text is
    // one statement: a text holding several is refused.
    void exec(const QString& sql, const QVariantList& values = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& values = {});

    int transaction_depth() const { return m_depth; }

    // Whether the file opened no longer bears the path's name (renamed over, or deleted).
    // Every statement run outside a transaction, and every transaction once it holds the
    // write lock, checks it first and throws DbError (replaced()) rather than read or write
    // the file that was replaced.
    bool file_replaced() const;

    // SQLite's own handle of the connection Qt's driver opened (same connection, same
    // transaction), or null when that driver runs another copy of SQLite than this program's,
    // whose handle this program's library must not touch.
    sqlite3* native_handle() const { return m_native; }

private:
    friend class Transaction;
    QSqlDatabase m_db;
    QString m_connection;
    QString m_path;
    sqlite3* m_native = nullptr;
    int m_depth = 0;
    std::optional<FileIdentity> m_identity;
};

// The write lock of a database file, held on a connection of its own: while it is held no
// other program (and no other connection of this one) can commit into the file, and nothing
// they wrote before is left uncommitted. Taken before a database file is replaced or
// converted, kept until it is. Released by release() or the destructor.
class WriteLock {
public:
    WriteLock();
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    // Takes the lock of the SQLite file at `path`, waiting at most `wait_ms` for another
    // program's transaction to end. A missing file has nothing to lock: nullopt, held() false.
    // Returns the French reason when the lock cannot be taken: database_in_use_text() when
    // another program holds it.
    std::optional<QString> acquire(const QString& path, int wait_ms = 300);
    void release();
    bool held() const { return m_held; }

private:
    QString m_connection;
    bool m_held = false;
};

// A prepared statement whose values are only ever bound, never spliced into the text.
// Prepare once, then bind and exec as often as needed.
class Query {
public:
    Query(Database& db, const QString& sql);
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Binds the next positional value; positions restart after each exec().
    Query& bind(const QVariant& value);
    Query& bind_all(const QVariantList& values);
    // Runs the statement; throws DbError on failure.
    Query& exec();
    bool next();
    QVariant value(int column) const;
    QVariant value(const QString& name) const;
    QString text(const QString& name) const { return value(name).toString(); }
    double number(const QString& name) const { return value(name).toDouble(); }
    int integer(const QString& name) const { return value(name).toInt(); }
    QVariant last_insert_id() const;
    int rows_affected() const;
    void finish();

private:
    Database& m_db;
    QSqlQuery m_query;
    QString m_sql;
    int m_position = 0;
};

// "INSERT INTO table (a, b) VALUES (?, ?), (?, ?)...": `rows` rows of the columns inserted by
// one statement, their values bound in order, row after row.
QString insert_rows_sql(const QString& table, const QStringList& columns, int rows);

// A statement for bulk work inside a transaction: run many times with new values, or reading
// many rows. Prepared once on the connection's SQLite handle and bound and read without Qt
// SQL's work per value (through Qt SQL when the driver's SQLite is not this program's). A
// value keeps its binding until it is bound again, so the values every run shares are bound
// once.
class BulkStatement {
public:
    BulkStatement(Database& db, const QString& sql);
    ~BulkStatement();
    BulkStatement(const BulkStatement&) = delete;
    BulkStatement& operator=(const BulkStatement&) = delete;

    // Placeholders are numbered from 0 in the order they appear. A null text is bound as the
    // empty text, never as a missing value.
    void bind(int position, qint64 value);
    void bind(int position, const QString& value);
    void bind_real(int position, double value);
    // A text given as UTF-8, copied; a null view is the empty text, as for bind().
    void bind_utf8(int position, QByteArrayView value);
    // The missing value (SQL NULL).
    void bind_null(int position);
    // Runs the statement to its end with the values bound; throws DbError on failure.
    void exec();
    // Steps to the next row of its result, running the statement on the first call; false
    // after the last row, when the next call runs it again. Throws DbError on failure.
    bool next();
    // A column of the current row, as Qt SQL gives it (a missing value is a null QVariant).
    QVariant value(int column) const;
    // value(column).toInt(), without the QVariant when the column holds an integer.
    int integer(int column) const;
    // A column of the current row when it is stored as an integer; nothing for any other value.
    std::optional<qint64> stored_integer(int column) const;
    // Whether a column of the current row is stored as a text of exactly these UTF-8 bytes.
    bool stored_text_equals(int column, QByteArrayView utf8) const;

private:
    void check_bound(int status, int position) const;
    QVariant& fallback_value(int position);
    bool step();

    QString m_sql;
    sqlite3* m_handle = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    // The texts bound, kept alive until they are bound again (SQLite reads them in place).
    std::vector<QString> m_texts;
    std::vector<std::string> m_utf8_texts;
    // Without the native handle: the Qt statement and the values it takes at each run.
    std::optional<Query> m_query;
    QVariantList m_values;
    bool m_reading = false;
};

// Runs the statements of one user action as a whole: rolls back unless commit() was
// reached. Nested guards become savepoints of the outer transaction.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& m_db;
    int m_level;
    bool m_done = false;
};

} // namespace tolka
