// Import of the former program's Access files: every row of the file found again, the rules of
// numbering, reference tables and existing years, and refusals that leave the database as it was.

#include "core/startup.h"
#include "data/reference_data.h"
#include "legacy/access_import.h"
#include "legacy/access_reader.h"
#include "legacy_fixture.h"
#include "support/workspace.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <QtEndian>

#include <algorithm>
#include <functional>
#include <limits>

using namespace tolka;
using tolka::test::file_checksum;
using tolka::test::legacy_file;
using tolka::test::Workspace;

namespace {

const QStringList k_text_columns = {"finess", "libelle", "liblong", "uo", "valeur"};
// Columns holding a sub-section's number, in lower case for the same lookup. json_rows()
// translates these through its number map before comparing; a column missing here would be
// compared with the file's old number, wrong as soon as the import renumbers.
const QStringList k_subsection_columns = {"numssi", "nssi1", "nssi2"};
// Tables whose rows belong to a FINESS and a year: tests filter and delete in them on the columns
// finess and annee, so a table lacking either cannot be added here. dump() reads them too, after
// the reference tables and config.
const QStringList k_per_year = {"SSI", "charge", "effmed", "effnonmed", "recollement", "ssi_repuo", "tableaux"};

// A missing file stops the whole run through qFatal(), since no comparison would mean anything.
// Content that does not parse gives an empty object instead, and the tables looked up in it are
// then empty.
QJsonObject read_json(const QString& name)
{
    QFile file(legacy_file(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing %s", qPrintable(name));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Case is ignored because the JSON files do not all write names alike: one test asks for "si",
// others for "SI". An absent table gives an empty object, which reads as no columns and no rows.
QJsonObject json_table(const QJsonObject& doc, const QString& name)
{
    for (const QJsonValue& t : doc.value("tables").toArray())
        if (t.toObject().value("name").toString().compare(name, Qt::CaseInsensitive) == 0)
            return t.toObject();
    return {};
}

// Keeps the order of the JSON, which is also the order of the values in each row. Passing this
// same list to db_rows() is what lines up the database's cells with those of json_rows().
QStringList json_columns(const QJsonObject& table)
{
    QStringList names;
    for (const QJsonValue& c : table.value("columns").toArray())
        names << c.toObject().value("name").toString();
    return names;
}

// Brings a value of the database and one of the JSON to the same text whatever their types: the
// integer 5 and the double 5.0 both give "5". Seventeen significant digits tell any two doubles
// apart, so 1234.56 appears as 1234.5599999999999 in expected rows. An empty value gives "0" in a
// number column.
QString cell(const QString& column, const QVariant& value)
{
    if (k_text_columns.contains(column.toLower()))
        return value.toString();
    return QString::number(value.toDouble(), 'g', 17);
}

// Rows of a table as sorted texts, the columns in the given order.
QStringList db_rows(Database& db, const QString& table, const QStringList& columns, const QString& where = {})
{
    QStringList rows;
    // The where argument is pasted after the table's name as it stands, so it must carry its own
    // keyword, as in "WHERE annee = 2003".
    Query q(db, QStringLiteral("SELECT %1 FROM %2 %3").arg(columns.join(", "), table, where));
    q.exec();
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < columns.size(); ++i)
            row << cell(columns.at(i), q.value(i));
        rows << row.join(" | ");
    }
    // Sorting makes the comparison independent of the order of insertion, but the order is that of
    // texts: "12" comes before "5", which is why expected lists written by hand run 12, 5, 9.
    rows.sort();
    return rows;
}

// The file's rows as db_rows() should give them after the import. The map goes from the file's
// sub-section numbers to those expected in the database; an empty map will do for tables without
// such columns, like SI or config.
QStringList json_rows(const QJsonObject& table, const QHash<qint64, qint64>& numbers)
{
    const QStringList columns = json_columns(table);
    QStringList rows;
    for (const QJsonValue& r : table.value("rows").toArray()) {
        QStringList row;
        const QJsonArray values = r.toArray();
        for (int i = 0; i < columns.size(); ++i) {
            QVariant v = values.at(i).toVariant();
            // A number absent from the map becomes -1 rather than keeping its old value, so a row
            // pointing at an unknown sub-section shows up as a difference.
            if (k_subsection_columns.contains(columns.at(i).toLower()))
                v = numbers.value(v.toLongLong(), -1);
            row << cell(columns.at(i), v);
        }
        rows << row.join(" | ");
    }
    rows.sort();
    return rows;
}

// A copy of a file of tests/data/legacy whose bytes `change` edits; empty when it cannot be
// written or the change left the bytes as they were.
QString changed_copy(const QTemporaryDir& dir, const QString& name, const std::function<void(QByteArray&)>& change)
{
    QFile in(legacy_file(name));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray original = in.readAll();
    QByteArray bytes = original;
    // The edit works on a copy so that the result can be compared with the original: an edit that
    // found nothing to change must not yield a usable path, or the test would run on an intact
    // file.
    change(bytes);
    const QString path = dir.filePath(name);
    QFile out(path);
    // The comparison comes first, so nothing is created when the bytes are unchanged. The file is
    // closed as the function returns, before the caller opens the path. The path lives as long as
    // the temporary directory passed in.
    if (bytes == original || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return {};
    return path;
}

// Everything the database holds, to show that a refused import left it as it was.
QString dump(Database& db)
{
    QStringList all;
    for (const QString& table : QStringList{"SI", "typeSSI", "catpers", "config"} + k_per_year) {
        // Sorting by rowid gives a fixed order and also reveals rows deleted and inserted again
        // under other numbers in tables where rowid is not among the selected columns only if
        // their order changes.
        Query q(db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        q.exec();
        while (q.next()) {
            QStringList row{table};
            // There is no column count here: the row ends at the first index whose value is
            // invalid, so columns added to a table are taken in without touching this code.
            for (int i = 0; q.value(i).isValid(); ++i)
                row << q.value(i).toString();
            all << row.join('|');
        }
    }
    // SQLite keeps the highest number given to an AUTOINCREMENT table in sqlite_sequence. Rows
    // inserted and then deleted would leave the tables equal but this counter higher, and the next
    // sub-section would get another number.
    all << db.scalar("SELECT seq FROM sqlite_sequence WHERE name = 'SSI'").toString();
    return all.join('\n');
}

} // namespace

// Qt Test runs a slot once for each row added by the slot of the same name ending in _data. The
// tests build their own Workspace or temporary folder, so none depends on another's outcome. The
// usual course is to prepare a database, empty the recorded messages, import, then check the
// status, the report, the texts shown and the tables.
class AccessImportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void every_row_of_the_file_is_imported_data();
    void every_row_of_the_file_is_imported();
    void values_of_every_type_and_remarks();
    void refusals_leave_the_database_as_it_was_data();
    void refusals_leave_the_database_as_it_was();
    void texts_come_in_whole_and_exact();
    void values_that_cannot_be_kept_data();
    void values_that_cannot_be_kept();
    void damaged_files_are_refused_data();
    void damaged_files_are_refused();
    void existing_years_replaced_or_kept_data();
    void existing_years_replaced_or_kept();
    void years_added_take_the_numbers_of_years_replaced();
    void uf_map_follows_a_replaced_year();
    void missing_tables_and_broken_reference_rows();
    void conversion_of_the_working_folder();
    void start_up_offers_the_conversion_data();
    void start_up_offers_the_conversion();
};

void AccessImportTest::every_row_of_the_file_is_imported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("configured");
    // Four variants of the file, each into a new database and into one in use, make eight rows.
    // The last variant, "old", lacks columns and is checked apart in the test.
    for (const char* variant : {"double", "long", "money", "old"}) {
        QTest::addRow("%s, new database", variant) << QString("scenario-%1").arg(variant) << false;
        QTest::addRow("%s, database in use", variant) << QString("scenario-%1").arg(variant) << true;
    }
}

// A database in use already has sub-sections numbered from 1: the file's are renumbered above
// them, in the order of their old numbers, and every reference follows; its reference rows stay.
void AccessImportTest::every_row_of_the_file_is_imported()
{
    QFETCH(QString, name);
    QFETCH(bool, configured);
    Workspace w;
    // Four configured years number their sub-sections 1 to 68, over the file's first numbers.
    if (configured)
        for (int year = 2000; year <= 2003; ++year)
            w.configure("750000001", year);
    // Must be read before the import: the numbers expected for the file's sub-sections start just
    // above it.
    const qint64 largest = w.scalar("SELECT coalesce(max(numSSI), 0) FROM SSI").toLongLong();
    const QStringList reference_before = db_rows(w.db(), "typeSSI", {"numSI", "typeSSI", "libelle"});
    const QString file = legacy_file(name + ".mdb");
    // Taken before and compared after, because an import may read the user's file but not alter a
    // byte of it.
    const QByteArray checksum = file_checksum(file);

    const ImportResult result = import_access(w.db(), file, w.ui, ExistingYears::Refuse);
    QVERIFY2(result.status == ImportStatus::Done, qPrintable(w.ui.texts().join(" | ")));
    QCOMPARE(file_checksum(file), checksum);
    QCOMPARE(result.report.renumbered, configured);

    const QJsonObject doc = read_json(name + ".json");
    QList<qint64> old_numbers;
    // Relies on numSSI being the first column of the table SSI in the JSON.
    for (const QJsonValue& r : json_table(doc, "SSI").value("rows").toArray())
        old_numbers << r.toArray().at(0).toInteger();
    std::sort(old_numbers.begin(), old_numbers.end());
    QHash<qint64, qint64> numbers;
    // The position in the sorted list gives the new number. With 68 as the largest existing
    // number, the file's smallest number becomes 68 + 1 + 0 = 69 and its third smallest 71. In a
    // new database the numbers are kept, and the map leaves them as they are.
    for (int i = 0; i < old_numbers.size(); ++i)
        numbers.insert(old_numbers.at(i), configured ? largest + 1 + i : old_numbers.at(i));

    const bool old = name.endsWith("old");
    // The rows configured above belong to 750000001, so excluding that FINESS leaves those of the
    // file. This holds as long as the scenario files have no rows under it.
    const QString imported = configured ? QStringLiteral("WHERE finess <> '750000001'") : QString();
    const QString and_imported = configured ? QStringLiteral("AND finess <> '750000001'") : QString();
    for (const QString& table : k_per_year) {
        const QJsonObject t = json_table(doc, table);
        if (old && table == "tableaux") {
            // Cells without FINESS would be deleted by the next generation run.
            QCOMPARE(w.count("tableaux " + imported), 0);
            QCOMPARE(result.report.cells_without_finess, qint64(t.value("rows").toArray().size()));
            continue;
        }
        // Only the columns present in the file are compared; those the import fills in for the old
        // variant are checked separately below.
        QCOMPARE(db_rows(w.db(), table, json_columns(t), imported), json_rows(t, numbers));
    }
    if (old) {
        QVERIFY2(result.report.remarks().contains(
                     "Colonnes absentes du fichier, complétées comme au démarrage : Charges, Personnel médical brut ; "
                     "Charges, Recettes subsidiaires du personnel médical ; Charges, Personnel non médical brut ; "
                     "Charges, Recettes subsidiaires du personnel non médical ; Récollement, Autres dépenses ; Tableaux "
                     "générés, FINESS ; Tableaux générés, Année"),
                 qPrintable(result.report.remarks().join('\n')));
        // The gross amount is worked out from the net one and its corrections: 100 of persmed with
        // 10 of med_ded_mad, 5 of med_suppl_mad and 2 of reconst_hono gives 103. Counting the rows
        // that satisfy the formulas, and comparing with the number of rows in the file, shows that
        // none escaped the completion.
        QCOMPARE(w.count("charge WHERE recsubs_pmed = 0 AND recsubs_pnmed = 0 AND persmed_b = persmed + med_ded_mad "
                         "- med_suppl_mad - reconst_hono AND persnonmed_b = persnonmed + nmed_ded_mad - nmed_suppl_mad "
                         + and_imported),
                 json_table(doc, "charge").value("rows").toArray().size());
        QCOMPARE(w.count("recollement WHERE autres_dep IS NULL"), 0);
    }

    for (const QString& table : {QString("SI"), QString("typeSSI"), QString("catpers"), QString("config")}) {
        const QJsonObject t = json_table(doc, table);
        // A database in use keeps its own reference rows, so the file's are not expected in them;
        // typeSSI is compared with its earlier content after the loop.
        if (configured && table != "config")
            continue;
        QCOMPARE(db_rows(w.db(), table, json_columns(t), configured ? "WHERE 0" : ""),
                 configured ? QStringList() : json_rows(t, {}));
    }
    if (configured)
        QCOMPARE(db_rows(w.db(), "typeSSI", {"numSI", "typeSSI", "libelle"}), reference_before);
    // The same condition governs both: reference rows and configuration are taken from the file
    // only when the database had no configured year.
    QCOMPARE(result.report.reference_replaced, !configured);
    QCOMPARE(result.report.config_taken, !configured);
    QCOMPARE(result.report.years.size(), 4);
    QVERIFY(result.report.duplicate_labels.isEmpty());
    QCOMPARE(result.report.rows_without_subsection, 0);
}

void AccessImportTest::values_of_every_type_and_remarks()
{
    Workspace w;
    w.ui.clear();
    const ImportResult result = import_access(w.db(), legacy_file("edge.mdb"), w.ui, ExistingYears::Refuse);
    QVERIFY2(result.status == ImportStatus::Done, qPrintable(w.ui.texts().join(" | ")));
    // With no year in conflict, an import succeeds without asking or announcing anything: the
    // outcome is in the result, and showing it is left to the caller.
    QVERIFY(w.ui.shown().isEmpty());
    // Decimal, text ("12,5", " 7 "), Currency, Single, Integer, Long; empty values are 0.
    QCOMPARE(db_rows(w.db(), "charge",
                     {"numSSI", "groupe1", "groupe2", "groupe3", "groupe4", "credexc", "recsubs", "nbuo", "UO", "persmed_b",
                      "recsubs_pmed"}),
             (QStringList{"12 | 1 | 7 | 2 | 3 | 4 | 5 | 9 | Z | 12 | 16",
                          "5 | 1234.5599999999999 | 12.5 | 99.989999999999995 | 0.25 | -3 | -7 | 42.5 | Journées | 1000 | 0",
                          "9 | 0 | 0 | 0 | 0 | 0 | 0 | 0 |   | 0 | 0"}));
    QCOMPARE(db_rows(w.db(), "effmed", {"numSSI", "ph", "internes", "assist", "nbvac", "HospitaloU"}),
             QStringList{"5 | 1.5 | 2.25 | 3 | 4 | 0"});
    QCOMPARE(db_rows(w.db(), "recollement", {"compte603", "compte672", "compte675", "medgratuit", "autres_dep"}),
             QStringList{"1.5 | -2.25 | 1000000.75 | 0 | 0"});
    // Only links whose two ends exist come in. The numbers 20, 5, 9, 30 and 12 are sub-sections of
    // this file, whereas 8 and 31 are not, hence the two links missing here and counted below.
    QCOMPARE(db_rows(w.db(), "ssi_repuo", {"nssi1", "nssi2", "nbuo"}),
             (QStringList{"20 | 5 | 12.5", "20 | 9 | 0", "30 | 12 | 3"}));
    // A text of no characters stays a text; labels keep their quotes and signs.
    QCOMPARE(w.count("tableaux WHERE valeur = ''"), 1);
    QCOMPARE(w.scalar("SELECT valeur FROM tableaux WHERE colonne = 0").toString(), QString("Médecine l'été"));
    QCOMPARE(w.scalar("SELECT libelle FROM SSI WHERE numSSI = 20").toString(), QString("L'imagerie \"lourde\""));
    QCOMPARE(w.scalar("SELECT libelle FROM config").toString(), QString("Hôpital « Les Tilleuls »"));
    // The per-year indexes and the index of the rows to repair, dropped for the bulk
    // insertion, are back.
    QCOMPARE(w.count("sqlite_master WHERE type = 'index' AND name LIKE 'ix_%'"), 8);

    const ImportReport& r = result.report;
    QCOMPARE(r.rows_without_subsection, 4); // charge 6, effmed 77, ssi_repuo 20→8 and 31→5
    QCOMPARE(r.cells_without_finess, 1);
    QCOMPARE(r.duplicate_labels, QStringList{"750000001 2003, section 1, type 1 : Médecine"});
    // A duplicate label is reported, not refused: both sub-sections are kept under their own
    // numbers.
    QCOMPARE(w.count("SSI WHERE libelle = 'Médecine'"), 2);
    // The report names a table alone, or a table and column joined by a dot, as the file does; the
    // remark made from it uses the labels shown to the user instead.
    QCOMPARE(r.ignored, (QStringList{"notes", "charge.commentaire"}));
    QVERIFY(r.remarks().contains("Tables et colonnes du fichier ignorées : notes ; Charges, colonne commentaire"));
    QVERIFY(r.remarks().contains("lignes sans sous-section : 4"));
    // Counts are of rows written, not of rows read: charge gives 3 although a fourth row, pointing
    // at sub-section 6, was left out. The years imported come after the tables.
    QCOMPARE(r.summary_lines(),
             (QStringList{"SI: 6 rows", "typeSSI: 7 rows", "catpers: 4 rows", "config: 1 rows", "SSI: 8 rows",
                          "charge: 3 rows", "effmed: 1 rows", "effnonmed: 3 rows", "recollement: 1 rows",
                          "ssi_repuo: 3 rows", "tableaux: 3 rows", "750000001 2003"}));
}

void AccessImportTest::refusals_leave_the_database_as_it_was_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("failure"); // a file failure rather than a refusal
    QTest::addColumn<QString>("message");
    QTest::newRow("text in a number column")
        << "bad-number.mdb" << false << "table charge, ligne 2, colonne groupe2 : « douze » n'est pas un nombre.";
    QTest::newRow("unknown type") << "unknown-type.mdb" << false << "est de la section 4, type 7, qui n'existe pas";
    // This file is sound in itself; it is refused because the test configures 750000001 for 2003
    // beforehand and imports with ExistingYears::Refuse.
    QTest::newRow("existing year") << "edge.mdb" << false << "Ces exercices existent déjà : 750000001 2003";
    // "truncated", "truncated-page" and "plain" are not files of the test data but keys on which
    // the test builds the file to import.
    QTest::newRow("cut at half") << "truncated" << true << "est endommagé ou incomplet";
    QTest::newRow("cut at a page") << "truncated-page" << true << "est endommagé ou incomplet";
    QTest::newRow("not an Access file") << "plain" << true << "n'est pas une base de données Access";
    QTest::newRow("missing") << "nothing-here.mdb" << true << "n'existe pas";
}

