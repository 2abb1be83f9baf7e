#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace tolka {

// A file that cannot be read as an Access database, or a table of it that ends before its
// declared rows: the French text says what and where.
class AccessError : public std::exception {
public:
    explicit AccessError(QString text);
    const char* what() const noexcept override { return m_what.constData(); }
    const QString& text() const { return m_text; }

private:
    QString m_text;
    QByteArray m_what;
};

// Whether the file starts with the header of an Access (Jet or ACE) database.
bool is_access_file(const QString& path);

enum class AccessKind { Number, Text, Other };

struct AccessColumn {
    QString name;
    AccessKind kind;
    QString type_name; // the Jet type, for messages
};

class AccessFile;

// One table read row by row, straight from the file's pages: nothing but the current row is
// held in memory.
class AccessTable {
public:
    ~AccessTable();
    AccessTable(const AccessTable&) = delete;
    AccessTable& operator=(const AccessTable&) = delete;

    const QString& name() const { return m_name; }
    const QList<AccessColumn>& columns() const { return m_columns; }
    // Position of a column, its name matched without regard to case; -1 when absent.
    int column_index(const QString& name) const;
    // Rows the table declares.
    qint64 declared_rows() const;

    // Moves to the next row; false after the last one. Throws AccessError when the file
    // ends before every declared row was read, or a value of the row lies outside its page
    // or does not have its type's size.
    bool next();
    // Number of the current row, from 1.
    qint64 row_number() const { return m_row; }

    // No value in the current row: null, or a text of no characters (the library reports
    // both alike).
    bool is_empty(int column) const;
    // The value as a number: a Jet number as stored (Byte, Integer, Long, Single, Double,
    // Currency, Decimal), or a text that reads as one ("." or "," as decimal separator).
    // Empty when the value is not a number; 0 when there is no value.
    std::optional<double> number(int column) const;
    // The value as text: Unicode text as stored (Windows-1252 in a Jet 3 file), a memo whole,
    // a number in its plain form; empty for the other types. Throws AccessError when a memo's
    // parts lie outside the file.
    QString text(int column) const;
    // The same text in UTF-8, null when there is no value. The bytes are the column's own and
    // stay valid until the column is read again; the same stored bytes as the column's last
    // value (an establishment's number on every row) are not decoded again.
    QByteArrayView utf8(int column) const;
    // Whether the column's last text read left out a NUL character or replaced half of a
    // character (a lone UTF-16 surrogate) by U+FFFD.
    bool text_changed(int column) const;

private:
    void check_row() const;
    std::string memo_bytes(const unsigned char* field, qint64 field_len) const;

    friend class AccessFile;
    struct Handle;
    explicit AccessTable(std::unique_ptr<Handle> handle);

    std::unique_ptr<Handle> m_handle;
    QString m_name;
    QList<AccessColumn> m_columns;
    qint64 m_row = 0;
};

// An Access file opened read-only: its user tables, each read on demand.
class AccessFile {
public:
    // Throws AccessError when the file is missing, unreadable, not an Access file or damaged.
    explicit AccessFile(const QString& path);
    ~AccessFile();
    AccessFile(const AccessFile&) = delete;
    AccessFile& operator=(const AccessFile&) = delete;

    const QString& path() const { return m_path; }
    // "Jet 3", "Jet 4", "ACE"...
    QString version() const;
    // Names of the user tables, as the file spells them.
    const QStringList& tables() const { return m_tables; }
    // The file's spelling of a table name matched without regard to case; empty when absent.
    QString find_table(const QString& name) const;
    // Opens a table for reading from its first row. Throws AccessError.
    std::unique_ptr<AccessTable> open_table(const QString& name);

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    QString m_path;
    QStringList m_tables;
};

} // namespace tolka
