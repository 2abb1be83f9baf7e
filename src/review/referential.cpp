/*
 * Reads a cost file into checked rows, keeps them in one database table and finds the cost range
 * for a sub-section. On loading, the bytes are decoded and every line checked before
 * store_referential touches the table, so a refused file changes nothing. On lookup,
 * load_referential reads the table into a Referential, whose two hashes lead from a compared text
 * to positions in m_rows. Both paths compare through referential_key, so a change there alters
 * which rows count as duplicates and which are found.
 */
#include "review/referential.h"

#include "core/db_action.h"
#include "core/generated_files.h"
#include "core/numbers.h"
#include "core/user_interface.h"
#include "data/database.h"
#include "entry/charges.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

namespace tolka {

namespace {

// Header's first field, as referential_key makes it.
const QString k_header_activity = QStringLiteral("activite");

QString decode_referential_text(const QByteArray& bytes)
{
    QByteArray body = bytes;
    // Cut before either decoding: read as Windows-1252, the mark would become three characters in
    // the first field and hide the header.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    // One invalid sequence sends the whole file to Windows-1252. There "é" is the single byte E9,
    // which followed by ";" is not valid UTF-8.
    if (!utf8.hasError())
        return text;
    return decode_windows1252(body);
}

// An amount as a user types it: French (spaces between thousands, "," as decimal mark) or with
// "." as decimal mark.
std::optional<double> referential_amount(const QString& field)
{
    const QString t = field.trimmed();
    // French goes first, so the comma in "12,5" is taken as decimal mark before the C locale,
    // where it separates thousands, is tried; "12.5" is left to the second reading.
    if (const std::optional<double> french = parse_number(t, QLocale(QLocale::French, QLocale::France)))
        return french;
    return parse_number(t, QLocale::c());
}

// The charges window's spelling of a nature typed in any case and accents; empty for none,
// nothing for a name it does not offer.
std::optional<QString> known_nature(const QString& typed)
{
    const QString key = referential_key(typed);
    // An empty text inside the optional means any nature, which the caller must tell apart from
    // nullopt, an unknown name.
    if (key.isEmpty())
        return QString();
    for (const QString& name : natures_uo())
        if (referential_key(name) == key)
            return name;
    return std::nullopt;
}

QString line_error(int line, const QString& what)
{
    return QStringLiteral("Ligne %1 du référentiel : %2").arg(line).arg(what);
}

} // namespace

QString referential_key(const QString& text)
{
    // Form D splits "é" into "e" and a combining accent, which the loop then drops: "Activité"
    // ends as "activite".
    const QString decomposed = text.simplified().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toCaseFolded();
}

Referential::Referential(QList<ReferentialRow> rows) : m_rows(std::move(rows))
{
    // Positions are stored, not pointers, so the hashes stay right when a Referential is copied or
    // moved.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const ReferentialRow& row = m_rows.at(i);
        const QString nature = referential_key(row.nature_uo);
        if (row.activite.isEmpty()) {
            if (!nature.isEmpty())
                m_of_nature.insert(nature, i);
            continue;
        }
        const QString activity = referential_key(row.activite);
        // A text of spaces alone is not empty but its key is; such a row stays in m_rows without
        // being indexed.
        if (!activity.isEmpty())
            m_by_activity[activity] << ActivityRow{nature, i};
    }
}

std::optional<ReferentialRow> Referential::range_for(const QString& label, const QString& nature_uo) const
{
    const QString activity = referential_key(label);
    const QString nature = referential_key(nature_uo);
    // Remembered rather than returned at once, as a later row of the same activity may name the
    // exact nature and takes precedence.
    const ReferentialRow* of_activity_any_nature = nullptr;
    if (!activity.isEmpty()) {
        for (const ActivityRow& a : m_by_activity.value(activity)) {
            if (a.nature == nature && !nature.isEmpty())
                return m_rows.at(a.row); // the activity in the sub-section's own unit
            if (a.nature.isEmpty())
                of_activity_any_nature = &m_rows.at(a.row);
        }
    }
    if (of_activity_any_nature)
        return *of_activity_any_nature;
    // Last resort, when no row of this activity fits. A sub-section without a nature gets nothing
    // here.
    if (!nature.isEmpty())
        if (const auto of_nature = m_of_nature.constFind(nature); of_nature != m_of_nature.cend())
            return m_rows.at(*of_nature);
    return std::nullopt;
}

Referential load_referential(Database& db)
{
    QList<ReferentialRow> rows;
    Query q(db, QStringLiteral("SELECT activite, nature_uo, bas, median, haut FROM referentiel ORDER BY rowid"));
    q.exec();
    while (q.next())
        rows << ReferentialRow{q.text(QStringLiteral("activite")), q.text(QStringLiteral("nature_uo")),
                               q.number(QStringLiteral("bas")), q.number(QStringLiteral("median")),
                               q.number(QStringLiteral("haut"))};
    return Referential(std::move(rows));
}

