#include "support/other_program.h"

#include <QAtomicInt>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace tolka::test {

QString sqlite3_exec(const QString& database, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-bail"), database});
    if (!p.waitForStarted(10000))
        return QStringLiteral("sqlite3: ") + p.errorString();
    p.write(sql.toUtf8());
    p.write("\n");
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("sqlite3: did not finish");
    const QString errors = QString::fromUtf8(p.readAllStandardError());
    if (p.exitCode() != 0 && errors.isEmpty())
        return QStringLiteral("sqlite3: exit %1").arg(p.exitCode());
    return errors;
}

namespace {
QAtomicInt g_holders;
}

LockHolder::LockHolder(const QString& database, const QString& begin)
    : m_connection(QStringLiteral("lock-holder-%1").arg(g_holders.fetchAndAddRelaxed(1)))
{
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
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen()) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_connection);
}

} // namespace tolka::test