void AccessImportTest::refusals_leave_the_database_as_it_was()
{
    QFETCH(QString, file);
    QFETCH(bool, failure);
    QFETCH(QString, message);
    Workspace w;
    // A configured year and a complete import fill the database first, so that a refusal has
    // something to spoil: with empty tables, a partial rollback could pass unnoticed.
    w.configure("750000001", 2003);
    QVERIFY(import_access(w.db(), legacy_file("scenario-long.mdb"), w.ui, ExistingYears::Refuse).status
            == ImportStatus::Done);
    QTemporaryDir scratch;
    QString path = legacy_file(file);
    const QString edge = legacy_file("edge.mdb");
    // The argument assigns path as it passes it on, so the import below reads the copy. The 100
    // bytes added to half the size make the cut fall inside a page.
    if (file == "truncated")
        QVERIFY(tolka::test::copy_file(edge, path = scratch.filePath("t.mdb"), QFileInfo(edge).size() / 2 + 100));
    // Takes 16 whole pages of 4096 bytes, or 65536 bytes, off the end, so the length still looks
    // regular and the loss has to be noticed from the content.
    if (file == "truncated-page")
        QVERIFY(tolka::test::copy_file(edge, path = scratch.filePath("t.mdb"), QFileInfo(edge).size() - 16 * 4096));
    if (file == "plain") {
        // The text starts with the words found in the header of a Jet file, but at byte 0 instead
        // of byte 4: the words alone must not pass for an Access file. The block closes the file,
        // and so writes it out, before its checksum is taken.
        QFile f(path = scratch.filePath("plain.mdb"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Standard Jet DB, ou presque : un simple texte.\n");
    }
    // For the file that does not exist the checksum is empty here and again after the import, so
    // the comparison holds there too.
    const QByteArray checksum = file_checksum(path);
    const QString before = dump(w.db());
    w.ui.clear();

    const ImportResult result = import_access(w.db(), path, w.ui, ExistingYears::Refuse);
    QCOMPARE(result.status, failure ? ImportStatus::Failed : ImportStatus::Refused);
    // One message for each outcome, of a different kind: a damaged or missing file counts as a
    // failure, while a readable file whose content is not acceptable is a plain refusal and leaves
    // the failure count at 0.
    QCOMPARE(w.ui.shown().size(), 1);
    QVERIFY2(w.ui.last_text().contains(message), qPrintable(w.ui.last_text()));
    QCOMPARE(w.ui.failures(), failure ? 1 : 0);
    QCOMPARE(dump(w.db()), before);
    QCOMPARE(file_checksum(path), checksum);
}

// exact.mdb: a label holding a character outside the 16-bit range, a table cell holding a NUL,
// memos of 70 000 characters (over several pages), 1 500 and a few.
void AccessImportTest::texts_come_in_whole_and_exact()
{
    Workspace w;
    w.ui.clear();
    const ImportResult result = import_access(w.db(), legacy_file("exact.mdb"), w.ui, ExistingYears::Refuse);
    QVERIFY2(result.status == ImportStatus::Done, qPrintable(w.ui.texts().join(" | ")));
    const QJsonObject doc = read_json("exact.json");
    QCOMPARE(db_rows(w.db(), "SI", {"numSI", "libelle", "liblong"}), json_rows(json_table(doc, "si"), {}));
    // SQLite's length() counts characters of a text, so this checks that the memo's pages were
    // joined without loss or repetition, apart from the comparison with the JSON.
    QCOMPARE(w.scalar("SELECT length(liblong) FROM SI WHERE numSI = 1").toInt(), 70000);
    QCOMPARE(w.scalar("SELECT libelle FROM SSI WHERE numSSI = 30").toString(), QString("Hémodialyse - nuit \U0001F691"));
    // The NUL is left out, and said.
    QCOMPARE(w.scalar("SELECT valeur FROM tableaux WHERE colonne = 3").toString(), QString("avantaprès"));
    // The line number is that of the row in the file, not the value of a column.
    QCOMPARE(result.report.changed_texts, QStringList{"Tableaux générés, ligne 5, Valeur"});
    QVERIFY(result.report.remarks().contains(
        "Textes dont un caractère nul a été retiré ou un demi-caractère remplacé par « \uFFFD » : Tableaux générés, "
        "ligne 5, Valeur"));
    QCOMPARE(result.report.rows_without_subsection, 5);
}

void AccessImportTest::values_that_cannot_be_kept_data()
{
    // A number of exact.mdb, found by its stored bytes (a Double), changed into another.
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("changed");
    QTest::addColumn<QString>("message"); // empty: imported
    const QString amount = "table charge, ligne 1, colonne recsubs_smur : « %1 » ";
    const QString limit = "dépasse les limites d'un montant (au plus 15 chiffres avant la virgule).";
    // NaN has its own wording because it fails no comparison with a limit; the infinities are
    // reported as exceeding the limit.
    QTest::newRow("NaN") << 4242.25 << std::numeric_limits<double>::quiet_NaN()
                         << amount.arg("nan") + "n'est pas un nombre.";
    QTest::newRow("infinity") << 4242.25 << std::numeric_limits<double>::infinity() << amount.arg("inf") + limit;
    QTest::newRow("minus infinity") << 4242.25 << -std::numeric_limits<double>::infinity() << amount.arg("-inf") + limit;
    QTest::newRow("1e308") << 4242.25 << 1e308 << amount.arg("1e+308") + limit;
    // The limit lies between this row and the next but one in size: 1e15 has 16 digits before the
    // decimal point and is refused, while -999999999999999 has 15 and is kept, which also shows
    // that the sign does not count.
    QTest::newRow("10^15") << 4242.25 << 1e15 << amount.arg("1e+15") + limit;
    QTest::newRow("15 digits") << 4242.25 << -999999999999999.0 << QString();
    const QString key = "table ssi_repuo, ligne 6, colonne nssi2 : « %1 » ";
    const QString key_limit = "dépasse les limites d'un numéro (-2147483648 à 2147483647).";
    QTest::newRow("key of 10^20") << 777.0 << 1e20 << key.arg("1e+20") + key_limit;
    // One above 2147483647, the largest number allowed, so this is the closest refused value.
    QTest::newRow("key of 2^31") << 777.0 << 2147483648.0 << key.arg("2147483648") + key_limit;
    QTest::newRow("key of infinity") << 777.0 << std::numeric_limits<double>::infinity() << key.arg("inf") + key_limit;
    QTest::newRow("key of NaN") << 777.0 << std::numeric_limits<double>::quiet_NaN()
                                << key.arg("nan") + "n'est pas un nombre entier.";
    const QString year = "table effnonmed, ligne 1, colonne annee : « %1 » n'est pas une année de 1900 à 9999.";
    QTest::newRow("year 0") << 2003.0 << 0.0 << year.arg("0");
    QTest::newRow("year 1899") << 2003.0 << 1899.0 << year.arg("1899");
    QTest::newRow("year 10000") << 2003.0 << 10000.0 << year.arg("10000");
    // The upper bound itself is accepted, against 10000 just above it; likewise 1899 is just below
    // the lower bound of 1900.
    QTest::newRow("year 9999") << 2003.0 << 9999.0 << QString();
}

// A value that cannot be kept refuses the import, naming table, row and column; the database is
// left as it was.
void AccessImportTest::values_that_cannot_be_kept()
{
    QFETCH(double, stored);
    QFETCH(double, changed);
    QFETCH(QString, message);
    QTemporaryDir scratch;
    // The eight bytes of a Double as the file stores them, lowest first, whatever the machine
    // running the test. 4242.25 is 0x40B0924000000000, so the bytes searched for are 00 00 00 00
    // 40 92 B0 40.
    const auto little_endian = [](double v) {
        QByteArray b(8, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    // The replacement applies wherever the eight bytes occur, so a stored value has to be rare
    // enough in exact.mdb for the expected table, row and column to be the first ones refused.
    const QString path = changed_copy(
        scratch, "exact.mdb", [&](QByteArray& bytes) { bytes.replace(little_endian(stored), little_endian(changed)); });
    QVERIFY(!path.isEmpty());
    Workspace w;
    const QString before = dump(w.db());
    w.ui.clear();
    const ImportResult result = import_access(w.db(), path, w.ui, ExistingYears::Refuse);
    // An empty message marks a value just inside the limits: the import must succeed, and the
    // checks of a refusal do not apply.
    if (message.isEmpty()) {
        QVERIFY2(result.status == ImportStatus::Done, qPrintable(w.ui.texts().join(" | ")));
        return;
    }
    QCOMPARE(result.status, ImportStatus::Refused);
    // The whole text is compared, so the value, its place and the reason must all be right, not
    // merely present.
    QCOMPARE(w.ui.last_text(), "Le fichier ne peut pas être importé : " + message);
    QCOMPARE(dump(w.db()), before);
}

void AccessImportTest::damaged_files_are_refused_data()
{
    // One byte of edge.mdb changed: its offset and new value. Pages of 4096 bytes: 2 defines the
    // catalog, 44 and 45 the charge table, then its rows.
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<int>("byte");
    // Dividing an offset by 4096 gives the page and the place in it: 180279 is 44 × 4096 + 55, and
    // 8247 is 2 × 4096 + 55, the same place in two table definitions. The offsets hold for the
    // present edge.mdb only: if that file is made again, they must be found again. Only a byte
    // that already has the new value is caught, by changed_copy().
    const struct {
        const char* what;
        qint64 offset;
        int byte;
    } changes[] = {
        {"catalog: page type", 8192, 0x00},
        {"catalog: map of its pages", 8247, 0xFF},
        {"catalog: a column's type", 8429, 0x00},
        {"catalog: a column's number", 8434, 0x7F},
        {"charge: page type", 180224, 0x00},
        {"charge: rows declared", 180240, 0xFF},
        {"charge: map of its pages", 180279, 0xFF},
        {"charge: map of its pages, other row", 180279, 0x40},
        {"charge: type of annee", 180327, 0x00},
        {"charge: type of numSI", 180352, 0x00},
        {"charge: type of numSSI", 180377, 0x00},
        {"charge: type of groupe1", 180394, 0x00},
        {"charge: type of recsubs_smur", 180552, 0x00},
        {"charge: type of persmed_b", 180727, 0x00},
        {"charge: type of recsubs_pnmed", 180952, 0x00},
        {"charge: second page, type", 184334, 0x00},
        {"charge: second page, type changed", 184334, 0x7F},
        {"charge: second page, signature", 184335, 0x00},
        {"charge: second page, free space", 184336, 0xFF},
        {"charge: rows, first offset", 188347, 0x00},
        {"charge: index, first entry", 188352, 0xFF},
        {"charge: index, column", 188360, 0xFF},
        {"charge: index, flags", 188371, 0xFF},
        {"charge: index, last entry", 188382, 0xFF},
    };
    for (const auto& c : changes)
        QTest::newRow(c.what) << c.offset << c.byte;
}

// A damaged file is refused as damaged, whatever the place of the damage: the database is left
// as it was, and nothing aborts.
void AccessImportTest::damaged_files_are_refused()
{
    QFETCH(qint64, offset);
    QFETCH(int, byte);
    QTemporaryDir scratch;
    // The table carries the byte as an int; the cast brings 0xFF back to a single byte. The offset
    // must lie inside the file.
    const QString path = changed_copy(scratch, "edge.mdb", [&](QByteArray& bytes) { bytes[offset] = char(byte); });
    QVERIFY(!path.isEmpty());
    Workspace w;
    const QString before = dump(w.db());
    w.ui.clear();

    const ImportResult result = import_access(w.db(), path, w.ui, ExistingYears::Refuse);
    // Damage is a failure of the file, not a refusal of its content, even where the changed byte
    // could pass for a bad value.
    QCOMPARE(result.status, ImportStatus::Failed);
    QCOMPARE(w.ui.failures(), 1);
    QVERIFY2(w.ui.last_text().contains("est endommagé ou incomplet"), qPrintable(w.ui.last_text()));
    QCOMPARE(dump(w.db()), before);
}

void AccessImportTest::existing_years_replaced_or_kept_data()
{
    QTest::addColumn<int>("existing");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("--replace") << int(ExistingYears::Replace) << QList<Answer>{} << true;
    QTest::newRow("asked, Yes") << int(ExistingYears::Ask) << QList<Answer>{Answer::Yes} << true;
    QTest::newRow("asked, No") << int(ExistingYears::Ask) << QList<Answer>{Answer::No} << false;
    // With no answer queued the question falls to its default button, No, so nothing is replaced
    // without an explicit Yes.
    QTest::newRow("asked, no answer") << int(ExistingYears::Ask) << QList<Answer>{} << false;
}

// The configured year 750000001 2003 and the file's year of that name: replaced, its sub-sections
// and every row go, the file's come in with their own numbers, which the year gave back; another
// year stays.
void AccessImportTest::existing_years_replaced_or_kept()
{
    QFETCH(int, existing);
    QFETCH(QList<Answer>, answers);
    QFETCH(bool, replaced);
    Workspace w;
    w.configure("750000001", 2003);
    // Same FINESS, neighbouring year: these rows show that a replacement is limited to the pair of
    // FINESS and year, not to the FINESS. The number 500 is clear of the file's numbers, so it
    // causes no renumbering.
    w.db().exec(
        "INSERT INTO SSI (numSSI, finess, annee, numSI, typeSSI, libelle) VALUES (500, '750000001', 2002, 1, 1, 'Autre')");
    w.db().exec("INSERT INTO charge (finess, annee, numSI, numSSI, UO) VALUES ('750000001', 2002, 1, 500, ' ')");
    const QString before = dump(w.db());
    const int kept = 1;
    for (const Answer a : answers)
        w.ui.push_answer(a);

    const ImportResult result = import_access(w.db(), legacy_file("edge.mdb"), w.ui, ExistingYears(existing));
    // Declining cancels rather than refuses: the question is the only text shown, and no error
    // follows it.
    if (!replaced) {
        QCOMPARE(result.status, ImportStatus::Cancelled);
        QCOMPARE(dump(w.db()), before);
        QCOMPARE(w.ui.shown().size(), 1);
        QCOMPARE(w.ui.last_text(), QString("Ces exercices existent déjà : 750000001 2003\nRemplacer ces exercices ?"));
        QCOMPARE(w.ui.shown().first().answer, Answer::No);
        QCOMPARE(w.ui.shown().first().default_button, Answer::No);
        return;
    }
    QCOMPARE(result.status, ImportStatus::Done);
    QCOMPARE(w.ui.shown().size(), existing == int(ExistingYears::Ask) ? 1 : 0);
    // The numbers are the file's own, in text order. Had the old year's rows still been there when
    // numbers were chosen, these would have been moved above 500.
    QCOMPARE(db_rows(w.db(), "SSI", {"numSSI"}, "WHERE annee = 2003"),
             (QStringList{"12", "13", "20", "21", "22", "30", "5", "9"}));
    QCOMPARE(w.count("charge WHERE annee = 2003"), 3);
    QCOMPARE(w.count("SSI WHERE annee = 2002"), kept);
    QCOMPARE(w.count("charge WHERE annee = 2002"), kept);
    QCOMPARE(w.count("recollement"), 1);
}

// The database's 609566391 2003 numbers its sub-sections 11 to 34, the numbers the file gives
// to 609566391 2002, which the database does not have: replacing 2003 frees them for 2002.
void AccessImportTest::years_added_take_the_numbers_of_years_replaced()
{
    Workspace w;
    const QString file = legacy_file("scenario-long.mdb");
    QCOMPARE(import_access(w.db(), file, w.ui, ExistingYears::Refuse).status, ImportStatus::Done);
    // The deletion comes before the shift below: 2002 holds numbers 11 to 34, which 2003 is about
    // to take.
    for (const QString& table : k_per_year)
        w.db().exec(QStringLiteral("DELETE FROM %1 WHERE finess = '609566391' AND annee = 2002").arg(table));
    // 2003 came in with numbers 56 to 79; taking off 45 gives 11 to 34. The rows of these tables
    // must move together with their sub-sections in SSI, or they would point at numbers that no
    // longer exist.
    for (const char* table : {"charge", "effmed", "effnonmed"})
        w.db().exec(
            QStringLiteral("UPDATE %1 SET numSSI = numSSI - 45 WHERE finess = '609566391' AND annee = 2003").arg(table));
    w.db().exec("UPDATE SSI SET numSSI = numSSI - 45 WHERE finess = '609566391' AND annee = 2003");
    w.ui.clear();

    const ImportResult result = import_access(w.db(), file, w.ui, ExistingYears::Replace);
    QVERIFY2(result.status == ImportStatus::Done, qPrintable(w.ui.texts().join(" | ")));
    QVERIFY(!result.report.renumbered);
    const QJsonObject doc = read_json("scenario-long.json");
    // Maps each number to itself, since json_rows() would turn numbers missing from the map into
    // -1. Equality with the file then means that no sub-section was moved.
    QHash<qint64, qint64> same;
    for (const QJsonValue& r : json_table(doc, "SSI").value("rows").toArray())
        same.insert(r.toArray().at(0).toInteger(), r.toArray().at(0).toInteger());
    for (const QString& table : k_per_year) {
        const QJsonObject t = json_table(doc, table);
        // No condition on the years: the tables must hold the file's rows and nothing else, so
        // leftovers of the shifted year would show.
        QCOMPARE(db_rows(w.db(), table, json_columns(t)), json_rows(t, same));
    }
}

// The balance import's UF map of a year replaced goes to the file's sub-sections of the same
// section, type and label (case and outer spaces aside); a UF whose sub-section the file's year
// lacks loses its mapping, and the report lists it.
void AccessImportTest::uf_map_follows_a_replaced_year()
{
    Workspace w;
    w.configure("750000001", 2003);
    // The changed case and the added spaces make this label differ from the file's while still
    // matching it under the rule above.
    w.db().exec("UPDATE SSI SET libelle = ' STRUCTURE ' WHERE annee = 2003 AND numSI = 3");
    // Section 4, type 1 with this label has no counterpart in the file, which makes it the case
    // where a mapping is lost.
    w.db().exec("INSERT INTO SSI (numSSI, finess, annee, numSI, typeSSI, libelle) "
                "VALUES (600, '750000001', 2003, 4, 1, 'Radiologie')");
    w.db().exec("INSERT INTO uf_ssi (finess, annee, uf, numSSI) SELECT '750000001', 2003, 'A1', numSSI FROM SSI "
                "WHERE annee = 2003 AND numSI = 3");
    w.db().exec("INSERT INTO uf_ssi (finess, annee, uf, numSSI) VALUES ('750000001', 2003, 'B2', 600)");

    const ImportResult result = import_access(w.db(), legacy_file("edge.mdb"), w.ui, ExistingYears::Replace);
    QCOMPARE(result.status, ImportStatus::Done);
    // Joining the whole table into one text checks both effects at once: A1 now points at the
    // file's number 13, and B2 has no row left.
    QCOMPARE(w.db().scalar("SELECT group_concat(finess || ' ' || annee || ' ' || uf || ' ' || numSSI) FROM uf_ssi"),
             QVariant("750000001 2003 A1 13"));
    QCOMPARE(result.report.dropped_ufs, (QStringList{"750000001 2003, UF B2 : Radiologie"}));
    QVERIFY(result.report.remarks().join('\n').contains("UF B2 : Radiologie"));
}

void AccessImportTest::missing_tables_and_broken_reference_rows()
{
    {
        Workspace w;
        const ImportResult result = import_access(w.db(), legacy_file("missing-table.mdb"), w.ui, ExistingYears::Refuse);
        QCOMPARE(result.status, ImportStatus::Done);
        QCOMPARE(result.report.missing_tables, (QStringList{"effmed", "recollement"}));
        // A table absent from the file is reported and stays empty; it does not prevent the others
        // from being imported.
        QCOMPARE(w.count("effmed"), 0);
        QCOMPARE(w.count("charge"), 3);
    }
    {
        // Section 3 labelled "Structure" breaks the rules: our reference rows stay, and every
        // sub-section of the file finds its section and type in them.
        Workspace w;
        const ImportResult result = import_access(w.db(), legacy_file("bad-reference.mdb"), w.ui, ExistingYears::Refuse);
        QCOMPARE(result.status, ImportStatus::Done);
        QVERIFY(!result.report.reference_replaced);
        QCOMPARE(result.report.reference_kept_reason, QString("la section 3 doit s'appeler « SI 3 »"));
        // The count is that of the built-in reference rows, so none of the file's was added beside
        // them.
        QCOMPARE(w.count("typeSSI"), int(reference_types().size()));
        QCOMPARE(w.count("SSI"), 8);
    }
}

void AccessImportTest::conversion_of_the_working_folder()
{
    QTemporaryDir dir;
    const QString database = dir.filePath("vaviveruv2.mdb");
    QVERIFY(tolka::test::copy_file(legacy_file("bad-number.mdb"), database));
    // This takes the name that a conversion would give to the old file, so the second conversion
    // below has to find another one and must not overwrite this copy.
    QVERIFY(tolka::test::copy_file(legacy_file("edge.mdb"), dir.filePath("vaviveruv2-access.mdb")));
    const QByteArray refused = file_checksum(database);
    ScriptedUi ui;
    // A refused file gets its name back and no database is left in its place.
    QCOMPARE(convert_access_database(dir.path(), ui).status, ImportStatus::Refused);
    QCOMPARE(file_checksum(database), refused);
    // The two files copied above and no other: neither a half-made database nor a renamed copy
    // remains.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    QVERIFY(QFile::remove(database));
    QVERIFY(tolka::test::copy_file(legacy_file("scenario-money.mdb"), database));
    const QByteArray checksum = file_checksum(database);
    ui.clear();
    const ImportResult result = convert_access_database(dir.path(), ui);
    QCOMPARE(result.status, ImportStatus::Done);
    // The old file is kept byte for byte under the next free name, as "-access" was already taken.
    QCOMPARE(file_checksum(dir.filePath("vaviveruv2-access-2.mdb")), checksum);
    QVERIFY(!is_access_file(database));
    QVERIFY(result.report.config_taken);

    // Opens the folder as the program would at start-up, which shows that the converted database
    // is usable and not merely written. The first two columns of config in the JSON are the
    // current FINESS and year.
    Workspace w(dir.path());
    QCOMPARE(w.started, StartupResult::Ready);
    const QJsonArray config = json_table(read_json("scenario-money.json"), "config").value("rows").toArray().at(0).toArray();
    QCOMPARE(w.state.finess_courant, config.at(0).toString());
    QCOMPARE(int(w.state.annee_courante), config.at(1).toInt());
}

void AccessImportTest::start_up_offers_the_conversion_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<Launch>("expected");
    QTest::addColumn<QString>("last"); // start of the last text shown
    QTest::addColumn<bool>("earlier"); // the file renamed by an earlier conversion, beside an empty database
    QTest::newRow("Yes") << "edge.mdb" << Answer::Yes << Launch::Run << "Import terminé.\nSections : 6 ligne(s)\n" << false;
    // Declining leaves the Access file where the database should be, so start-up goes on to fail
    // on opening it; the second text is that failure.
    QTest::newRow("No") << "edge.mdb" << Answer::No << Launch::Failed << "Impossible d'ouvrir la base de données" << false;
    QTest::newRow("Yes, refused") << "bad-number.mdb" << Answer::Yes << Launch::Failed
                                  << "Le fichier ne peut pas être importé" << false;
    QTest::newRow("earlier conversion, Yes")
        << "edge.mdb" << Answer::Yes << Launch::Run << "Import terminé.\nSections : 6 ligne(s)\n"
        << true;
}

void AccessImportTest::start_up_offers_the_conversion()
{
    QFETCH(QString, file);
    QFETCH(Answer, answer);
    QFETCH(Launch, expected);
    QFETCH(QString, last);
    QFETCH(bool, earlier);
    QTemporaryDir dir;
    const QString database = dir.filePath("vaviveruv2.mdb");
    const QString access = dir.filePath("vaviveruv2-access.mdb");
    QVERIFY(tolka::test::copy_file(legacy_file(file), earlier ? access : database));
    const QByteArray checksum = file_checksum(earlier ? access : database);
    if (earlier) {
        // Opening for writing creates a file of no bytes, and leaving the block closes it. This is
        // the state in which an interrupted conversion may have left the folder.
        QFile empty(database);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    WorkingState state;
    ScriptedUi ui;
    ui.push_answer(answer);
    int offered = 0;
    // The first callback only counts its calls and returns false; the count must stay at 0, as the
    // conversion is offered through the second one. The comma expression increments, then yields
    // false.
    const Launch launched = launch(
        state, ui, dir.path(), [&] { return ++offered, false; }, [&] { return offer_access_conversion(dir.path(), ui); });
    QCOMPARE(launched, expected);
    QCOMPARE(offered, 0);
    // The question, then one closing text: the import's summary, its refusal or the failure to
    // open.
    QCOMPARE(ui.shown().size(), 2);
    QCOMPARE(ui.shown().first().text,
             earlier
                 ? QString("Le dossier contient " + QDir::toNativeSeparators(access)
                           + ", une base de l'ancien programme (Access), et la base de Tolka n'a pas encore de "
                             "configuration : une conversion a peut-être été interrompue.\nImporter ce fichier dans Tolka ?")
                 : QString("Le fichier " + QDir::toNativeSeparators(database)
                           + " est une base de données de l'ancien programme (Access).\nImporter cette base dans Tolka ?"));
    QVERIFY2(ui.last_text().startsWith(last), qPrintable(ui.last_text()));
    // The current FINESS and year come from the file's configuration. In both successful cases the
    // Access file ends up under the "-access" name with its bytes unchanged, whether this run
    // renamed it or an earlier one did.
    if (expected == Launch::Run) {
        QCOMPARE(state.finess_courant, QString("750000001"));
        QCOMPARE(state.annee_courante, qint16(2003));
        QCOMPARE(file_checksum(access), checksum);
    } else {
        // Whether the user declined or the import was refused, the folder is back to a single file
        // with its first name and content, so the next start can offer the conversion again.
        QCOMPARE(file_checksum(database), checksum);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"vaviveruv2.mdb"});
    }
}

// Runs with a QCoreApplication and no display, which is enough since questions are answered by
// ScriptedUi. The .moc file is included after it because the class with Q_OBJECT is defined in
// this source file.
QTEST_GUILESS_MAIN(AccessImportTest)
#include "tst_access_import.moc"
