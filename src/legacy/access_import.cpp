#include "legacy/access_import.h"

#include "core/db_action.h"
#include "core/startup.h"
#include "core/user_interface.h"
#include "data/database.h"
#include "data/establishments.h"
#include "data/schema.h"
#include "legacy/access_reader.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tolka {

namespace {

// How a column of the data model takes a value of the file: a text, a whole number (keys,
// years, numbers of sections, types, categories and cells), or an amount or count.
enum class Kind { Text, Whole, Amount };

// A column missing from the file stops the import unless `upgraded` is set; in that case it is
// reported and its values are written as null.
struct ColumnLayout {
    const char* name;
    Kind kind;
    bool upgraded = false; // one of the columns an older file may lack (the start-up upgrade)
};

// The column order of a layout is the order of all that follows from it: the values of
// LayoutReader, the columns of insert_sql() and the bound positions.
struct TableLayout {
    const char* name;
    std::initializer_list<ColumnLayout> columns;
};

constexpr Kind T = Kind::Text;
constexpr Kind W = Kind::Whole;
constexpr Kind A = Kind::Amount;

// reference_fault() takes the first two values of this layout and of the next two by position, so
// their leading columns must stay where they are.
const TableLayout k_si{"SI", {{"numSI", W}, {"libelle", T}, {"liblong", T}}};
const TableLayout k_typessi{"typeSSI", {{"numSI", W}, {"typeSSI", W}, {"libelle", T}}};
const TableLayout k_catpers{"catpers", {{"numcatpers", W}, {"numcatpers2", W}, {"libelle", T}}};
const TableLayout k_config{"config", {{"finess", T}, {"annee", W}, {"libelle", T}}};
// import_subsections() and label_key() reach these values by number, from 0 for numSSI to 5 for
// libelle, so a column added or moved here must be followed there.
const TableLayout k_ssi{"SSI", {{"numSSI", W}, {"finess", T}, {"annee", W}, {"numSI", W}, {"typeSSI", W}, {"libelle", T}}};
const TableLayout k_charge{"charge",
                           {{"finess", T},
                            {"annee", W},
                            {"numSI", W},
                            {"numSSI", W},
                            {"groupe1", A},
                            {"groupe2", A},
                            {"groupe3", A},
                            {"groupe4", A},
                            {"credexc", A},
                            {"recsubs", A},
                            {"recsubs_smur", A},
                            {"repr111", A},
                            {"recsubs_aut", A},
                            {"nbuo", A},
                            {"ces", A},
                            {"persmed", A},
                            {"UO", T},
                            {"persmed_b", A, true},
                            {"med_ded_mad", A},
                            {"med_suppl_mad", A},
                            {"reconst_hono", A},
                            {"recsubs_pmed", A, true},
                            {"persnonmed", A},
                            {"persnonmed_b", A, true},
                            {"nmed_ded_mad", A},
                            {"nmed_suppl_mad", A},
                            {"recsubs_pnmed", A, true}}};
const TableLayout k_effmed{"effmed",
                           {{"finess", T},
                            {"annee", W},
                            {"numSSI", W},
                            {"ph", A},
                            {"internes", A},
                            {"assist", A},
                            {"nbvac", A},
                            {"HospitaloU", A}}};
const TableLayout k_effnonmed{"effnonmed",
                              {{"finess", T},
                               {"annee", W},
                               {"numSSI", W},
                               {"numcatpers", W},
                               {"adm", A},
                               {"sgn", A},
                               {"reed", A},
                               {"medt", A},
                               {"ouvr", A},
                               {"ces", A}}};
const TableLayout k_recollement{"recollement",
                                {{"finess", T},
                                 {"annee", W},
                                 {"compte603", A},
                                 {"compte672", A},
                                 {"compte675", A},
                                 {"medgratuit", A},
                                 {"autres_dep", A, true}}};
const TableLayout k_ssi_repuo{"ssi_repuo", {{"finess", T}, {"annee", W}, {"nssi1", W}, {"nssi2", W}, {"nbuo", A}}};
// A file may lack finess here, but import_rows() then skips all its cells and counts them.
const TableLayout k_tableaux{
    "tableaux", {{"numero", W}, {"ligne", W}, {"colonne", W}, {"valeur", T}, {"finess", T, true}, {"annee", W, true}}};

// The eleven tables in the order of the data model (and of the report).
const TableLayout* const k_all[] = {&k_si,     &k_typessi,   &k_catpers,     &k_config,    &k_ssi,     &k_charge,
                                    &k_effmed, &k_effnonmed, &k_recollement, &k_ssi_repuo, &k_tableaux};
// The tables searched for years already held, and emptied when a year is replaced. Each needs the
// columns finess and annee; config has them too but is left out, so replacing a year leaves the
// configuration alone.
const TableLayout* const k_per_year[] = {&k_ssi,         &k_charge,    &k_effmed,  &k_effnonmed,
                                         &k_recollement, &k_ssi_repuo, &k_tableaux};

constexpr qint64 k_largest_subsection = 32767;
constexpr int k_first_year = 1900;
constexpr int k_last_year = 9999;
// Whole numbers as a Long column holds them.
constexpr double k_smallest_whole = -2147483648.0;
constexpr double k_largest_whole = 2147483647.0;
constexpr double k_amount_limit = 1e15;

QString name_of(const TableLayout& layout)
{
    return QString::fromLatin1(layout.name);
}

// The words the report uses for the tables and the columns of the data model.
const QHash<QString, QString>& captions()
{
    static const QHash<QString, QString> words = {
        {QStringLiteral("SI"), QStringLiteral("Sections")},
        {QStringLiteral("typeSSI"), QStringLiteral("Types de sous-sections")},
        {QStringLiteral("catpers"), QStringLiteral("Catégories de personnel")},
        {QStringLiteral("config"), QStringLiteral("Configuration")},
        {QStringLiteral("SSI"), QStringLiteral("Sous-sections")},
        {QStringLiteral("charge"), QStringLiteral("Charges")},
        {QStringLiteral("effmed"), QStringLiteral("Effectifs médicaux")},
        {QStringLiteral("effnonmed"), QStringLiteral("Effectifs non médicaux")},
        {QStringLiteral("recollement"), QStringLiteral("Récollement")},
        {QStringLiteral("ssi_repuo"), QStringLiteral("Répartition des unités d'œuvre")},
        {QStringLiteral("tableaux"), QStringLiteral("Tableaux générés")},
        {QStringLiteral("libelle"), QStringLiteral("Libellé")},
        {QStringLiteral("liblong"), QStringLiteral("Libellé long")},
        {QStringLiteral("finess"), QStringLiteral("FINESS")},
        {QStringLiteral("UO"), QStringLiteral("Unité d'œuvre")},
        {QStringLiteral("valeur"), QStringLiteral("Valeur")},
        {QStringLiteral("annee"), QStringLiteral("Année")},
        {QStringLiteral("persmed_b"), QStringLiteral("Personnel médical brut")},
        {QStringLiteral("persnonmed_b"), QStringLiteral("Personnel non médical brut")},
        {QStringLiteral("recsubs_pmed"), QStringLiteral("Recettes subsidiaires du personnel médical")},
        {QStringLiteral("recsubs_pnmed"), QStringLiteral("Recettes subsidiaires du personnel non médical")},
        {QStringLiteral("autres_dep"), QStringLiteral("Autres dépenses")},
    };
    return words;
}

QString table_caption(const TableLayout& layout)
{
    return captions().value(name_of(layout), name_of(layout));
}

// A column of the data model in words.
QString column_caption(const ColumnLayout& column)
{
    const QString name = QString::fromLatin1(column.name);
    return captions().value(name, name);
}

// A table or "table.colonne" of the file in words, for the report: "Charges, Personnel médical
// brut"; a name the data model does not have stays as the file spells it.
QString caption_of(const QString& name)
{
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString table = dot < 0 ? name : name.left(dot);
    const QString t = captions().value(table, table);
    if (dot < 0)
        return t;
    const QString column = name.mid(dot + 1);
    return QStringLiteral("%1, %2").arg(t, captions().value(column, QStringLiteral("colonne %1").arg(column)));
}

QString captions_of(const QStringList& names)
{
    QStringList words;
    for (const QString& name : names)
        words << caption_of(name);
    return words.join(QStringLiteral(" ; "));
}

// A rule of the import that the file breaks: shown to the user, nothing written.
struct Refusal {
    QString text;
};

// The years that the database already holds, found when the import first meets them.
struct Conflicts {
    QStringList years;
};

using YearKey = QPair<QString, int>;

QString year_text(const YearKey& key)
{
    return key.first + QLatin1Char(' ') + QString::number(key.second);
}

// A text of the file as ours: an empty value is the empty text, never a missing one.
QString text_of(QByteArrayView utf8)
{
    return utf8.isEmpty() ? QStringLiteral("") : QString::fromUtf8(utf8);
}

// A value of a row in a column of the data model, as it is bound.
struct Value {
    // Missing is bound as null, distinct from an empty text or a zero, which keep their own types.
    enum class Type { Missing, Whole, Amount, Text };
    Type type = Type::Missing;
    qint64 whole = 0;    // Whole
    double amount = 0;   // Amount
    QByteArrayView text; // Text, in UTF-8: the reader's bytes, valid until its next row
};

void bind_value(BulkStatement& statement, int position, const Value& v)
{
    switch (v.type) {
    case Value::Type::Missing: statement.bind_null(position); break;
    case Value::Type::Whole: statement.bind(position, v.whole); break;
    case Value::Type::Amount: statement.bind_real(position, v.amount); break;
    case Value::Type::Text: statement.bind_utf8(position, v.text); break;
    }
}

// A table of the file read through the columns of the data model: values come out in the
// order of the table's layout, ready to be bound.
class LayoutReader {
public:
    LayoutReader(AccessFile& file, const TableLayout& layout, ImportReport& report) : m_layout(layout), m_report(report)
    {
        m_table = file.open_table(file.find_table(name_of(layout)));
        for (const ColumnLayout& c : layout.columns) {
            const QString column = QString::fromLatin1(c.name);
            const int index = m_table->column_index(column);
            if (index < 0) {
                if (!c.upgraded)
                    throw Refusal{
                        QStringLiteral("Le fichier ne peut pas être importé : la colonne %2 manque dans la table %1.")
                            .arg(name_of(layout), column)};
                report.upgraded_columns << name_of(layout) + QLatin1Char('.') + column;
            }
            m_index << index;
        }
        for (const AccessColumn& c : m_table->columns()) {
            bool known = false;
            for (const ColumnLayout& s : layout.columns)
                known = known || c.name.compare(QString::fromLatin1(s.name), Qt::CaseInsensitive) == 0;
            if (!known)
                report.ignored << name_of(layout) + QLatin1Char('.') + c.name;
        }
        m_values.resize(static_cast<size_t>(m_index.size()));
    }

