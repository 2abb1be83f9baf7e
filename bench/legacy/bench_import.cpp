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
//       one transaction, the rows read beforehand;
// their ratio, and the peak resident memory of an import.

#include "core/scripted_ui.h"
#include "core/startup.h"
#include "core/working_state.h"
#include "data/database.h"
#include "data/schema.h"
#include "legacy/access_import.h"
#include "support/establishment.h"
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

#include <clocale>
#include <optional>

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

// (b): every row of the source database, table by table, read, then inserted into a new one.
double plain_insertion_ms(const QString& source, const QString& target)
{
    Database from;
    if (from.open(source))
        return -1;
    WorkingState state;
    ScriptedUi ui;
    if (start_up(state, ui, target) == StartupResult::Failed)
        return -1;
    Database& to = state.base;
    QElapsedTimer timer;
    qint64 elapsed = 0;
    Transaction tx(to);
    for (const QString& table : k_tables) {
        QStringList names;
        for (const QString& c : table_columns(from, table))
            names << c;
        QVariantList values;
        Query rows(from, QStringLiteral("SELECT %1 FROM %2").arg(names.join(", "), table));
        rows.exec();
        while (rows.next())
            for (int i = 0; i < names.size(); ++i)
                values << rows.value(i);
        timer.restart();
        to.exec(QStringLiteral("DELETE FROM %1").arg(table));
        Query insert(to, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(table, names.join(", "), QStringList(names.size(), QStringLiteral("?")).join(", ")));
        for (qsizetype i = 0; i < values.size(); i += names.size()) {
            for (qsizetype k = 0; k < names.size(); ++k)
                insert.bind(values.at(i + k));
            insert.exec();
        }
        elapsed += timer.nsecsElapsed();
    }
    timer.restart();
    tx.commit();
    elapsed += timer.nsecsElapsed();
    return elapsed / 1e6;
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
    QList<double> import_ms;
    qint64 peak = -1;
    const bool peak_reset = reset_peak();
    ImportReport report;
    for (int i = 0; i < repeat; ++i) {
        QTemporaryDir target(QDir(dir).filePath(QStringLiteral("import-XXXXXX")));
        WorkingState state;
        ScriptedUi ui;
        start_up(state, ui, target.path());
        ui.clear();
        QElapsedTimer timer;
        timer.start();
        const ImportResult result = import_access(state.base, access, ui, ExistingYears::Refuse);
        import_ms << timer.nsecsElapsed() / 1e6;
        if (result.status != ImportStatus::Done) {
            out << "import failed: " << ui.texts().join(" | ") << Qt::endl;
            return 1;
        }
        report = result.report;
    }
    peak = peak_kb();

    // (b) the same rows inserted plainly
    QList<double> insert_ms;
    for (int i = 0; i < repeat; ++i) {
        QTemporaryDir target(QDir(dir).filePath(QStringLiteral("insert-XXXXXX")));
        insert_ms << plain_insertion_ms(source, target.path());
    }

    for (const QString& line : report.summary_lines())
        if (line.contains(QLatin1Char(':')))
            out << line << Qt::endl;
    const double a = median(import_ms), b = median(insert_ms);
    out << "(a) import:           " << fixed(a, 1) << " ms  (target under 15000 ms)" << Qt::endl;
    out << "(b) plain insertion:  " << fixed(b, 1) << " ms" << Qt::endl;
    out << "(a)/(b):              " << fixed(b > 0 ? a / b : 0.0, 2) << "  (target at most 3)" << Qt::endl;
    out << "peak memory of the imports: "
        << (peak < 0 ? QStringLiteral("unknown") : fixed(peak / 1024.0, 1) + QStringLiteral(" MB"))
        << (peak_reset ? "" : " (process peak: the kernel refused the reset)") << "  (target under 200 MB)" << Qt::endl;
    return 0;
}
