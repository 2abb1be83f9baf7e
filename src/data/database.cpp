/*
 * Opens an SQLite file through Qt SQL and runs statements on it, throwing DbError when one cannot
 * be prepared or run. Database::open() checks the file, connects, then records the file's identity
 * and the native handle. Query goes through Qt, while BulkStatement works on that handle directly
 * when there is one. Transaction guards share the depth counter of Database: Query looks for a
 * replaced file only while it is 0, the outermost guard having checked under the write lock.
 * Guards must end innermost first, and statements must be gone before close(). WriteLock stands
 * apart, on a connection of its own.
 */
#include "data/database.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>
#include <sys/stat.h>

namespace tolka {

namespace {
// Qt registers connections globally by name, so Database and WriteLock draw their numbers from
// this one counter. Only uniqueness matters, hence the relaxed increment.
QAtomicInt g_connection_counter;

// SQLite's primary result codes for a lock held by another connection.
constexpr int k_sqlite_busy = 5;
constexpr int k_sqlite_locked = 6;

QString engine_text(const QSqlError& error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.driverText();
    if (text.isEmpty())
        text = error.text();
    return text;
}

bool is_lock(const QSqlError& error)
{
    // The low byte of an extended result code is its primary code: 261 & 0xff gives 5, which is
    // busy. An error without a numeric code leaves ok false and is not a lock.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == k_sqlite_busy || code == k_sqlite_locked);
}

constexpr int k_sqlite_misuse = 21;

QString several_statements_text()
{
    return QStringLiteral("le texte contient plusieurs instructions SQL ; une seule est acceptée à la fois");
}

DbError statement_error(const QSqlError& error, const QString& sql)
{
    // The driver refuses a text holding several statements with SQLite's misuse code while the
    // engine itself reports no error ("not an error"): say what was refused.
    if (error.nativeErrorCode() == QString::number(k_sqlite_misuse) && error.databaseText() == QLatin1String("not an error"))
        return DbError(several_statements_text(), sql);
    return DbError(engine_text(error), sql, is_lock(error));
}

// The driver's handle when its SQLite is the library this program links: same source, and so
// (the library being shared) the same copy.
sqlite3* native_handle_of(Database& db)
{
    // Qt hands the handle over inside a QVariant, so the type name is checked before the cast:
    // reading another type as sqlite3* would give a meaningless pointer.
    const QVariant handle = db.handle().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    sqlite3* native = *static_cast<sqlite3* const*>(handle.constData());
    if (!native || db.scalar(QStringLiteral("SELECT sqlite_source_id()")).toString() != QLatin1String(sqlite3_sourceid()))
        return nullptr;
    return native;
}
} // namespace

DbError::DbError(QString engine_text, QString statement, bool locked, bool replaced)
    : m_engine_text(std::move(engine_text)), m_statement(std::move(statement)), m_locked(locked), m_replaced(replaced)
{
    // Built here because what() is noexcept and returns a pointer into this buffer. It reads the
    // members, as the parameters have been moved from.
    m_what = (m_engine_text + QStringLiteral(" [") + m_statement + QStringLiteral("]")).toUtf8();
}

QString database_in_use_text()
{
    return QStringLiteral("La base de données est utilisée par un autre programme ; réessayez.");
}

QString database_replaced_text()
{
    return QStringLiteral("La base de données a été remplacée depuis son ouverture (par une restauration faite dans une "
                          "autre fenêtre ou par tolka-cli) : rien n'a été enregistré.");
}

std::optional<FileIdentity> file_identity(const QString& path)
{
#if defined(Q_OS_WIN)
    (void)path;
    return std::nullopt;
#else
    struct stat info { };
    // stat() follows symbolic links, so the identity is that of the target file, not of the link.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino)};
#endif
}

Database::Database() : m_connection(QStringLiteral("tolka-%1").arg(g_connection_counter.fetchAndAddRelaxed(1)))
{
}

Database::~Database()
{
    close();
}

std::optional<QString> Database::open(const QString& path)
{
    close();
    QFileInfo info(path);
    if (info.exists()) {
        if (!info.isFile())
            return QStringLiteral("ce chemin n'est pas un fichier.");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("le fichier ne peut pas être lu (%1).").arg(file.errorString());
        // The signature is 15 characters and a final zero byte; the explicit size of 16 keeps that
        // zero in the comparison. A file of 10 bytes yields a shorter head and is refused too.
        const QByteArray head = file.read(16);
        file.close();
        // A zero-length file is an empty database to SQLite; anything else must carry its header.
        if (info.size() > 0 && head != QByteArray("SQLite format 3\0", 16))
            return QStringLiteral("ce fichier n'est pas une base de données SQLite (peut-être une ancienne base "
                                  "Access de la version Windows). Il n'a pas été modifié.");
        if (!info.isWritable())
            return QStringLiteral("le fichier est en lecture seule.");
    }
    // Checked even when the file exists, because SQLite creates its journal beside the database.
    // For a missing file, it is also where the database will be created.
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        return QStringLiteral("le dossier %1 n'est pas accessible en écriture.").arg(info.absolutePath());

    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(path);
    if (!m_db.open()) {
        // The reason is copied before close(), which drops the connection holding the error.
        const QString reason = engine_text(m_db.lastError());
        close();
        return QStringLiteral("ouverture impossible (%1).").arg(reason);
    }
    m_path = path;
    try {
        // The header and the schema are read, at a cost that does not grow with the file; a
        // page damaged further in is reported by the statement that reaches it. The file
        // exists from then on, and is the one whose replacement later statements watch for.
        scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        // close() emptied m_identity, so the query above ran without the replacement check. The
        // statements from here on are subject to it.
        m_identity = file_identity(path);
        // A generation run rewrites some 140 000 cells and their index entries in one
        // transaction: with SQLite's default 2 MB of page cache it would spill pages to the
        // file before the commit. The cache grows only as pages are used.
        exec(QStringLiteral("PRAGMA cache_size = -65536"));
        // Stays inside the try because it may run a query, whose DbError must also end in close()
        // and a returned reason.
        m_native = native_handle_of(*this);
    } catch (const DbError& e) {
        close();
        if (e.locked())
            return database_in_use_text();
        return QStringLiteral("la base de données est illisible ou endommagée (%1). Elle n'a pas été modifiée.")
            .arg(e.engine_text());
    }
    return std::nullopt;
}

void Database::close()
{
    if (m_db.isValid()) {
        m_db.close();
        // removeDatabase() needs every QSqlDatabase copy of the connection gone, so the member is
        // emptied before the name is removed.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_depth = 0;
    m_native = nullptr;
    m_path.clear();
    m_identity.reset();
}

bool Database::file_replaced() const
{
    if (!m_identity)
        return false;
    // A deleted file gives an empty identity, which differs from the recorded one and counts as
    // replaced. A file rewritten in place keeps its inode and does not.
    return file_identity(m_path) != m_identity;
}

bool Database::is_open() const
{
    return m_db.isValid() && m_db.isOpen();
}

void Database::exec(const QString& sql, const QVariantList& values)
{
    Query q(*this, sql);
    q.bind_all(values).exec();
}

QVariant Database::scalar(const QString& sql, const QVariantList& values)
{
    Query q(*this, sql);
    q.bind_all(values).exec();
    if (q.next())
        return q.value(0);
    return {};
}

Query::Query(Database& db, const QString& sql) : m_db(db), m_query(db.handle()), m_sql(sql)
{
    if (!db.is_open())
        throw DbError(QStringLiteral("la base de données n'est pas ouverte"), sql);
    // Rows are read once, in order, so Qt need not cache those already passed. This has to be set
    // before the statement runs.
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql))
        throw statement_error(m_query.lastError(), sql);
}