std::optional<ReferentialRow> subsection_referential(Database& db, int numSSI)
{
    // The left join keeps a sub-section without a charge row, whose label may still match an
    // activity.
    Query q(db, QStringLiteral("SELECT SSI.libelle AS label, charge.UO AS uo FROM SSI LEFT JOIN charge ON "
                               "charge.numSSI = SSI.numSSI AND charge.finess = SSI.finess AND charge.annee = SSI.annee "
                               "WHERE SSI.numSSI = ?"));
    q.bind(numSSI).exec();
    if (!q.next())
        return std::nullopt;
    const QString label = q.text(QStringLiteral("label"));
    const QString nature = nature_for(q.text(QStringLiteral("uo")));
    // The table is read again at each call; for many sub-sections, load once and call range_for.
    return load_referential(db).range_for(label, nature);
}

std::optional<QList<ReferentialRow>> parse_referential(const QByteArray& bytes, QString* error)
{
    const QStringList lines = decode_referential_text(bytes).split(QLatin1Char('\n'));
    QList<ReferentialRow> rows;
    QSet<QString> seen;
    const auto fail = [&](int line, const QString& what) {
        if (error)
            *error = line_error(line, what);
        return std::nullopt;
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Counts blank and header lines too, so the number is the one a text editor shows.
        const int number = static_cast<int>(i) + 1;
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // Quotes have no special meaning, so a field cannot contain ";". The trimming below stops
        // at five fields: "a;b;1;2;;;" keeps an empty last amount for the number check.
        QStringList fields = line.split(QLatin1Char(';'));
        // A spreadsheet may end each line with a separator.
        while (fields.size() > 5 && fields.last().trimmed().isEmpty())
            fields.removeLast();
        // Tested before the field count, so a header with other columns passes, and only until a
        // first row is accepted.
        if (rows.isEmpty() && referential_key(fields.first()) == k_header_activity)
            continue;
        if (fields.size() != 5)
            return fail(number, QStringLiteral("5 champs attendus (activité;nature de l'UO;bas;médian;haut), %1 trouvés.")
                                    .arg(fields.size()));
        ReferentialRow row;
        row.activite = fields.at(0).simplified();
        const std::optional<QString> nature = known_nature(fields.at(1));
        if (!nature)
            return fail(number, QStringLiteral("nature de l'UO inconnue « %1 ».").arg(fields.at(1).trimmed()));
        row.nature_uo = *nature;
        if (row.activite.isEmpty() && row.nature_uo.isEmpty())
            return fail(number, QStringLiteral("ni activité ni nature de l'UO."));
        const char* names[] = {"bas", "médian", "haut"};
        double* values[] = {&row.bas, &row.median, &row.haut};
        for (int k = 0; k < 3; ++k) {
            const std::optional<double> v = referential_amount(fields.at(2 + k));
            if (!v)
                return fail(number, QStringLiteral("le coût %1 « %2 » n'est pas un nombre.")
                                        .arg(QString::fromUtf8(names[k]), fields.at(2 + k).trimmed()));
            *values[k] = *v;
        }
        // Equal costs pass: 10;10;12 is accepted, 12;10;15 is not.
        if (row.bas > row.median || row.median > row.haut)
            return fail(number, QStringLiteral("les coûts doivent aller croissant (bas, médian, haut)."));
        // Built from compared texts, so "Bloc opératoire" and "BLOC OPERATOIRE" with one nature
        // collide. Fields hold no ";", so the joined key is unambiguous.
        const QString key = referential_key(row.activite) + QLatin1Char(';') + referential_key(row.nature_uo);
        if (seen.contains(key))
            return fail(number, QStringLiteral("une autre ligne porte déjà cette activité et cette nature de l'UO."));
        seen.insert(key);
        rows << row;
    }
    // A file with only a header is refused, so loading cannot empty the table; remove_referential
    // does that.
    if (rows.isEmpty()) {
        if (error)
            *error = QStringLiteral("Le référentiel ne contient aucune ligne.");
        return std::nullopt;
    }
    return rows;
}

void store_referential(Database& db, const QList<ReferentialRow>& rows)
{
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM referentiel"));
    // known_nature returns a null QString for no nature; coalesce turns a bound NULL into the
    // empty text.
    Query q(db, QStringLiteral("INSERT INTO referentiel (activite, nature_uo, bas, median, haut) VALUES (coalesce(?, ''), "
                               "coalesce(?, ''), ?, ?, ?)"));
    for (const ReferentialRow& r : rows)
        q.bind(r.activite).bind(r.nature_uo).bind(r.bas).bind(r.median).bind(r.haut).exec();
    tx.commit();
}

void remove_referential(Database& db)
{
    db.exec(QStringLiteral("DELETE FROM referentiel"));
}

std::optional<qsizetype> load_referential_file(Database& db, UserInterface& ui, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ui.report_failure(QStringLiteral("Le fichier %1 ne peut pas être lu (%2).").arg(path, file.errorString()));
        return std::nullopt;
    }
    QString reason;
    const std::optional<QList<ReferentialRow>> rows = parse_referential(file.readAll(), &reason);
    if (!rows) {
        ui.critical(QStringLiteral("Référentiel refusé. ") + reason);
        return std::nullopt;
    }
    if (!run_db_action(ui, [&] { store_referential(db, *rows); }))
        return std::nullopt;
    return rows->size();
}

} // namespace tolka
