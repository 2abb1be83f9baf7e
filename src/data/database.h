#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <exception>
#include <optional>

namespace tolka {

// A failed statement: carries the engine's text and the statement, and travels up to the
// action that ran it, which reports it once (see report_db_error in core/db_action.h).
class DbError : public std::exception {
public:
    DbError(QString engine_text, QString statement, bool locked = false);
    const char* what() const noexcept override { return m_what.constData(); }
    const QString& engine_text() const { return m_engine_text; }
    const QString& statement() const { return m_statement; }
    // The database was locked by another program (it waited, then gave up): nothing is wrong
    // with it, the action can be tried again.
    bool locked() const { return m_locked; }

private:
    QString m_engine_text;
    QString m_statement;
    bool m_locked;
    QByteArray m_what;
};

// The text reporting a database locked by another program.
QString database_in_use_text();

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

private:
    friend class Transaction;
    QSqlDatabase m_db;
    QString m_connection;
    QString m_path;
    int m_depth = 0;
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
    QSqlQuery m_query;
    QString m_sql;
    int m_position = 0;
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