Query& Query::bind(const QVariant& value)
{
    m_query.bindValue(m_position++, value);
    return *this;
}

Query& Query::bind_all(const QVariantList& values)
{
    for (const QVariant& v : values)
        bind(v);
    return *this;
}

Query& Query::exec()
{
    // Reset before anything can throw, so that binding starts again at 0 even after a failed run:
    // bind(a).bind(b).exec() fills 0 and 1, and the next bind() fills 0.
    m_position = 0;
    // Inside a transaction the check was made once the write lock was held.
    if (m_db.transaction_depth() == 0 && m_db.file_replaced())
        throw DbError(database_replaced_text(), m_sql, false, true);
    if (!m_query.exec())
        throw statement_error(m_query.lastError(), m_sql);
    return *this;
}

bool Query::next()
{
    return m_query.next();
}

QVariant Query::value(int column) const
{
    return m_query.value(column);
}

QVariant Query::value(const QString& name) const
{
    const int index = m_query.record().indexOf(name);
    // An unknown name becomes a DbError instead of an invalid value that would read as 0 or an
    // empty text. The name is looked up at each call, so value(int) costs less in a long loop.
    if (index < 0)
        throw DbError(QStringLiteral("colonne inconnue : %1").arg(name), m_sql);
    return m_query.value(index);
}