    // Matches the exact spelling of the layout and returns -1 for an unknown name. The accessors
    // below do not check for that, so callers must ask for names the layout holds.
    int position(const char* column) const
    {
        int i = 0;
        for (const ColumnLayout& c : m_layout.columns) {
            if (qstrcmp(c.name, column) == 0)
                return i;
            ++i;
        }
        return -1;
    }

    // Tells whether the file has the column at all; an empty value in an existing column still
    // gives true.
    bool has(int position) const { return m_index.at(position) >= 0; }

    // Reads the next row; false after the last. Throws Refusal on a value that is not a
    // number in a number column, AccessError on a damaged file.
    bool next()
    {
        if (!m_table->next())
            return false;
        int i = 0;
        for (const ColumnLayout& c : m_layout.columns) {
            // The values are overwritten in place, so a reference taken from at() shows the new
            // row after this.
            read(m_values[static_cast<size_t>(i)], c, m_index.at(i));
            ++i;
        }
        return true;
    }

    const Value& at(int position) const { return m_values[static_cast<size_t>(position)]; }
    // A whole number of the current row (a missing value is 0).
    qint64 whole(int position) const { return at(position).whole; }
    // A text of the current row (a missing value is empty).
    QByteArrayView text(int position) const { return at(position).text; }
    // Changes the number but not the type, so it reaches the database only where the value was
    // read as Whole. That holds for the sub-section columns, which are whole numbers and not
    // upgraded ones.
    void set_whole(int position, qint64 value) { m_values[static_cast<size_t>(position)].whole = value; }

    // The current row as Qt SQL values: a missing value is a null text or number.
    QVariantList variants() const
    {
        // Texts are copied out of the reader's bytes here, so the list outlives the row, unlike
        // the views given by at().
        QVariantList row;
        int i = 0;
        for (const ColumnLayout& c : m_layout.columns) {
            const Value& v = at(i++);
            switch (v.type) {
            case Value::Type::Missing:
                row << (c.kind == Kind::Text ? QVariant(QMetaType::fromType<QString>())
                                             : QVariant(QMetaType::fromType<double>()));
                break;
            case Value::Type::Whole: row << v.whole; break;
            case Value::Type::Amount: row << v.amount; break;
            case Value::Type::Text: row << text_of(v.text); break;
            }
        }
        return row;
    }

