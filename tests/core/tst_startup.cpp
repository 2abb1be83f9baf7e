// How every front end starts: the start-up sequence, then the configuration offered only when
// there is none, and what the program does next.

#include "core/startup.h"
#include "core/working_state.h"
#include "support/other_program.h"
#include "support/unprivileged.h"
#include "support/workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tolka;
using tolka::test::Workspace;

class StartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void configuration_is_offered_only_when_missing_data();
    void configuration_is_offered_only_when_missing();
    void stored_configuration_checked_data();
    void stored_configuration_checked();
    void working_folder_data();
    void working_folder();
    void stranded_database_copied_data();
    void stranded_database_copied();
    void missing_folder_data();
    void missing_folder();
};

namespace {

const QString k_finess_message = QStringLiteral(
    "Le numéro Finess enregistré « %1 » n'est pas valide : corrigez-le dans la Configuration générale.");
const QString k_year_message = QStringLiteral(
    "L'année enregistrée « %1 » n'est pas valide : corrigez-la dans la Configuration générale.");

void write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

void StartupTest::configuration_is_offered_only_when_missing_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("configuration_made");
    QTest::addColumn<int>("offers");
    QTest::addColumn<Launch>("expected");
    QTest::addColumn<QStringList>("shown");
    const QString missing = QStringLiteral("Configuration non réalisée");
    QTest::newRow("configured") << "configured" << false << 0 << Launch::Run << QStringList{};
    QTest::newRow("configuration made") << "new" << true << 1 << Launch::Run << QStringList{missing};
    QTest::newRow("no configuration made") << "new" << false << 1 << Launch::Quit << QStringList{missing};
    QTest::newRow("not a database") << "garbage" << true << 0 << Launch::Failed << QStringList{};
}