QVariant Query::last_insert_id() const
{
    return m_query.lastInsertId();
}

int Query::rows_affected() const
{
    return m_query.numRowsAffected();
}

void Query::finish()
{
    m_query.finish();
}

QString insert_rows_sql(const QString& table, const QStringList& columns, int rows)
{
    // Needs at least one column and one row to give valid SQL, and names go in unquoted. With 2
    // columns, column 1 of row 2 (both from 0) is placeholder 2 * 2 + 1 = 5, the position
    // BulkStatement::bind() expects.
    const QString row = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))
                        + QLatin1Char(')');
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(table, columns.join(QStringLiteral(", ")), QStringList(rows, row).join(QStringLiteral(", ")));
}

BulkStatement::BulkStatement(Database& db, const QString& sql) : m_sql(sql), m_handle(db.native_handle())
{
    if (!m_handle) {
        m_query.emplace(db, sql);
        return;
    }
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(m_handle, text.constData(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &m_statement, &tail)
        != SQLITE_OK) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(m_handle));
        // The destructor does not run when a constructor throws, so the statement is finalized
        // here; a null one is accepted. The message was copied first, since further calls on the
        // handle may change it.
        sqlite3_finalize(m_statement);
        throw DbError(reason, sql);
    }
    // The tail points into `text` just after the first statement: "SELECT 1; SELECT 2" leaves "
    // SELECT 2" and is refused, while trailing spaces are accepted. A text without any statement
    // leaves m_statement null and is refused as well.
    if (!m_statement || !QByteArray(tail).trimmed().isEmpty()) {
        sqlite3_finalize(m_statement);
        throw DbError(several_statements_text(), sql);
    }
    // Sized once and never resized afterwards: SQLite holds pointers into these texts, and a
    // std::string may keep a short text inside itself, so moving the elements would leave those
    // pointers dangling.
    m_texts.resize(static_cast<size_t>(sqlite3_bind_parameter_count(m_statement)));
    m_utf8_texts.resize(m_texts.size());
}

BulkStatement::~BulkStatement()
{
    sqlite3_finalize(m_statement);
}

void BulkStatement::bind(int position, qint64 value)
{
    if (m_query) {
        fallback_value(position) = value;
        return;
    }
    check_bound(sqlite3_bind_int64(m_statement, position + 1, value), position);
}

void BulkStatement::bind(int position, const QString& value)
{
    if (m_query) {
        fallback_value(position) = value.isNull() ? QStringLiteral("") : value;
        return;
    }
    // The range is tested before the vector is indexed; check_bound() throws on SQLITE_RANGE, so
    // the lines below are not reached with a bad position.
    if (position < 0 || static_cast<size_t>(position) >= m_texts.size())
        check_bound(SQLITE_RANGE, position);
    QString& kept = m_texts[static_cast<size_t>(position)];
    kept = value;
    // SQLite numbers parameters from 1 and wants the length in bytes: "été" is 3 code units, so 6.
    // SQLITE_STATIC means it makes no copy and relies on `kept` staying unchanged until the next
    // binding.
    check_bound(sqlite3_bind_text16(m_statement, position + 1, kept.utf16(),
                                    static_cast<int>(kept.size() * sizeof(char16_t)), SQLITE_STATIC),
                position);
}

void BulkStatement::bind_real(int position, double value)
{
    if (m_query) {
        fallback_value(position) = value;
        return;
    }
    check_bound(sqlite3_bind_double(m_statement, position + 1, value), position);
}