    qint64 row_number() const { return m_table->row_number(); }

private:
    // "table charge, ligne 2, colonne groupe2" for the current row.
    QString place(int index) const
    {
        return QStringLiteral("table %1, ligne %2, colonne %3")
            .arg(name_of(m_layout))
            .arg(m_table->row_number())
            .arg(m_table->columns().at(index).name);
    }

    Refusal refusal(int index, const QString& why) const
    {
        return Refusal{QStringLiteral("Le fichier ne peut pas être importé : %1 : « %2 » %3.")
                           .arg(place(index), m_table->text(index), why)};
    }

    void read(Value& value, const ColumnLayout& c, int index) const
    {
        value.whole = 0;
        value.text = {};
        // A column the file lacks stays empty until the upgrade's repairs fill it.
        // So does an empty value of one of those columns, as start-up would have filled it.
        if (index < 0 || (c.upgraded && m_table->is_empty(index))) {
            value.type = Value::Type::Missing;
            return;
        }
        const AccessColumn& column = m_table->columns().at(index);
        if (c.kind == Kind::Text) {
            if (column.kind == AccessKind::Other)
                throw Refusal{QStringLiteral("Le fichier ne peut pas être importé : %1 est de type %2, ni texte ni nombre.")
                                  .arg(place(index), column.type_name)};
            value.type = Value::Type::Text;
            value.text = m_table->utf8(index);
            // A NUL left out, or half a character replaced: said in the report.
            if (m_table->text_changed(index))
                m_report.changed_texts << QStringLiteral("%1, ligne %2, %3")
                                              .arg(table_caption(m_layout))
                                              .arg(m_table->row_number())
                                              .arg(column_caption(c));
            return;
        }
        const std::optional<double> number = m_table->number(index);
        if (!number || (c.kind == Kind::Whole && *number != std::floor(*number)))
            throw refusal(index,
                          number ? QStringLiteral("n'est pas un nombre entier") : QStringLiteral("n'est pas un nombre"));
        if (c.kind == Kind::Whole) {
            // A year as the configuration takes it; any other whole number is a key or a
            // number of a Long column.
            if (qstrcmp(c.name, "annee") == 0) {
                if (*number < k_first_year || *number > k_last_year)
                    throw refusal(index,
                                  QStringLiteral("n'est pas une année de %1 à %2").arg(k_first_year).arg(k_last_year));
            } else if (*number < k_smallest_whole || *number > k_largest_whole) {
                throw refusal(index, QStringLiteral("dépasse les limites d'un numéro (%1 à %2)")
                                         .arg(qint64(k_smallest_whole))
                                         .arg(qint64(k_largest_whole)));
            }
            value.type = Value::Type::Whole;
            value.whole = qint64(*number);
        } else {
            // What the tables can add up and show to the cent: finite, at most 15 digits
            // before the decimal mark.
            if (std::isnan(*number))
                throw refusal(index, QStringLiteral("n'est pas un nombre"));
            if (!(std::fabs(*number) < k_amount_limit))
                throw refusal(index,
                              QStringLiteral("dépasse les limites d'un montant (au plus 15 chiffres avant la virgule)"));
            value.type = Value::Type::Amount;
            value.amount = *number;
        }
    }

    const TableLayout& m_layout;
    ImportReport& m_report;
    std::unique_ptr<AccessTable> m_table;
    // Index in the file of each layout column, -1 when absent.
    QList<int> m_index;
    std::vector<Value> m_values;
};

// The insertion of `rows` rows of the layout's columns by one statement.
QString insert_sql(const TableLayout& layout, int rows = 1)
{
    QStringList columns;
    for (const ColumnLayout& c : layout.columns)
        columns << QString::fromLatin1(c.name);
    return insert_rows_sql(name_of(layout), columns, rows);
}

// Writes the rows of a per-year table k_rows at a time through one statement of that many
// rows: SQLite's own work at each run of a statement (opening the table, finding its last
// row, closing) is shared by them, about half the cost of an insertion. The rows wait in
// the writer, their texts copied, until there are enough or finish() is called; the last ones
// go one by one.
class RowWriter {
public:
    // The widest layout, charge, has 27 columns, so its batch binds 32 * 27 = 864 values. A larger
    // batch must stay within SQLite's limit on bound parameters.
    static constexpr int k_rows = 32;

    RowWriter(Database& db, const TableLayout& layout)
        : m_columns(int(layout.columns.size())), m_batch(db, insert_sql(layout, k_rows)), m_single(db, insert_sql(layout)),
          m_values(static_cast<size_t>(k_rows * m_columns)), m_texts(m_values.size())
    {
    }

    // Queues the reader's current row in the next free slot, and writes all the slots once the
    // batch is full. With 70 rows, two batches go out and six rows wait for finish().
    void add(const LayoutReader& reader)
    {
        const size_t first = static_cast<size_t>(m_waiting * m_columns);
        for (int c = 0; c < m_columns; ++c) {
            Value& v = m_values[first + size_t(c)];
            v = reader.at(c);
            // The reader's text lives only until its next row, so the bytes are copied and the
            // view is turned to the copy. m_texts is never resized, so these pointers hold until
            // the slot is filled again.
            if (v.type == Value::Type::Text) {
                std::string& text = m_texts[first + size_t(c)];
                // A view without data may hold a null pointer, which std::string::assign() must
                // not be given.
                text.assign(v.text.data() ? v.text.data() : "", size_t(v.text.size()));
                v.text = QByteArrayView(text.data(), qsizetype(text.size()));
            }
        }
        if (++m_waiting == k_rows) {
            bind_rows(m_batch, 0, k_rows);
            m_batch.exec();
            m_waiting = 0;
        }
    }

    // Must be called after the last add(), since no destructor writes the rows still waiting and
    // fewer than k_rows cannot fill the batch statement. It does nothing when none wait.
    void finish()
    {
        for (int r = 0; r < m_waiting; ++r) {
            bind_rows(m_single, r, 1);
            m_single.exec();
        }
        m_waiting = 0;
    }

private:
    // Binds `rows` consecutive slots from `first_row` on. With five columns, slot 3 begins at
    // value 15, while the statement's own positions still begin at 0.
    void bind_rows(BulkStatement& statement, int first_row, int rows) const
    {
        const int first = first_row * m_columns;
        for (int i = 0; i < rows * m_columns; ++i)
            bind_value(statement, i, m_values[static_cast<size_t>(first + i)]);
    }