void StartupTest::configuration_is_offered_only_when_missing()
{
    QFETCH(QString, database);
    QFETCH(bool, configuration_made);
    QFETCH(int, offers);
    QFETCH(Launch, expected);
    QFETCH(QStringList, shown);
    Workspace w;
    if (database == QLatin1String("configured"))
        w.configure();
    if (database == QLatin1String("garbage")) {
        w.state.base.close();
        QFile file(w.path(database_file_name()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a database");
    }
    w.ui.clear();
    int offered = 0;
    const Launch launched = w.relaunch([&] {
        ++offered;
        return configuration_made;
    });
    QCOMPARE(launched, expected);
    QCOMPARE(offered, offers);
    if (expected == Launch::Failed) {
        QCOMPARE(w.ui.failures(), 1);
    } else {
        QCOMPARE(w.ui.texts(), shown);
    }
    if (database == QLatin1String("configured"))
        QCOMPARE(w.state.finess_courant, QStringLiteral("750000001"));
}

// A configuration row written by another tool: start-up reports a FINESS or a year that the
// configuration window would not have saved, never wraps the year to 16 bits, and then no file
// name is made from them.
void StartupTest::stored_configuration_checked_data()
{
    QTest::addColumn<QString>("finess"); // SQL expressions
    QTest::addColumn<QString>("annee");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("year"); // the working year after start-up
    QTest::newRow("valid") << "'750000001'"
                           << "2024" << QStringList{} << 2024;
    QTest::newRow("letters and a space") << "'2A 000001'"
                                         << "9999" << QStringList{} << 9999;
    QTest::newRow("nine characters, ten UTF-16 units") << "'75000000' || char(119808)"
                                                       << "1900" << QStringList{} << 1900;
    QTest::newRow("slash") << "'../../x12'"
                           << "2024" << QStringList{k_finess_message.arg("../../x12")} << 2024;
    QTest::newRow("eight characters") << "'75000001'"
                                      << "2024" << QStringList{k_finess_message.arg("75000001")} << 2024;
    QTest::newRow("point") << "'75000000.'"
                           << "2024" << QStringList{k_finess_message.arg("75000000.")} << 2024;
    QTest::newRow("tab, shown as a space") << "'7500' || char(9) || '0001'"
                                           << "2024" << QStringList{k_finess_message.arg("7500 0001")} << 2024;
    QTest::newRow("year that 16 bits read as 2024") << "'750000001'"
                                                    << "67560" << QStringList{k_year_message.arg(67560)} << 0;
    QTest::newRow("year before 1900") << "'750000001'"
                                      << "1899" << QStringList{k_year_message.arg(1899)} << 0;
    QTest::newRow("year as text") << "'750000001'"
                                  << "'deux mille'" << QStringList{k_year_message.arg(0)} << 0;
    QTest::newRow("both") << "'75:000001'"
                          << "-1" << QStringList{k_year_message.arg(-1), k_finess_message.arg("75:000001")} << 0;
}

void StartupTest::stored_configuration_checked()
{
    QFETCH(QString, finess);
    QFETCH(QString, annee);
    QFETCH(QStringList, shown);
    QFETCH(int, year);
    Workspace w;
    w.configure();
    const QString written = test::sqlite3_exec(
        w.state.chemin_base, QStringLiteral("UPDATE config SET finess = %1, annee = %2;").arg(finess, annee));
    QVERIFY2(written.isEmpty(), qPrintable(written));
    w.ui.clear();
    QCOMPARE(w.relaunch([] { return false; }), Launch::Run);
    QCOMPARE(w.ui.texts(), shown);
    QCOMPARE(int(w.state.annee_courante), year);

    // Every generated file is named through output_path and written only when files_allowed.
    const QString path = w.state.output_path(QStringLiteral(".decoupage.htm"));
    QVERIFY2(path.isEmpty() || QFileInfo(path).absolutePath() == QFileInfo(w.dir()).absoluteFilePath(), qPrintable(path));
    w.ui.clear();
    QCOMPARE(w.state.files_allowed(w.ui), shown.isEmpty());
    QCOMPARE(w.ui.texts().size(), shown.isEmpty() ? 0 : 1);
}

// The working folder, with the application's folder not writable. The user's data folder is
// a temporary one (XDG_DATA_HOME).
void StartupTest::working_folder_data()
{
    QTest::addColumn<bool>("application_writable");
    QTest::addColumn<bool>("database_there");
    QTest::addColumn<bool>("database_in_data_folder");
    QTest::addColumn<QString>("used"); // "application" or "data"
    QTest::addColumn<bool>("stranded");
    QTest::newRow("writable") << true << true << true << "application" << false;
    QTest::newRow("read-only, no database there") << false << false << false << "data" << false;
    QTest::newRow("read-only with a database") << false << true << false << "data" << true;
    QTest::newRow("read-only with a database, data folder holds one too") << false << true << true << "data" << false;
}

void StartupTest::working_folder()
{
    QFETCH(bool, application_writable);
    QFETCH(bool, database_there);
    QFETCH(bool, database_in_data_folder);
    QFETCH(QString, used);
    QFETCH(bool, stranded);
#ifdef Q_OS_WIN
    if (!application_writable)
        QSKIP("a folder's read-only attribute does not keep Windows from writing into it");
#else
    if (!application_writable)
        TOLKA_RUN_UNPRIVILEGED();
#endif
    // The user's data folder is named after the program, as both programs name it.
    QCoreApplication::setApplicationName(QStringLiteral("Tolka"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tolka"));
    QTemporaryDir root;
    const QString application = root.filePath(QStringLiteral("application"));
    const QString data_home = root.filePath(QStringLiteral("data"));
    const QString data = QDir(data_home).filePath(QStringLiteral("Tolka/Tolka"));
    QVERIFY(QDir().mkpath(application));
    QVERIFY(QDir().mkpath(data));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_home));
    if (database_there)
        write_file(QDir(application).filePath(database_file_name()), "application's");
    if (database_in_data_folder)
        write_file(QDir(data).filePath(database_file_name()), "copy");
    if (!application_writable)
        QVERIFY(QFile::setPermissions(application, QFile::ReadOwner | QFile::ExeOwner));

    const WorkingFolder folder = resolve_working_dir(application, std::nullopt);
    QFile::setPermissions(application, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(folder.dir, QFileInfo(used == QLatin1String("data") ? data : application).absoluteFilePath());
    QCOMPARE(folder.stranded_database,
             stranded ? QDir(QFileInfo(application).absoluteFilePath()).filePath(database_file_name()) : QString());
    QCOMPARE(QDir(application).entryList(QDir::Files | QDir::Hidden).size(), database_there ? 1 : 0);
    qunsetenv("XDG_DATA_HOME");
}

// The application's question about a database that cannot be used where it is.
void StartupTest::stranded_database_copied_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("goes_on");
    QTest::newRow("copied") << Answer::Yes << true;
    QTest::newRow("not copied") << Answer::No << false;
}

void StartupTest::stranded_database_copied()
{
    QFETCH(Answer, answer);
    QFETCH(bool, goes_on);
    QTemporaryDir root;
    const QString database = root.filePath(QStringLiteral("vaviveruv2.mdb"));
    write_file(database, "the application's database");
    QVERIFY(QFile::setPermissions(database, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString data = root.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    const WorkingFolder folder{data, database};
    ScriptedUi ui;
    ui.script({answer});
    QCOMPARE(copy_stranded_database(folder, ui), goes_on);
    QCOMPARE(ui.shown().size(), 1);
    QVERIFY(ui.shown().first().question);
    QVERIFY2(ui.last_text().startsWith(QStringLiteral("La base de données %1 ne peut pas être utilisée à cet endroit : le "
                                                      "dossier %2 n'est pas accessible en écriture.\nVoulez-vous la copier")
                                           .arg(QDir::toNativeSeparators(database), QDir::toNativeSeparators(root.path()))),
             qPrintable(ui.last_text()));
    const QString copy = QDir(data).filePath(database_file_name());
    QCOMPARE(QFile::exists(copy), goes_on);
    if (goes_on) {
        QFile f(copy);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QCOMPARE(f.readAll(), QByteArray("the application's database"));
    }
}

// A --dir folder that does not exist: created only when the program starts a new working folder
// or the user says Yes (the question starting on No), so that a mistyped name starts no empty year.
void StartupTest::missing_folder_data()
{
    QTest::addColumn<FolderQuestions>("questions");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<FolderOutcome>("outcome");
    QTest::addColumn<bool>("created");
    QTest::addColumn<QString>("message");
    const QString missing = QStringLiteral("Le dossier %1 n'existe pas.");
    QTest::newRow("refused") << FolderQuestions::Refuse << QList<Answer>{} << FolderOutcome::Refused << false << missing;
    QTest::newRow("created") << FolderQuestions::CreateFolder << QList<Answer>{} << FolderOutcome::Ready << true
                             << QString();
    QTest::newRow("asked, Yes") << FolderQuestions::Ask << QList<Answer>{Answer::Yes} << FolderOutcome::Ready << true
                                << missing + QStringLiteral("\nVoulez-vous le créer ?");
    QTest::newRow("asked, No") << FolderQuestions::Ask << QList<Answer>{Answer::No} << FolderOutcome::Declined << false
                               << missing + QStringLiteral("\nVoulez-vous le créer ?");
}

void StartupTest::missing_folder()
{
    QFETCH(FolderQuestions, questions);
    QFETCH(QList<Answer>, answers);
    QFETCH(FolderOutcome, outcome);
    QFETCH(bool, created);
    QFETCH(QString, message);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("annee/2024"));
    ScriptedUi ui;
    for (const Answer a : answers)
        ui.push_answer(a);
    const SettledFolder settled = settle_working_folder(root.path(), folder, questions, ui);
    QCOMPARE(settled.outcome, outcome);
    QCOMPARE(QFileInfo(folder).isDir(), created);
    QCOMPARE(settled.dir, created ? folder : QString());
    QCOMPARE(ui.texts(), message.isEmpty() ? QStringList() : QStringList{message.arg(QDir::toNativeSeparators(folder))});
    if (questions == FolderQuestions::Ask) {
        QVERIFY(ui.shown().first().question);
        QCOMPARE(ui.shown().first().default_button, Answer::No);
    }
    // Nothing else was created beside it, least of all a database.
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             created ? QStringList{QStringLiteral("annee")} : QStringList());
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
