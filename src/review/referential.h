#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace tolka {

class Database;
class UserInterface;

// The referential of costs per work unit that a user loads (the yearly figures a national
// agency publishes, typed or pasted into a CSV file): one range per activity, or per nature of
// work unit for the rows without an activity. One referential is kept for the whole database,
// whatever the establishment and year; loading another replaces it.

struct ReferentialRow {
    QString activite;  // empty: the row of its nature of work unit
    QString nature_uo; // one of the charges window's natures, as it spells it; empty: any
    double bas = 0;
    double median = 0;
    double haut = 0;

    friend bool operator==(const ReferentialRow&, const ReferentialRow&) = default;
};

// A text as the referential compares it: outer spaces dropped, inner runs of spaces as one,
// accents and letter case left out ("  Bloc  opératoire " and "BLOC OPERATOIRE" are the same).
QString referential_key(const QString& text);

class Referential {
public:
    Referential() = default;
    explicit Referential(QList<ReferentialRow> rows);

    bool empty() const { return m_rows.isEmpty(); }
    const QList<ReferentialRow>& rows() const { return m_rows; }

    // The range a sub-section is compared with: the row whose activity is its label (case and
    // accents aside), provided that row names no other nature of work unit than the
    // sub-section's; else the row of the sub-section's nature that has no activity. Nothing
    // when neither exists.
    std::optional<ReferentialRow> range_for(const QString& label, const QString& nature_uo) const;

private:
    // A row with an activity, its nature as the referential compares it.
    struct ActivityRow {
        QString nature;
        qsizetype row = 0;
    };

    QList<ReferentialRow> m_rows;
    // Made once, as a referential is asked for the ranges of many sub-sections.
    QHash<QString, QList<ActivityRow>> m_by_activity; // the compared activity: its rows, in order
    QHash<QString, qsizetype> m_of_nature;            // the compared nature: its last row without activity
};

// What is loaded (an empty referential when nothing is). Throws DbError.
Referential load_referential(Database& db);

// The range of one sub-section of the database (its label and the nature of work unit of its
// charge row), from the loaded referential; nothing when the sub-section does not exist or no
// row applies. Throws DbError.
std::optional<ReferentialRow> subsection_referential(Database& db, int numSSI);

// Reads a referential file: ";"-separated lines "activité;nature de l'UO;bas;médian;haut",
// UTF-8 or Windows-1252, an optional header line (recognised by its first field), empty lines
// skipped. Amounts with "," or "." as decimal mark and spaces between thousands. Each row
// needs an activity or a nature (a nature the charges window offers), three numbers with
// bas <= médian <= haut, and no other row for the same activity and nature. On a fault returns
// nothing and sets `error` to the French reason, naming the line.
std::optional<QList<ReferentialRow>> parse_referential(const QByteArray& bytes, QString* error);

// Replaces the loaded referential by these rows, in one transaction. Throws DbError.
void store_referential(Database& db, const QList<ReferentialRow>& rows);
// Forgets the loaded referential. Throws DbError.
void remove_referential(Database& db);

// Loads the referential file at `path` in place of the one loaded: its rows once stored; a file
// that cannot be read (reported as a failure), a refused one ("Référentiel refusé. " and the
// reason) or a failed write is reported once and gives nothing, the loaded one kept.
std::optional<qsizetype> load_referential_file(Database& db, UserInterface& ui, const QString& path);

} // namespace tolka