    // Declared before the vectors because members are initialised in declaration order: the size
    // of m_values is computed from it, and that of m_texts from m_values.
    int m_columns;
    BulkStatement m_batch;
    BulkStatement m_single;
    std::vector<Value> m_values;
    std::vector<std::string> m_texts;
    int m_waiting = 0;
};

// A row of SSI held in memory, since all must be seen before any number is settled. `number` stays
// the file's own even after values[0] has taken the new one, and `row` serves the error message.
struct SubSection {
    qint64 number;
    QVariantList values; // in the order of k_ssi
    qint64 row;
};

// The rules every reference data keeps: the six sections labelled "SI n", at most 17 types
// within them, general and medical logistics, and the staff categories 2 to 4 offered.
QString reference_fault(const QList<QVariantList>& sections, const QList<QVariantList>& types,
                        const QList<QVariantList>& categories)
{
    // Keyed by number, so a number given twice shows as fewer labels than rows: sections 1, 1, 2,
    // 3, 4, 5 are six rows but leave five labels.
    QMap<qint64, QString> labels;
    for (const QVariantList& s : sections)
        labels.insert(s.at(0).toLongLong(), s.at(1).toString());
    if (sections.size() != 6 || labels.size() != 6)
        return QStringLiteral("SI doit avoir 6 sections");
    // The numbers must be exactly 1 to 6; an absent one yields an empty label and fails here.
    for (qint64 n = 1; n <= 6; ++n)
        if (labels.value(n) != QStringLiteral("SI %1").arg(n))
            return QStringLiteral("la section %1 doit s'appeler « SI %1 »").arg(n);
    if (types.size() > 17)
        return QStringLiteral("au plus 17 types de sous-sections");
    QSet<QPair<qint64, qint64>> pairs;
    for (const QVariantList& t : types) {
        const qint64 section = t.at(0).toLongLong();
        if (section < 1 || section > 6)
            return QStringLiteral("un type appartient à la section %1, qui n'existe pas").arg(section);
        // A repeated pair vanishes in the set, which the comparison of sizes below then reveals.
        pairs.insert({section, t.at(1).toLongLong()});
    }
    if (pairs.size() != types.size())
        return QStringLiteral("un type de sous-section est en double");
    if (!pairs.contains({5, 1}) || !pairs.contains({5, 2}))
        return QStringLiteral("la section 5 doit avoir les types 1 et 2");
    // A category counts as offered when its numcatpers2 is 2. The sets must match exactly, so a
    // further category offered is a fault just as a missing one is.
    QSet<qint64> offered;
    for (const QVariantList& c : categories)
        if (c.at(1).toLongLong() == 2)
            offered.insert(c.at(0).toLongLong());
    if (offered != QSet<qint64>{2, 3, 4})
        return QStringLiteral("les catégories de personnel proposées doivent être 2, 3 et 4");
    // An empty text means that no rule is broken.
    return {};
}

class Importer {
public:
    // Replace alone allows a year already held to be emptied; under another policy such a year
    // ends in Conflicts.
    Importer(Database& db, AccessFile& file, ExistingYears policy)
        : m_db(db), m_file(file), m_replace(policy == ExistingYears::Replace)
    {
    }

    ImportReport run()
    {
        Transaction tx(m_db);
        bool known = false;
        for (const TableLayout* layout : k_all) {
            const bool present = !m_file.find_table(name_of(*layout)).isEmpty();
            known = known || present;
            if (!present)
                m_report.missing_tables << name_of(*layout);
        }
        if (!known)
            throw Refusal{QStringLiteral("Le fichier %1 n'est pas une base de l'ancien programme : aucune de ses tables "
                                         "n'est connue.")
                              .arg(QDir::toNativeSeparators(m_file.path()))};
        for (const QString& table : m_file.tables()) {
            bool ours = false;
            for (const TableLayout* layout : k_all)
                ours = ours || table.compare(name_of(*layout), Qt::CaseInsensitive) == 0;
            if (!ours)
                m_report.ignored << table;
        }

        read_existing();
        // Into a database without years (the usual case, a new one), the per-year indexes are
        // built once at the end rather than kept up to date row by row.
        if (!m_has_year_rows)
            drop_indexes(m_db);
        import_reference();
        import_subsections();
        import_rows(k_charge, {"numSSI"});
        import_rows(k_effmed, {"numSSI"});
        import_rows(k_effnonmed, {"numSSI"});
        import_rows(k_recollement, {});
        import_rows(k_ssi_repuo, {"nssi1", "nssi2"});
        import_rows(k_tableaux, {});
        if (!m_conflicts.isEmpty())
            throw Conflicts{m_conflicts};
        restore_uf_maps();
        import_config();
        // Columns an older file lacks get the values start-up gives them.
        repair_values(m_db);
        create_indexes(m_db);
        tx.commit();

        QList<QPair<QString, qint64>> rows;
        for (const TableLayout* layout : k_all)
            rows.append({name_of(*layout), m_written.value(name_of(*layout))});
        m_report.rows = rows;
        return m_report;
    }

private:
    void read_existing()
    {
        for (const TableLayout* layout : k_per_year) {
            const QString table = name_of(*layout);
            // A held year is a pair of establishment and year found in any per-year table, so one
            // with staff rows but no sub-sections still counts.
            Query q(m_db, QStringLiteral("SELECT DISTINCT finess, annee FROM %1 WHERE finess IS NOT NULL").arg(table));
            q.exec();
            while (q.next())
                m_existing.insert({q.value(0).toString(), q.value(1).toInt()});
            // Asked separately because rows without finess are left out of the years above, yet
            // still mean that the database is not empty.
            m_has_year_rows = m_has_year_rows
                              || m_db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(table)).toBool();
        }
        // Each number is kept with its year, so that numbers of a year being replaced can be told
        // from the others.
        Query numbers(m_db, QStringLiteral("SELECT numSSI, finess, annee FROM SSI"));
        numbers.exec();
        while (numbers.next())
            m_used_numbers.insert(numbers.value(0).toLongLong(), {numbers.value(1).toString(), numbers.value(2).toInt()});
        // Numbers are never given twice: the largest ever given counts, even when deleted since.
        m_largest = std::max(m_db.scalar(QStringLiteral("SELECT max(numSSI) FROM SSI")).toLongLong(),
                             m_db.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'SSI'")).toLongLong());
    }

    // Reads a whole table into memory; an absent table gives no rows. import_rows() streams its
    // tables instead.
    QList<QVariantList> read_all(const TableLayout& layout)
    {
        QList<QVariantList> rows;
        if (m_file.find_table(name_of(layout)).isEmpty())
            return rows;
        LayoutReader reader(m_file, layout, m_report);
        while (reader.next())
            rows << reader.variants();
        return rows;
    }

