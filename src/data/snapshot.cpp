/*
 * Copies the open database to a file with one bound SQL statement.
 */
#include "data/snapshot.h"

#include "data/database.h"

#include <QDir>

namespace tolka {

void snapshot_database(Database& db, const QString& path)
{
    db.exec(QStringLiteral("VACUUM INTO ?"), {QDir::toNativeSeparators(path)});
}

} // namespace tolka
