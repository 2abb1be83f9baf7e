// tolka_bench_import [--repeat N] [--dir FOLDER] [--tools JET_FIXTURE_FOLDER]
//
// Makes, once per FOLDER, an Access file of ten years (2015 to 2024) of the benchmark
// establishment with their generated table cells: the years are built in an SQLite database,
// written as the JSON that make-jet-fixture reads, and turned into an Access file by it (Java,
// default-jre-headless, libcommons-lang3-java, libcommons-logging-java). That preparation runs
// in a child process, so that its memory does not count; FOLDER defaults to a temporary folder
// in /dev/shm when there is one. Then measures, as medians of N runs
// (3 by default):
//   (a) importing the Access file into a new database;
//   (b) inserting the same rows into a new database with one prepared statement per table in
//       one transaction, through SQLite's C interface, the rows read beforehand;
// in wall-clock and processor time, their ratio, and the peak resident memory of an import.

#include "core/scripted_ui.h"
#include "core/startup.h"
#include "core/working_state.h"
#include "data/database.h"
#include "data/schema.h"
#include "legacy/access_import.h"
#include "support/establishment.h"
#include "support/measure.h"
#include "tables/generation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <clocale>
#include <numeric>
#include <optional>
#include <vector>

using namespace tolka;
using namespace tolka::bench;