    void import_reference()
    {
        // The three tables are replaced together or not at all. When the file lacks one, the
        // database keeps its own and no reason is recorded.
        const bool complete = !m_file.find_table(name_of(k_si)).isEmpty() && !m_file.find_table(name_of(k_typessi)).isEmpty()
                              && !m_file.find_table(name_of(k_catpers)).isEmpty();
        // Read even when they will not be used, so that a missing column or a bad value still
        // refuses the import and unknown columns are still reported.
        const QList<QVariantList> sections = read_all(k_si);
        const QList<QVariantList> types = read_all(k_typessi);
        const QList<QVariantList> categories = read_all(k_catpers);
        // Sub-sections already in the database rest on its present sections and types, so these
        // are replaced only when there are no per-year rows.
        if (complete && !m_has_year_rows) {
            const QString fault = reference_fault(sections, types, categories);
            if (fault.isEmpty()) {
                for (const auto& [layout, rows] :
                     {std::pair{&k_si, &sections}, {&k_typessi, &types}, {&k_catpers, &categories}}) {
                    m_db.exec(QStringLiteral("DELETE FROM %1").arg(name_of(*layout)));
                    Query insert(m_db, insert_sql(*layout));
                    for (const QVariantList& row : *rows)
                        insert.bind_all(row).exec();
                    m_written[name_of(*layout)] = rows->size();
                }
                m_report.reference_replaced = true;
            } else {
                // A fault here does not refuse the file: the import goes on with the database's
                // own reference data, and remarks() gives the reason.
                m_report.reference_kept_reason = fault;
            }
        } else if (complete) {
            m_report.reference_kept_reason = QStringLiteral("la base contient déjà des exercices");
        }
        // Read back from the database rather than the file, so that sub-sections are checked
        // against the types in force after any replacement.
        Query q(m_db, QStringLiteral("SELECT numSI, typeSSI FROM typeSSI"));
        q.exec();
        while (q.next())
            m_types.insert({q.value(0).toLongLong(), q.value(1).toLongLong()});
    }

    void import_subsections()
    {
        QList<SubSection> subsections;
        if (!m_file.find_table(name_of(k_ssi)).isEmpty()) {
            LayoutReader reader(m_file, k_ssi, m_report);
            while (reader.next())
                subsections << SubSection{reader.whole(0), reader.variants(), reader.row_number()};
        }
        std::stable_sort(subsections.begin(), subsections.end(),
                         [](const SubSection& a, const SubSection& b) { return a.number < b.number; });

        // A year being replaced gives its numbers back.
        QSet<YearKey> replaced;
        if (m_replace)
            for (const SubSection& s : subsections)
                replaced.insert({s.values.at(1).toString(), s.values.at(2).toInt()});
        bool clash = false;
        for (int i = 0; i < subsections.size(); ++i) {
            const SubSection& s = subsections.at(i);
            if (i > 0 && subsections.at(i - 1).number == s.number)
                throw Refusal{QStringLiteral("Le fichier ne peut pas être importé : le numéro de sous-section %1 est donné "
                                             "deux fois dans la table SSI.")
                                  .arg(s.number)};
            const QPair<qint64, qint64> type{s.values.at(3).toLongLong(), s.values.at(4).toLongLong()};
            if (!m_types.contains(type))
                throw Refusal{
                    QStringLiteral("Le fichier ne peut pas être importé : la sous-section %1 (table SSI, ligne %2) "
                                   "est de la section %3, type %4, qui n'existe pas dans cette base.")
                        .arg(s.number)
                        .arg(s.row)
                        .arg(type.first)
                        .arg(type.second)};
            const auto used = m_used_numbers.constFind(s.number);
            clash = clash || (used != m_used_numbers.cend() && !replaced.contains(*used));
        }
        m_report.renumbered = clash;
        for (int i = 0; i < subsections.size(); ++i) {
            const qint64 number = clash ? m_largest + 1 + i : subsections.at(i).number;
            if (number > k_largest_subsection)
                throw Refusal{
                    QStringLiteral("Le fichier ne peut pas être importé : ses sous-sections prendraient des numéros "
                                   "au-delà de %1.")
                        .arg(k_largest_subsection)};
            m_numbers.insert(subsections.at(i).number, number);
        }

        // The years replaced are emptied before any number is given again: a year added may
        // take the numbers of one replaced.
        for (const SubSection& s : subsections)
            take_year(s.values.at(1).toString(), s.values.at(2).toInt());

        QHash<QString, int> labels;
        for (const SubSection& s : subsections)
            ++labels[label_key(s.values)];
        QSet<QString> listed;
        Query insert(m_db, insert_sql(k_ssi));
        for (SubSection& s : subsections) {
            const QString key = label_key(s.values);
            if (labels.value(key) > 1 && !listed.contains(key)) {
                listed.insert(key);
                m_report.duplicate_labels << QStringLiteral("%1 %2, section %3, type %4 : %5")
                                                 .arg(s.values.at(1).toString(), s.values.at(2).toString(),
                                                      s.values.at(3).toString(), s.values.at(4).toString(),
                                                      s.values.at(5).toString());
            }
            s.values[0] = m_numbers.value(s.number);
            if (take_year(s.values.at(1).toString(), s.values.at(2).toInt())) {
                insert.bind_all(s.values).exec();
                ++m_written[name_of(k_ssi)];
            }
        }
    }

    // Sub-sections count as duplicates when establishment, year, section, type and label all
    // agree; numSSI, at position 0, is left out. The null character keeps the fields apart, so
    // section 1, type 12 differs from section 11, type 2.
    static QString label_key(const QVariantList& ssi)
    {
        return QStringList{ssi.at(1).toString(), ssi.at(2).toString(), ssi.at(3).toString(), ssi.at(4).toString(),
                           ssi.at(5).toString()}
            .join(QChar(0));
    }