void BulkStatement::bind_utf8(int position, QByteArrayView value)
{
    if (m_query) {
        fallback_value(position) = value.isNull() ? QStringLiteral("") : QString::fromUtf8(value);
        return;
    }
    if (position < 0 || static_cast<size_t>(position) >= m_utf8_texts.size())
        check_bound(SQLITE_RANGE, position);
    // Assigned in place: the string's storage is reused from one run to the next.
    std::string& kept = m_utf8_texts[static_cast<size_t>(position)];
    // A null view is replaced by "" so that the pointer bound is never null, which SQLite would
    // take as NULL.
    kept.assign(value.data() ? value.data() : "", static_cast<size_t>(value.size()));
    check_bound(sqlite3_bind_text(m_statement, position + 1, kept.data(), static_cast<int>(kept.size()), SQLITE_STATIC),
                position);
}

void BulkStatement::bind_null(int position)
{
    if (m_query) {
        fallback_value(position) = QVariant();
        return;
    }
    check_bound(sqlite3_bind_null(m_statement, position + 1), position);
}

QVariant& BulkStatement::fallback_value(int position)
{
    // Binding position 2 first makes a list of 3 values, the first two null until they are set.
    // The reference returned must be used at once, as a later resize may move the values.
    if (m_values.size() <= position)
        m_values.resize(position + 1);
    return m_values[position];
}

void BulkStatement::check_bound(int status, int position) const
{
    // Uses the text of the code itself, not the connection's last message: SQLITE_RANGE may come
    // from our own test, without any call to SQLite.
    if (status != SQLITE_OK)
        throw DbError(QStringLiteral("valeur %1 : %2").arg(position).arg(QString::fromUtf8(sqlite3_errstr(status))), m_sql);
}

void BulkStatement::exec()
{
    if (m_query) {
        m_query->bind_all(m_values).exec();
        return;
    }
    // Rows are discarded. step() resets the statement at the end, and a reset keeps the bindings,
    // so only the values that change need binding before the next run.
    while (step()) { }
}

bool BulkStatement::next()
{
    if (!m_query)
        return step();
    // m_reading tells a first call from a later one. With two rows the calls give true, true,
    // false, and the one after runs the statement again. It is set after exec(), so a run that
    // throws leaves it false.
    if (!m_reading) {
        m_query->bind_all(m_values).exec();
        m_reading = true;
    }
    m_reading = m_query->next();
    return m_reading;
}

bool BulkStatement::step()
{
    // No file_replaced() check is made on this path: it relies on the Transaction around the bulk
    // work, which checked when it took the lock.
    const int status = sqlite3_step(m_statement);
    if (status == SQLITE_ROW)
        return true;
    if (status != SQLITE_DONE) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(m_handle));
        // Without this reset, the statement would stay in its failed run and refuse new bindings.
        sqlite3_reset(m_statement);
        const int code = status & 0xff;
        throw DbError(reason, m_sql, code == SQLITE_BUSY || code == SQLITE_LOCKED);
    }
    sqlite3_reset(m_statement);
    return false;
}

QVariant BulkStatement::value(int column) const
{
    if (m_query)
        return m_query->value(column);
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_TEXT: {
        // The text is fetched before its size, because the call may convert it to UTF-16 and
        // change its length. 6 bytes make 3 QChars. The QString copies them, as the pointer does
        // not outlive the row.
        const auto* text = static_cast<const QChar*>(sqlite3_column_text16(m_statement, column));
        return QVariant(QString(text, sqlite3_column_bytes16(m_statement, column) / 2));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_statement, column)));
    }
    default: return {};
    }
}

int BulkStatement::integer(int column) const
{
    if (!m_query && sqlite3_column_type(m_statement, column) == SQLITE_INTEGER)
        return static_cast<int>(sqlite3_column_int64(m_statement, column));
    // Other types go through QVariant: the text "12" gives 12 and a NULL gives 0. stored_integer()
    // returns nothing for both.
    return value(column).toInt();
}