namespace {

const QString k_finess = QStringLiteral("750000099");
constexpr int k_first_year = 2015;
constexpr int k_years = 10;
const QStringList k_tables = {"SI",     "typeSSI",   "catpers",     "config",    "SSI",     "charge",
                              "effmed", "effnonmed", "recollement", "ssi_repuo", "tableaux"};

// The Jet type of a column of ours: 16-bit keys and years as Integer, sub-section numbers as
// Long, amounts and counts as Double, texts as Text.
QJsonObject jet_column(const QString& name, const QString& declared)
{
    QJsonObject c{{"name", name}};
    const QString n = name.toLower();
    if (declared == QLatin1String("TEXT")) {
        c["type"] = "TEXT";
        c["length"] = n == QLatin1String("finess") ? 9 : 255;
    } else if (declared == QLatin1String("INTEGER")) {
        c["type"] = (n == "numssi" || n == "nssi1" || n == "nssi2" || n.endsWith("_b") || n.startsWith("recsubs_p")) ? "LONG"
                                                                                                                     : "INT";
    } else {
        c["type"] = "DOUBLE";
    }
    return c;
}

// Writes the whole database as make-jet-fixture's JSON, one row a line.
bool write_json(Database& db, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write("{\"format\": \"V2000\", \"tables\": [\n");
    bool first_table = true;
    for (const QString& table : k_tables) {
        QJsonArray columns;
        QStringList names;
        Query info(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
        info.bind(table).exec();
        while (info.next()) {
            names << info.value(0).toString();
            columns << jet_column(info.value(0).toString(), info.value(1).toString());
        }
        QJsonObject head{{"name", table}, {"columns", columns}};
        QByteArray text = QJsonDocument(head).toJson(QJsonDocument::Compact);
        text.chop(1);
        file.write((first_table ? "" : ",\n") + text + ", \"rows\": [\n");
        first_table = false;
        Query rows(db, QStringLiteral("SELECT %1 FROM %2").arg(names.join(", "), table));
        rows.exec();
        bool first_row = true;
        while (rows.next()) {
            QJsonArray row;
            for (int i = 0; i < names.size(); ++i) {
                const QVariant v = rows.value(i);
                if (v.isNull())
                    row << QJsonValue::Null;
                else if (v.typeId() == QMetaType::QString)
                    row << v.toString();
                else
                    row << v.toDouble();
            }
            file.write((first_row ? "" : ",\n") + QJsonDocument(row).toJson(QJsonDocument::Compact));
            first_row = false;
        }
        file.write("]}");
    }
    file.write("\n]}\n");
    return file.error() == QFile::NoError;
}

// The child process: ten years in source/vaviveruv2.mdb, their JSON, then the Access file.
int prepare(const QString& dir, const QString& tools, QTextStream& out)
{
    WorkingState state;
    ScriptedUi ui;
    const QString source = QDir(dir).filePath(QStringLiteral("source"));
    QDir().mkpath(source);
    if (start_up(state, ui, source) == StartupResult::Failed) {
        out << "start-up failed: " << ui.texts().join(" | ") << Qt::endl;
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    state.base.exec(QStringLiteral("INSERT INTO config (finess, annee, libelle) VALUES (?, ?, ?)"),
                    {k_finess, k_first_year + k_years - 1, QStringLiteral("Établissement de mesure")});
    for (int year = k_first_year; year < k_first_year + k_years; ++year) {
        state.base.exec(
            QStringLiteral("INSERT INTO recollement (finess, annee, compte603, compte672, compte675, medgratuit, "
                           "autres_dep) VALUES (?, ?, 0, 0, 0, 0, 0)"),
            {k_finess, year});
        build_establishment(state.base, k_finess, qint16(year));
        state.finess_courant = k_finess;
        state.annee_courante = qint16(year);
        run_generation(state, ui);
    }
    out << "ten years built and generated in " << fixed(timer.elapsed() / 1000.0, 1) << " s" << Qt::endl;
    timer.restart();
    const QString json = QDir(dir).filePath(QStringLiteral("bench.json"));
    if (!write_json(state.base, json)) {
        out << "cannot write " << json << Qt::endl;
        return 1;
    }
    out << "JSON written in " << fixed(timer.elapsed() / 1000.0, 1) << " s" << Qt::endl;
    timer.restart();
    QProcess java;
    java.setProcessChannelMode(QProcess::ForwardedChannels);
    java.start(QDir(tools).filePath(QStringLiteral("make-jet-fixture")),
               {json, QDir(dir).filePath(QStringLiteral("bench.mdb"))});
    if (!java.waitForFinished(-1) || java.exitCode() != 0) {
        out << "make-jet-fixture failed (" << tools << ")" << Qt::endl;
        return 1;
    }
    QFile::remove(json);
    out << "Access file written in " << fixed(timer.elapsed() / 1000.0, 1) << " s" << Qt::endl;
    return 0;
}

// The rows of one table, read beforehand: each value as SQLite stores it, the texts in UTF-8
// one after the other in `texts`.
struct StoredRows {
    struct Value {
        int type; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT or SQLITE_NULL
        qint64 integer;
        double real;
        qsizetype text_end;
    };
    int columns = 0;
    std::vector<Value> values;
    QByteArray texts;
};

StoredRows read_rows(sqlite3* handle, const QString& table, const QStringList& names)
{
    StoredRows rows;
    rows.columns = int(names.size());
    sqlite3_stmt* select = nullptr;
    const QByteArray sql = QStringLiteral("SELECT %1 FROM %2").arg(names.join(", "), table).toUtf8();
    if (sqlite3_prepare_v2(handle, sql.constData(), -1, &select, nullptr) != SQLITE_OK)
        qFatal("cannot read %s: %s", sql.constData(), sqlite3_errmsg(handle));
    while (sqlite3_step(select) == SQLITE_ROW)
        for (int i = 0; i < rows.columns; ++i) {
            const int type = sqlite3_column_type(select, i);
            if (type == SQLITE_TEXT)
                rows.texts.append(reinterpret_cast<const char*>(sqlite3_column_text(select, i)),
                                  sqlite3_column_bytes(select, i));
            rows.values.push_back(
                {type, sqlite3_column_int64(select, i), sqlite3_column_double(select, i), rows.texts.size()});
        }
    sqlite3_finalize(select);
    return rows;
}

// (b): every row of the source database, table by table, read, then inserted into a new one
// through SQLite's C interface on the connection's own handle (as the import writes), one
// prepared statement per table, in one transaction. Only the insertion is timed.
void plain_insertion(const QString& source, const QString& target, Timings& timings)
{
    Database from;
    if (from.open(source) || !from.native_handle())
        qFatal("cannot open %s through this program's SQLite", qPrintable(source));
    WorkingState state;
    ScriptedUi ui;
    if (start_up(state, ui, target) == StartupResult::Failed || !state.base.native_handle())
        qFatal("cannot start up in %s", qPrintable(target));
    sqlite3* to = state.base.native_handle();
    const auto run = [&](const QByteArray& sql) {
        if (sqlite3_exec(to, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql.constData(), sqlite3_errmsg(to));
    };
    Timings parts;
    measure(parts, [&] { run("BEGIN"); });
    for (const QString& table : k_tables) {
        const QStringList names = table_columns(from, table);
        const StoredRows rows = read_rows(from.native_handle(), table, names);
        measure(parts, [&] {
            run(QStringLiteral("DELETE FROM %1").arg(table).toUtf8());
            const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(table, names.join(", "),
                                            QStringList(names.size(), QStringLiteral("?")).join(", "))
                                       .toUtf8();
            sqlite3_stmt* insert = nullptr;
            if (sqlite3_prepare_v3(to, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &insert, nullptr) != SQLITE_OK)
                qFatal("%s: %s", sql.constData(), sqlite3_errmsg(to));
            qsizetype text_start = 0;
            for (size_t i = 0; i < rows.values.size(); i += size_t(rows.columns)) {
                for (int k = 0; k < rows.columns; ++k) {
                    const StoredRows::Value& v = rows.values[i + size_t(k)];
                    switch (v.type) {
                    case SQLITE_INTEGER: sqlite3_bind_int64(insert, k + 1, v.integer); break;
                    case SQLITE_FLOAT: sqlite3_bind_double(insert, k + 1, v.real); break;
                    case SQLITE_TEXT:
                        sqlite3_bind_text(insert, k + 1, rows.texts.constData() + text_start, int(v.text_end - text_start),
                                          SQLITE_STATIC);
                        break;
                    default: sqlite3_bind_null(insert, k + 1);
                    }
                    text_start = v.text_end;
                }
                if (sqlite3_step(insert) != SQLITE_DONE)
                    qFatal("plain insertion into %s failed: %s", qPrintable(table), sqlite3_errmsg(to));
                sqlite3_reset(insert);
            }
            sqlite3_finalize(insert);
        });
    }
    measure(parts, [&] { run("COMMIT"); });
    timings.wall << std::accumulate(parts.wall.cbegin(), parts.wall.cend(), 0.0);
    timings.cpu << std::accumulate(parts.cpu.cbegin(), parts.cpu.cend(), 0.0);
}

QString ratio(double a, double b)
{
    return fixed(b > 0 ? a / b : 0.0, 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTextStream out(stdout);
    QStringList args = QCoreApplication::arguments().mid(1);
    int repeat = 3;
    QString dir;
    QString tools = QStringLiteral(TOLKA_JET_FIXTURE_TOOLS);
    bool prepare_only = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const bool has_value = i + 1 < args.size();
        if (args.at(i) == QLatin1String("--repeat") && has_value)
            repeat = std::max(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--dir") && has_value)
            dir = args.at(++i);
        else if (args.at(i) == QLatin1String("--tools") && has_value)
            tools = args.at(++i);
        else if (args.at(i) == QLatin1String("--prepare"))
            prepare_only = true;
    }
    // The Access library syncs the file to disk after each row it writes: in memory (/dev/shm)
    // the preparation takes a minute instead of an hour.
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    std::optional<QTemporaryDir> temporary;
    if (shm.isDir() && shm.isWritable())
        temporary.emplace(QStringLiteral("/dev/shm/tolka-bench-XXXXXX"));
    else
        temporary.emplace();
    if (dir.isEmpty())
        dir = temporary->path();
    QDir().mkpath(dir);
    if (prepare_only)
        return prepare(dir, tools, out);

    const QString access = QDir(dir).filePath(QStringLiteral("bench.mdb"));
    const QString source = QDir(dir).filePath(QStringLiteral("source/vaviveruv2.mdb"));
    if (!QFile::exists(access) || !QFile::exists(source)) {
        out << "preparing the Access file in " << dir << Qt::endl;
        QFile::remove(source);
        const int status = QProcess::execute(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--prepare"), QStringLiteral("--dir"), dir, QStringLiteral("--tools"), tools});
        if (status != 0)
            return 1;
    }
    out << "Access file: " << fixed(QFileInfo(access).size() / 1048576.0, 1) << " MB" << Qt::endl;

    // (a) the import, into a new database each time
    Timings imports;
    const bool peak_reset = reset_peak();
    ImportReport report;
    for (int i = 0; i < repeat; ++i) {
        QTemporaryDir target(QDir(dir).filePath(QStringLiteral("import-XXXXXX")));
        WorkingState state;
        ScriptedUi ui;
        start_up(state, ui, target.path());
        ui.clear();
        ImportResult result;
        measure(imports, [&] { result = import_access(state.base, access, ui, ExistingYears::Refuse); });
        if (result.status != ImportStatus::Done) {
            out << "import failed: " << ui.texts().join(" | ") << Qt::endl;
            return 1;
        }
        report = result.report;
    }
    const qint64 peak = peak_kb();

    // (b) the same rows inserted plainly
    Timings insertions;
    for (int i = 0; i < repeat; ++i) {
        QTemporaryDir target(QDir(dir).filePath(QStringLiteral("insert-XXXXXX")));
        plain_insertion(source, target.path(), insertions);
    }

    for (const QString& line : report.summary_lines())
        if (line.contains(QLatin1Char(':')))
            out << line << Qt::endl;
    out << "(a) import:           " << timings_text(imports) << "  (target under 15000 ms)" << Qt::endl;
    out << "(b) plain insertion:  " << timings_text(insertions) << Qt::endl;
    out << "(a)/(b):              " << ratio(imports.wall_median(), insertions.wall_median()) << " (processor "
        << ratio(imports.cpu_median(), insertions.cpu_median()) << ")  (target at most 3)" << Qt::endl;
    out << "peak memory of the imports: "
        << (peak < 0 ? QStringLiteral("unknown") : fixed(peak / 1024.0, 1) + QStringLiteral(" MB"))
        << (peak_reset ? "" : " (process peak: the kernel refused the reset)") << "  (target under 200 MB)" << Qt::endl;
    return 0;
}