    // Streams one per-year table into ours, its sub-section numbers following the renumbering.
    void import_rows(const TableLayout& layout, std::initializer_list<const char*> subsection_columns)
    {
        const QString table = name_of(layout);
        if (m_file.find_table(table).isEmpty())
            return;
        LayoutReader reader(m_file, layout, m_report);
        // Positions of the columns to renumber: one for charge and the staff tables, two for
        // ssi_repuo. The other tables have none, so their rows cannot be orphans.
        QList<int> refs;
        for (const char* c : subsection_columns)
            refs << reader.position(c);
        const int finess = reader.position("finess");
        const int annee = reader.position("annee");
        RowWriter writer(m_db, layout);
        // Creates the entry at 0. The reference stays valid because nothing is added to m_written
        // during the loop; an insertion there could move the entries.
        qint64& written = m_written[table];
        // Compared by address, so the layout must be passed as the constant itself and not as a
        // copy.
        const bool cells = &layout == &k_tableaux;
        // The establishment and year of the previous row, and whether its rows are written:
        // rows come year by year, so the year's text is made and looked up only when it changes.
        std::string last_finess;
        qint64 last_annee = 0;
        bool year_known = false;
        bool taken = false;
        while (reader.next()) {
            // Cells of no establishment would be deleted by the next generation run.
            if (cells && (!reader.has(finess) || reader.text(finess).isEmpty())) {
                // When the file has no finess column at all, has() is false and each cell ends up
                // here.
                ++m_report.cells_without_finess;
                continue;
            }
            bool orphan = false;
            // Each reference must be known: an ssi_repuo row with one known and one unknown number
            // is dropped. A known number is replaced in the current row, so the writer sees the
            // new one.
            for (const int r : refs) {
                const auto found = m_numbers.constFind(reader.whole(r));
                if (found == m_numbers.cend())
                    orphan = true;
                else
                    reader.set_whole(r, *found);
            }
            // Dropped before take_year(), so orphan rows alone do not cause their year to be
            // listed, emptied or put in conflict.
            if (orphan) {
                ++m_report.rows_without_subsection;
                continue;
            }
            const QByteArrayView f = reader.text(finess);
            // year_known forces a lookup on the first row, whatever its values; without it a first
            // row with an empty finess and year 0 would match the starting values and be skipped.
            if (!year_known || reader.whole(annee) != last_annee || f != QByteArrayView(last_finess)) {
                // Copied because f points into the reader's bytes, which the next row replaces.
                last_finess.assign(f.data() ? f.data() : "", size_t(f.size()));
                last_annee = reader.whole(annee);
                year_known = true;
                // The answer can be kept while the year stays the same, because m_conflicts
                // changes only inside take_year().
                taken = take_year(text_of(f), int(last_annee));
            }
            if (!taken)
                continue;
            writer.add(reader);
            ++written;
        }
        // Writes the rows still waiting, fewer than k_rows, which would otherwise be lost.
        writer.finish();
    }

    // Whether rows of this establishment and year are written: a year the database already
    // holds is emptied first when replacing, else noted as a conflict and nothing more is written.
    bool take_year(const QString& finess, int annee)
    {
        const YearKey key{finess, annee};
        if (key == m_last_year)
            return m_conflicts.isEmpty();
        m_last_year = key;
        if (!m_seen.contains(key)) {
            m_seen.insert(key);
            m_report.years << key;
            if (m_existing.contains(key)) {
                if (m_replace) {
                    keep_uf_map(finess, annee);
                    for (const TableLayout* layout : k_per_year)
                        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE finess = ? AND annee = ?").arg(name_of(*layout)),
                                  {finess, annee});
                } else {
                    m_conflicts << year_text(key);
                }
            }
        }
        return m_conflicts.isEmpty();
    }

    // The balance import's UF map of a year being replaced names sub-sections by number, which
    // the file's sub-sections may not keep: it is set aside with each sub-section's section,
    // type and label, then given to the file's sub-section of the same section, type and label.
    void keep_uf_map(const QString& finess, int annee)
    {
        Query q(m_db, QStringLiteral("SELECT u.uf, s.numSI, s.typeSSI, s.libelle FROM uf_ssi u JOIN SSI s "
                                     "ON s.numSSI = u.numSSI WHERE u.finess = ? AND u.annee = ? ORDER BY u.uf"));
        q.bind_all({finess, annee}).exec();
        while (q.next())
            m_uf_maps.append({finess, annee, q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                              q.value(3).toString()});
        m_db.exec(QStringLiteral("DELETE FROM uf_ssi WHERE finess = ? AND annee = ?"), {finess, annee});
    }

    void restore_uf_maps()
    {
        if (m_uf_maps.isEmpty())
            return;
        Query find(m_db, QStringLiteral("SELECT numSSI FROM SSI WHERE finess = ? AND annee = ? AND numSI = ? AND "
                                        "typeSSI = ? AND lower(trim(libelle)) = lower(trim(?)) ORDER BY numSSI"));
        Query insert(m_db, QStringLiteral("INSERT INTO uf_ssi (finess, annee, uf, numSSI) VALUES (?, ?, ?, ?)"));
        for (const KeptUf& kept : std::as_const(m_uf_maps)) {
            find.bind_all({kept.finess, kept.annee, kept.section, kept.type, kept.label}).exec();
            if (find.next())
                insert.bind_all({kept.finess, kept.annee, kept.uf, find.value(0)}).exec();
            else
                m_report.dropped_ufs
                    << QStringLiteral("%1 %2, UF %3 : %4").arg(kept.finess).arg(kept.annee).arg(kept.uf, kept.label);
        }
    }

    void import_config()
    {
        const QList<QVariantList> rows = read_all(k_config);
        if (rows.isEmpty())
            return;
        // The file's establishment name is remembered even when the database keeps its own
        // configuration, so that typing that FINESS later brings its name.
        remember_imported_name(m_db, rows.first().value(0).toString(), rows.first().value(2).toString());
        if (m_db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM config)")).toBool())
            return;
        m_db.exec(insert_sql(k_config), rows.first());
        m_written[name_of(k_config)] = 1;
        m_report.config_taken = true;
    }

    Database& m_db;
    AccessFile& m_file;
    bool m_replace;
    ImportReport m_report;
    QHash<QString, qint64> m_written;
    QSet<YearKey> m_existing;
    QSet<YearKey> m_seen;
    YearKey m_last_year{QString(), -1};
    QStringList m_conflicts;
    bool m_has_year_rows = false;
    QHash<qint64, YearKey> m_used_numbers; // numSSI in use, and its year
    qint64 m_largest = 0;
    QSet<QPair<qint64, qint64>> m_types;
    QHash<qint64, qint64> m_numbers;
    struct KeptUf {
        QString finess;
        int annee;
        QString uf;
        qint64 section;
        qint64 type;
        QString label;
    };
    QList<KeptUf> m_uf_maps; // of the years replaced
};

QString conflict_text(const QStringList& years)
{
    return QStringLiteral("Ces exercices existent déjà : %1").arg(years.join(QStringLiteral(", ")));
}

} // namespace

// Gives the counts and the years alone, without the remarks that text() adds.
QStringList ImportReport::summary_lines() const
{
    QStringList lines;
    for (const auto& [table, count] : rows)
        lines << QStringLiteral("%1: %2 rows").arg(table).arg(count);
    for (const YearKey& y : years)
        lines << year_text(y);
    return lines;
}