std::optional<qint64> BulkStatement::stored_integer(int column) const
{
    if (m_query) {
        const QVariant v = m_query->value(column);
        if (!v.isNull() && (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int))
            return v.toLongLong();
        return std::nullopt;
    }
    if (sqlite3_column_type(m_statement, column) != SQLITE_INTEGER)
        return std::nullopt;
    return sqlite3_column_int64(m_statement, column);
}

bool BulkStatement::stored_text_equals(int column, QByteArrayView utf8) const
{
    if (m_query) {
        const QVariant v = m_query->value(column);
        return !v.isNull() && v.typeId() == QMetaType::QString && QByteArrayView(v.toString().toUtf8()) == utf8;
    }
    if (sqlite3_column_type(m_statement, column) != SQLITE_TEXT)
        return false;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(text, sqlite3_column_bytes(m_statement, column)) == utf8;
}

Transaction::Transaction(Database& db) : m_db(db), m_level(db.m_depth)
{
    if (m_level == 0) {
        // IMMEDIATE takes the write lock now, so a database in use is reported before any work is
        // done, not at the first write.
        m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        // Checked once the lock is held: a file replaced before is seen, and one that a restore
        // would replace now waits for this transaction, as the restore takes the lock first.
        if (m_db.file_replaced()) {
            // Undone by hand, since the destructor will not run. A plain QSqlQuery is used because
            // Database::exec() at depth 0 would find the file replaced and throw before running
            // the ROLLBACK.
            QSqlQuery(m_db.handle()).exec(QStringLiteral("ROLLBACK"));
            throw DbError(database_replaced_text(), QStringLiteral("BEGIN IMMEDIATE"), false, true);
        }
    } else {
        m_db.exec(QStringLiteral("SAVEPOINT tolka_sp%1").arg(m_level));
    }
    // Raised only after the statement succeeded, so a failed BEGIN or SAVEPOINT leaves the depth
    // as it was. Guards nested in the outermost one use tolka_sp1, then tolka_sp2.
    ++m_db.m_depth;
}

Transaction::~Transaction()
{
    if (m_done || !m_db.is_open())
        return;
    --m_db.m_depth;
    // QSqlQuery reports errors by its return value, whereas Database::exec() would throw from a
    // destructor that may be running during another exception.
    QSqlQuery q(m_db.handle());
    if (m_level == 0) {
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        q.exec(QStringLiteral("ROLLBACK TO tolka_sp%1").arg(m_level));
        // ROLLBACK TO undoes the changes but leaves the savepoint in place; RELEASE removes it.
        q.exec(QStringLiteral("RELEASE tolka_sp%1").arg(m_level));
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    // The depth is still above 0 here, so Query makes no replacement check. A nested commit only
    // releases its savepoint: a rollback of the outer guard still undoes its changes.
    if (m_level == 0)
        m_db.exec(QStringLiteral("COMMIT"));
    else
        m_db.exec(QStringLiteral("RELEASE tolka_sp%1").arg(m_level));
    // Set after the statement, so that a COMMIT that throws leaves the destructor to roll back.
    m_done = true;
    --m_db.m_depth;
}

WriteLock::WriteLock() : m_connection(QStringLiteral("tolka-lock-%1").arg(g_connection_counter.fetchAndAddRelaxed(1)))
{
}

WriteLock::~WriteLock()
{
    release();
}

std::optional<QString> WriteLock::acquire(const QString& path, int wait_ms)
{
    release();
    // Tested first because opening a missing path would create an empty database there.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    std::optional<QString> problem;
    {
        // The block ends `db` and the query before release() removes the connection. On success
        // the connection stays registered and open under its name, which keeps the lock held.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(wait_ms));
        if (!db.open()) {
            problem = engine_text(db.lastError());
        } else {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("BEGIN IMMEDIATE")))
                m_held = true;
            else
                problem = is_lock(q.lastError()) ? database_in_use_text() : engine_text(q.lastError());
        }
    }
    if (!m_held)
        release();
    return problem;
}

void WriteLock::release()
{
    if (!QSqlDatabase::contains(m_connection))
        return;
    {
        // The false argument keeps Qt from reopening a connection whose opening failed. The block
        // drops this copy before removeDatabase().
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (m_held)
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_held = false;
}

} // namespace tolka
