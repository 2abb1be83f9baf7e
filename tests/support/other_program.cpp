/*
 * Plays a second program on a test's SQLite file, so that the code under test meets foreign writes
 * and locks. Work goes either through a sqlite3 process fed on standard input or through extra
 * QSQLITE connections inside the test process. SqliteSession uses both: its process runs the
 * script, while write_locked probes from outside until the lock shows. The probes and LockHolder
 * number their connections from one counter, which keeps the names distinct.
 */
#include "support/other_program.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

namespace tolka::test {

QString sqlite3_exec(const QString& database, const QString& sql)
{
    QProcess p;
    // With -bail the tool stops at the first failing statement, so later ones never run on a
    // half-done script.
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-bail"), database});
    if (!p.waitForStarted(10000))
        return QStringLiteral("sqlite3: ") + p.errorString();
    p.write(sql.toUtf8());
    p.write("\n");
    // The tool exits at end of input; with the channel left open the wait below would run to its
    // limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("sqlite3: did not finish");
    const QString errors = QString::fromUtf8(p.readAllStandardError());
    // An empty result means success, so a silent failure needs a text of its own.
    if (p.exitCode() != 0 && errors.isEmpty())
        return QStringLiteral("sqlite3: exit %1").arg(p.exitCode());
    return errors;
}

namespace {
QAtomicInt g_holders;
}

// BEGIN IMMEDIATE asks for the write lock at once, and a zero busy timeout makes a refusal come
// back without waiting. A failed BEGIN counts as locked, a file that cannot be opened as not
// locked.
bool write_locked(const QString& database)
{
    const QString name = QStringLiteral("lock-probe-%1").arg(g_holders.fetchAndAddRelaxed(1));
    bool locked = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        db.setDatabaseName(database);
        if (db.open()) {
            QSqlQuery q(db);
            locked = !q.exec(QStringLiteral("BEGIN IMMEDIATE"));
            if (!locked)
                q.exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
    }
    // Qt wants no QSqlDatabase or QSqlQuery left on a connection being removed, hence the inner
    // scope above.
    QSqlDatabase::removeDatabase(name);
    return locked;
}

SqliteSession::SqliteSession(const QString& database, const QString& script) : m_process(new QProcess)
{
    m_process->start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-bail"), database});
    if (!m_process->waitForStarted(10000))
        return;
    m_process->write(script.toUtf8());
    m_process->write("\n");
    // Without an event loop the script only reaches the tool when its writing is waited for.
    m_process->waitForBytesWritten(10000);
    m_process->closeWriteChannel();
    QElapsedTimer waited;
    waited.start();
    // Ends on the lock, after 10 s, or when the tool exits early, as on a script error;
    // holds_lock() then stays false.
    while (!m_locked && waited.elapsed() < 10000 && m_process->state() == QProcess::Running) {
        m_locked = write_locked(database);
        if (!m_locked)
            QThread::msleep(10);
    }
}

SqliteSession::~SqliteSession()
{
    finish();
    delete m_process;
}

QString SqliteSession::finish()
{
    // waitForFinished returns false for a process that has already ended, so the state is tested
    // first. This lets the destructor call finish() again after the test did.
    if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(30000))
        return QStringLiteral("sqlite3: did not finish");
    return QString::fromUtf8(m_process->readAllStandardError());
}

LockHolder::LockHolder(const QString& database, const QString& begin)
    : m_connection(QStringLiteral("lock-holder-%1").arg(g_holders.fetchAndAddRelaxed(1)))
{
    // Qt keeps the connection under its name, so the transaction outlives these local objects
    // until the destructor looks it up.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(database);
    if (!db.open())
        return;
    QSqlQuery q(db);
    m_holding = q.exec(begin);
}

LockHolder::~LockHolder()
{
    {
        // The false keeps Qt from opening a connection whose first open failed.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen()) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_connection);
}

} // namespace tolka::test