QStringList ImportReport::remarks() const
{
    QStringList lines;
    if (renumbered)
        lines << QStringLiteral("Les sous-sections ont reçu de nouveaux numéros, leurs données les suivent.");
    if (reference_replaced)
        lines << QStringLiteral(
            "Les sections, types de sous-sections et catégories de personnel du fichier remplacent ceux de la base.");
    if (!reference_kept_reason.isEmpty())
        lines << QStringLiteral("Les sections, types et catégories de la base sont conservés (%1).")
                     .arg(reference_kept_reason);
    if (config_taken)
        lines << QStringLiteral("La configuration du fichier est reprise.");
    if (rows_without_subsection > 0)
        lines << QStringLiteral("lignes sans sous-section : %1").arg(rows_without_subsection);
    if (cells_without_finess > 0)
        lines << QStringLiteral("cellules de tableaux sans FINESS, non importées : %1").arg(cells_without_finess);
    if (!duplicate_labels.isEmpty())
        lines << QStringLiteral("Libellés en double sous un même type, importés tels quels : %1")
                     .arg(duplicate_labels.join(QStringLiteral(" ; ")));
    if (!changed_texts.isEmpty())
        lines << QStringLiteral(
                     "Textes dont un caractère nul a été retiré ou un demi-caractère remplacé par « \uFFFD » : %1")
                     .arg(changed_texts.join(QStringLiteral(" ; ")));
    if (!dropped_ufs.isEmpty())
        lines << QStringLiteral("UF de la balance dont la sous-section n'est plus dans l'exercice remplacé, "
                                "affectation retirée : %1")
                     .arg(dropped_ufs.join(QStringLiteral(" ; ")));
    if (!upgraded_columns.isEmpty())
        lines << QStringLiteral("Colonnes absentes du fichier, complétées comme au démarrage : %1")
                     .arg(captions_of(upgraded_columns));
    if (!missing_tables.isEmpty())
        lines << QStringLiteral("Tables absentes du fichier : %1").arg(captions_of(missing_tables));
    if (!ignored.isEmpty())
        lines << QStringLiteral("Tables et colonnes du fichier ignorées : %1").arg(captions_of(ignored));
    return lines;
}

QString ImportReport::text() const
{
    QStringList lines{QStringLiteral("Import terminé.")};
    for (const auto& [table, count] : rows)
        lines << QStringLiteral("%1 : %2 ligne(s)").arg(caption_of(table)).arg(count);
    QStringList imported;
    for (const YearKey& y : years)
        imported << year_text(y);
    lines << QStringLiteral("Exercices importés : %1")
                 .arg(imported.isEmpty() ? QStringLiteral("aucun") : imported.join(QStringLiteral(", ")));
    return (lines + remarks()).join(QLatin1Char('\n'));
}

// Runs the import at most twice. Ask starts out like Refuse; a Yes to the question switches the
// policy to Replace and starts again with the file reopened and a new Importer. Under Replace no
// conflict is recorded, so the question cannot come back. Each other outcome sets a status and
// leaves the loop.
ImportResult import_access(Database& db, const QString& access_path, UserInterface& ui, ExistingYears existing)
{
    ImportResult result;
    BusyGuard busy(ui);
    ExistingYears policy = existing == ExistingYears::Replace ? ExistingYears::Replace : ExistingYears::Refuse;
    for (;;) {
        try {
            AccessFile file(access_path);
            result.report = Importer(db, file, policy).run();
            result.status = ImportStatus::Done;
        } catch (const Conflicts& c) {
            // The caller's wish is tested as well as the policy, because both Ask and Refuse run
            // under Refuse at first: with Refuse the user is told of the years but not asked.
            if (existing == ExistingYears::Ask && policy == ExistingYears::Refuse) {
                const QString question = conflict_text(c.years) + QStringLiteral("\nRemplacer ces exercices ?");
                if (ui.ask(question, Buttons::YesNo, Icon::Question, Answer::No) == Answer::Yes) {
                    policy = ExistingYears::Replace;
                    continue;
                }
                result.status = ImportStatus::Cancelled;
            } else {
                ui.critical(conflict_text(c.years));
                result.status = ImportStatus::Refused;
            }
        } catch (const Refusal& r) {
            ui.critical(r.text);
            result.status = ImportStatus::Refused;
        } catch (const AccessError& e) {
            ui.report_failure(e.text());
            result.status = ImportStatus::Failed;
        } catch (const DbError& e) {
            report_db_error(ui, e);
            result.status = ImportStatus::Failed;
        }
        return result;
    }
}

namespace {

// The names the conversions give the Access file, in turn, up to the first not taken: the
// last is free, the one before it (if any) the last conversion's.
QStringList converted_access_names(const QString& working_dir)
{
    const QDir dir(working_dir);
    QStringList names{QStringLiteral("vaviveruv2-access.mdb")};
    for (int n = 2; QFileInfo::exists(dir.filePath(names.last())); ++n)
        names << QStringLiteral("vaviveruv2-access-%1.mdb").arg(n);
    return names;
}

} // namespace

QString converted_access_name(const QString& working_dir)
{
    return converted_access_names(working_dir).last();
}

QString conversion_file_name()
{
    return QStringLiteral(".vaviveruv2-conversion.mdb");
}

QString converted_access_file(const QString& working_dir)
{
    const QStringList names = converted_access_names(working_dir);
    return names.size() < 2 ? QString() : QDir(working_dir).filePath(names.at(names.size() - 2));
}

namespace {

// The lock SQLite takes on a database to write it (the bytes from 2^30, which no page of a
// database uses, nor an Access file under 1 GiB), held on any file: another program with the
// file open as a database, or converting it, holds or waits for the same bytes.
class FileLock {
public:
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() { release(); }

    // False when another program holds a lock on those bytes, or the file cannot be opened.
    bool try_exclusive(const QString& path)
    {
        release();
#if defined(Q_OS_WIN)
        m_handle = CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                               GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_handle == INVALID_HANDLE_VALUE)
            return false;
        OVERLAPPED at{};
        at.Offset = k_first;
        if (!LockFileEx(m_handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, k_size, 0, &at)) {
            release();
            return false;
        }
        return true;
#else
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        if (m_fd < 0)
            return false;
        // An open file description's lock, which closing another descriptor of the same file
        // (the reader's) does not release, and which the classic locks of SQLite meet.
        struct flock lock { };
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = k_first;
        lock.l_len = k_size;
        if (::fcntl(m_fd, F_OFD_SETLK, &lock) != 0) {
            release();
            return false;
        }
        return true;
#endif
    }

