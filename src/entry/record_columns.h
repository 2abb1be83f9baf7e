#pragma once

#include "data/database.h"
#include "entry/entry_routines.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tolka {

// A column of a table and the text of a record struct that shows it.
template <typename Fields>
struct Column {
    QString Fields::*member;
    const char* name;
};

// "a, b, c" or, with a suffix " = ?", "a = ?, b = ?, c = ?".
template <typename Fields>
QString column_names(const QList<Column<Fields>>& columns, const QString& suffix = QString())
{
    QStringList list;
    for (const Column<Fields>& c : columns)
        list << QString::fromLatin1(c.name) + suffix;
    return list.join(QStringLiteral(", "));
}

// Reads the columns of the row of `table` that `condition` (with bound `key`) selects into
// `fields`; false, with those texts emptied, when there is no such row.
template <typename Fields>
bool load_row(Database& db, const QString& table, const QList<Column<Fields>>& columns, const QString& condition,
              const QVariantList& key, Fields& fields)
{
    Query q(db, QStringLiteral("SELECT ") + column_names(columns) + QStringLiteral(" FROM ") + table
                    + QStringLiteral(" WHERE ") + condition);
    q.bind_all(key).exec();
    const bool found = q.next();
    for (int i = 0; i < columns.size(); ++i)
        fields.*(columns[i].member) = field_text_of(found ? q.value(i) : QVariant());
    return found;
}

// Writes the columns of the row that `condition` (with bound `key`) selects.
template <typename Fields>
void save_row(Database& db, const QString& table, const QList<Column<Fields>>& columns, const QString& condition,
              const QVariantList& key, const Fields& fields)
{
    QVariantList values;
    for (const Column<Fields>& c : columns)
        values << field_number(fields.*(c.member));
    values << key;
    db.exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + column_names(columns, QStringLiteral(" = ?"))
                + QStringLiteral(" WHERE ") + condition,
            values);
}

} // namespace tolka