    void release()
    {
#if defined(Q_OS_WIN)
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
#else
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
#endif
    }

private:
    static constexpr unsigned long k_first = 0x40000000; // the pending byte, then reserved and shared
    static constexpr unsigned long k_size = 512 + 2;
#if defined(Q_OS_WIN)
    HANDLE m_handle = INVALID_HANDLE_VALUE;
#else
    int m_fd = -1;
#endif
};

// Fault injection for the tests: TOLKA_CONVERSION_STOP names a step at which the conversion
// ends the process as a kill would, leaving what was written so far.
void stop_point(const char* step)
{
    static const QByteArray wanted = qgetenv("TOLKA_CONVERSION_STOP");
    if (!wanted.isEmpty() && wanted == step)
        std::_Exit(9);
}

// Whether a database has a configuration row; false for a missing or empty file. Opened by
// SQLite only when the file has its header, so that nothing else is ever created or changed.
bool has_configuration(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.read(16).startsWith("SQLite format 3"))
        return false;
    file.close();
    Database db;
    if (db.open(path))
        return true; // unreadable: start-up reports it, nothing is offered
    try {
        return db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM config)")).toBool();
    } catch (const DbError&) {
        return false; // a database without the table yet: start-up creates it
    }
}

// The Access file kept from an earlier conversion, when the working database beside it has no
// configuration (a conversion of an older version interrupted, or a database made anew).
QString pending_access_file(const QString& working_dir)
{
    const QString access = converted_access_file(working_dir);
    if (access.isEmpty() || !is_access_file(access))
        return {};
    return has_configuration(QDir(working_dir).filePath(database_file_name())) ? QString() : access;
}

// Imports the kept Access file into the working database, which has no configuration: in one
// transaction, the Access file untouched.
ImportResult import_pending(const QString& working_dir, const QString& access, UserInterface& ui)
{
    ImportResult result;
    const QString database = QDir(working_dir).filePath(database_file_name());
    Database db;
    if (const auto problem = db.open(database)) {
        ui.report_failure(QStringLiteral("Impossible d'ouvrir la base de données %1 : %2")
                              .arg(QDir::toNativeSeparators(database), *problem));
        return result;
    }
    if (run_db_action(ui, [&] { prepare_schema(db); }))
        result = import_access(db, access, ui, ExistingYears::Refuse);
    // What a conversion interrupted after renaming the Access file had built.
    if (result.status == ImportStatus::Done) {
        const QString building = QDir(working_dir).filePath(conversion_file_name());
        QFile::remove(building);
        QFile::remove(building + QStringLiteral("-journal"));
    }
    return result;
}

} // namespace

ImportResult convert_access_database(const QString& working_dir, UserInterface& ui)
{
    ImportResult result;
    const QDir dir(working_dir);
    const QString database = dir.filePath(database_file_name());
    if (!is_access_file(database)) {
        const QString pending = pending_access_file(working_dir);
        if (!pending.isEmpty())
            return import_pending(working_dir, pending, ui);
        ui.critical(QStringLiteral("Le fichier %1 n'est pas une base Access de l'ancien programme.")
                        .arg(QDir::toNativeSeparators(database)));
        result.status = ImportStatus::Refused;
        return result;
    }
    // Held until the new database is in place: a second conversion, or a program writing the
    // file, waits for it.
    FileLock lock;
    if (!lock.try_exclusive(database)) {
        ui.report_failure(database_in_use_text());
        return result;
    }
    // The new database is made aside and put in place only once complete: an interruption
    // before leaves the folder as it was found (and the next conversion removes what is left
    // of this one).
    const QString building = dir.filePath(conversion_file_name());
    const auto remove_building = [&] {
        QFile::remove(building);
        QFile::remove(building + QStringLiteral("-journal"));
    };
    remove_building();
    {
        Database db;
        if (const auto problem = db.open(building)) {
            ui.report_failure(QStringLiteral("Impossible de créer la base de données %1 : %2")
                                  .arg(QDir::toNativeSeparators(building), *problem));
        } else if (run_db_action(ui, [&] { prepare_schema(db); })) {
            stop_point("schema");
            result = import_access(db, database, ui, ExistingYears::Refuse);
        }
    }
    if (result.status != ImportStatus::Done) {
        remove_building();
        return result;
    }
    stop_point("imported");
    const QString access = dir.filePath(converted_access_name(working_dir));
    if (!QFile::rename(database, access)) {
        remove_building();
        ui.report_failure(QStringLiteral("Le fichier %1 n'a pas pu être renommé en %2.")
                              .arg(QDir::toNativeSeparators(database), QFileInfo(access).fileName()));
        result.status = ImportStatus::Failed;
        return result;
    }
    stop_point("renamed");
    if (!QFile::rename(building, database)) {
        QFile::rename(access, database);
        remove_building();
        ui.report_failure(QStringLiteral("La nouvelle base de données n'a pas pu prendre le nom %1.")
                              .arg(QDir::toNativeSeparators(database)));
        result.status = ImportStatus::Failed;
        return result;
    }
    return result;
}

bool offer_access_conversion(const QString& working_dir, UserInterface& ui)
{
    const QString database = QDir(working_dir).filePath(database_file_name());
    QString question;
    if (is_access_file(database)) {
        question = QStringLiteral("Le fichier %1 est une base de données de l'ancien programme (Access).\n"
                                  "Importer cette base dans Tolka ?")
                       .arg(QDir::toNativeSeparators(database));
    } else if (const QString pending = pending_access_file(working_dir); !pending.isEmpty()) {
        question = pending_access_text(pending) + QStringLiteral("\nImporter ce fichier dans Tolka ?");
    } else {
        return true;
    }
    if (ui.ask(question, Buttons::YesNo, Icon::Question) != Answer::Yes)
        return true;
    const ImportResult result = convert_access_database(working_dir, ui);
    if (result.status != ImportStatus::Done)
        return false;
    ui.information(result.report.text());
    return true;
}

QString pending_access_text(const QString& access_file)
{
    return QStringLiteral("Le dossier contient %1, une base de l'ancien programme (Access), et la base de Tolka n'a pas "
                          "encore de configuration : une conversion a peut-être été interrompue.")
        .arg(QDir::toNativeSeparators(access_file));
}

QString pending_access_note(const QString& working_dir)
{
    const QString pending = pending_access_file(working_dir);
    if (pending.isEmpty())
        return {};
    return pending_access_text(pending) + QStringLiteral(" « tolka-cli import-access » l'importe.");
}

} // namespace tolka
