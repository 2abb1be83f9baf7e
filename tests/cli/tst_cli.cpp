// tolka-cli run as a real program: start-up, configuration, exit statuses.

#include "data/database.h"
#include "support/cli_runner.h"
#include "support/other_program.h"
#include "support/workspace.h"
#include "tables/table_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

using Run = tolka::test::CliRun;

Run cli(const QString& dir, const QStringList& args)
{
    return tolka::test::run_cli(dir, args);
}

// One run of a program with the words given as they are (no --dir added), in the test's
// environment changed by `env` (an empty value removes the variable).
Run run_program(const QString& program, const QStringList& args, const QHash<QString, QString>& env = {})
{
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An empty value stands for removal, so this helper cannot set a variable to an empty string.
    // Variables not named in env keep the value of the test's own environment.
    for (auto it = env.cbegin(); it != env.cend(); ++it) {
        if (it.value().isEmpty())
            environment.remove(it.key());
        else
            environment.insert(it.key(), it.value());
    }
    p.setProcessEnvironment(environment);
    // Text mode: a Windows console program ends its lines with CR LF.
    p.start(program, args, QIODevice::ReadWrite | QIODevice::Text);
    Run r;
    // The exit code is taken only from a program that ended by itself within 60 seconds. After a
    // crash or a timeout, status keeps the value a new Run starts with.
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit)
        r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// For tests that look at the place or the spelling of --dir, or that need a changed environment.
Run raw_cli(const QStringList& args, const QHash<QString, QString>& env = {})
{
    return run_program(qEnvironmentVariable("TOLKA_CLI"), args, env);
}

QStringList folder_entries(const QString& dir)
{
    // Hidden entries are listed too, so an empty result means that the run left nothing at all
    // behind.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Reads one integer straight from the database, without the tool; it serves for a stored year as
// well as for a row count. A database that cannot be opened gives -1, which no count can equal, so
// it is not mistaken for an empty table.
int count(const QString& dir, const QString& sql)
{
    tolka::Database db;
    if (db.open(dir + "/vaviveruv2.mdb"))
        return -1;
    return db.scalar(sql).toInt();
}

} // namespace

// The tests run the tool as a separate process on a new temporary folder, so one run can hand
// something to the next only through the files in that folder. The statuses expected are 0 for
// success, 1 for a command line that makes no sense, 2 for a refusal, and 3 for a database or an
// output that cannot be used.
class CliTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before the other tests and runs none of them if it fails, so a missing
    // program is reported once.
    void initTestCase() { QVERIFY2(QFile::exists(qEnvironmentVariable("TOLKA_CLI")), "TOLKA_CLI not set"); }
    void usage_and_help();
    void written_files_named_in_full_data();
    void written_files_named_in_full();
    void command_help_does_nothing_else_data();
    void command_help_does_nothing_else();
    void options_written_either_way();
    void missing_folder_data();
    void missing_folder();
    void application_options_need_no_display_data();
    void application_options_need_no_display();
    void output_that_cannot_be_written_exits_3_data();
    void output_that_cannot_be_written_exits_3();
    void documents_need_no_display();
    void backup_warning_keeps_the_status_data();
    void backup_warning_keeps_the_status();
    void commands_need_a_configuration();
    void config_then_info();
    void config_second_question();
    void config_without_name_keeps_the_stored_name();
    void refusals_exit_2();
    void unusable_database_exits_3();
    void stored_finess_blocks_every_file_data();
    void stored_finess_blocks_every_file();
    void stranded_database_exits_3();
    void locked_database_reported_as_in_use_data();
    void locked_database_reported_as_in_use();
};

void CliTest::usage_and_help()
{
    QTemporaryDir dir;
    const Run help = cli(dir.path(), {"--help"});
    QCOMPARE(help.status, 0);
    QVERIFY(help.out.contains("config FINESS ANNEE"));
    QVERIFY(help.out.contains("info"));
    // Status 1 covers words that cannot be understood: an unknown command, a missing year, a year
    // that is not a number, an unknown breakdown. A well-formed value that is refused gives 2
    // instead, as in refusals_exit_2.
    QCOMPARE(cli(dir.path(), {"nosuchcommand"}).status, 1);
    QCOMPARE(cli(dir.path(), {"config", "750000001"}).status, 1);
    QCOMPARE(cli(dir.path(), {"config", "750000001", "deux-mille"}).status, 1);
    QCOMPARE(cli(dir.path(), {"config", "750000001", "2024", "--breakdown", "maybe"}).status, 1);
}

// `COMMAND --help` prints that command's usage on standard output and does nothing else: no
// start-up, no database, whatever else the line holds.
// A file written by a command is printed with its full path, whatever relative names the command
// line gave (the working folder, the file).
void CliTest::written_files_named_in_full_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("written"); // in the folder the tool runs in
    // This command takes no file name: the name is made from the FINESS and the year configured in
    // the test, 750000001 and 2024.
    QTest::newRow("breakdown page") << QStringList{"breakdown"} << "750000001.2024.decoupage.htm";
    QTest::newRow("archive") << QStringList{"export", "archive.zip"} << "archive.zip";
    QTest::newRow("account rules") << QStringList{"balance", "rules", "--export", "regles.csv"} << "regles.csv";
}

void CliTest::written_files_named_in_full()
{
    QFETCH(QStringList, args);
    QFETCH(QString, written);
    QTemporaryDir dir;
    QCOMPARE(cli(dir.path(), {"config", "750000001", "2024", "CH"}).status, 0);
    QProcess p;
    // The tool runs inside the folder and gets "." as --dir, so both names on the command line are
    // relative and the full path has to be worked out by the tool.
    p.setWorkingDirectory(dir.path());
    p.start(qEnvironmentVariable("TOLKA_CLI"), QStringList{"--dir", "."} + args);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    // The whole output is compared, so the path must be the only thing on standard output; a
    // script can use it as it is.
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QDir::toNativeSeparators(dir.filePath(written)));
}

void CliTest::command_help_does_nothing_else_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("usage");
    QTest::newRow("info") << QStringList{"info", "--help"} << "info";
    // The line would be a valid configuration without --help, so an empty folder afterwards proves
    // that the help came first.
    QTest::newRow("config, with its arguments")
        << QStringList{"config", "750000001", "2024", "--help"} << "config FINESS ANNEE [NOM] [--breakdown default|copy]";
    QTest::newRow("a command with sub-commands")
        << QStringList{"ssi", "--help"}
        << "ssi list [SECTION] | ssi add SECTION TYPE LIBELLE | ssi rename NUMSSI LIBELLE | ssi delete NUMSSI";
    QTest::newRow("a sub-command, -h") << QStringList{"ssi", "add", "-h"} << "ssi add SECTION TYPE LIBELLE";
    QTest::newRow("before start-up") << QStringList{"import-access", "--help"} << "import-access [FICHIER] [--replace]";
    // An unknown option alone is a mistake with status 1, as options_written_either_way checks;
    // beside --help it is ignored.
    QTest::newRow("an unknown option beside it")
        << QStringList{"render", "--bogus", "--help"} << "render 1|1b|2|3|4|1c|all [--open]";
    QTest::newRow("a command of several forms")
        << QStringList{"balance", "uf", "--help"} << "balance uf | balance uf UF NUMSSI | balance uf UF --remove";
    QTest::newRow("an option taking a value") << QStringList{"export", "--help"} << "export ARCHIVE [--volume-size OCTETS]";
}

void CliTest::command_help_does_nothing_else()
{
    QFETCH(QStringList, args);
    QFETCH(QString, usage);
    QTemporaryDir dir;
    const Run r = cli(dir.path(), args);
    QCOMPARE(r.status, 0);
    // Only the first line is compared, so a command may print more help below its usage.
    QCOMPARE(r.out.split('\n').first(), "Usage : tolka-cli " + usage);
    QCOMPARE(r.err, QString());
    // Without --help, info creates the database even when it then refuses to go on, as
    // commands_need_a_configuration shows. An empty folder therefore means that start-up was not
    // reached.
    QCOMPARE(folder_entries(dir.path()), QStringList());
}

// --dir=DOSSIER as well as --dir DOSSIER, an option's value after "=", --version.
void CliTest::options_written_either_way()
{
    QTemporaryDir dir;
    // The folder option is accepted before the command here and after it in the next run, so its
    // place must not matter.
    const Run config = raw_cli({"--dir=" + dir.path(), "config", "750000001", "2024", "CH"});
    QCOMPARE(config.status, 0);
    const Run info = raw_cli({"info", "--dir=" + dir.path()});
    QCOMPARE(info.status, 0);
    QVERIFY2(info.out.split('\n').contains("dossier: " + dir.path()), qPrintable(info.out));
    const Run copied = cli(dir.path(), {"config", "750000001", "2025", "--breakdown=copy"});
    QCOMPARE(copied.status, 0);
    // The config table is read for its year: 2025 shows that the value after the equals sign
    // answered the breakdown question and the new year was really begun.
    QCOMPARE(count(dir.path(), "SELECT annee FROM config"), 2025);
    QCOMPARE(cli(dir.path(), {"config", "750000001", "2026", "--breakdown=maybe"}).status, 1);
    QCOMPARE(cli(dir.path(), {"info", "--bogus"}).status, 1);
    // The option --open takes no value, so giving it one is refused instead of being dropped
    // silently.
    QCOMPARE(cli(dir.path(), {"breakdown", "--open=yes"}).status, 1);
    // A --dir without a folder, whether it is the last word or has nothing after the equals sign,
    // must not fall back on a default folder.
    QCOMPARE(raw_cli({"info", "--dir"}).status, 1);
    QCOMPARE(raw_cli({"--dir=", "info"}).status, 1);

    // The first folder already holds a database, so --version gets a new one to show that it
    // creates nothing.
    QTemporaryDir empty;
    const Run version = cli(empty.path(), {"--version"});
    QCOMPARE(version.status, 0);
    // The pattern covers the complete output, for example "Tolka 1.2 (abc)" and one line end, so a
    // second line would fail.
    QVERIFY2(QRegularExpression("^Tolka \\d+\\.\\d+ \\(.+\\)\n$").match(version.out).hasMatch(), qPrintable(version.out));
    QCOMPARE(folder_entries(empty.path()), QStringList());
}

// A --dir folder that does not exist is a mistake (a typo in a script), except for the commands
// that start a new working folder: nothing is created, no empty year begins.
void CliTest::missing_folder_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("created");
    QTest::newRow("info") << QStringList{"info"} << 1 << false;
    QTest::newRow("sub-command") << QStringList{"ssi", "list"} << 1 << false;
    QTest::newRow("restore") << QStringList{"restore", "basetolka.zip"} << 1 << false;
    // Without a file name the command converts a file of the folder itself, which a missing folder
    // cannot hold. The last row names a file elsewhere, so there a new folder makes sense.
    QTest::newRow("conversion of the folder's own file") << QStringList{"import-access"} << 1 << false;
    QTest::newRow("config") << QStringList{"config", "750000001", "2024", "CH"} << 0 << true;
    QTest::newRow("import of a file") << QStringList{"import-access", QStringLiteral(TOLKA_LEGACY_DATA "/edge.mdb")} << 0
                                      << true;
}

void CliTest::missing_folder()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(bool, created);
    QTemporaryDir root;
    // Neither exercice nor 2024 exists. A command that may create the folder has to make both
    // levels, and a refusal must leave neither, which the listing of root checks.
    const QString folder = root.filePath("exercice/2024");
    const Run r = cli(folder, args);
    QCOMPARE(r.status, status);
    if (created) {
        QVERIFY(QFile::exists(QDir(folder).filePath("vaviveruv2.mdb")));
        // Status 0 from info means more than a file being there: without a stored configuration it
        // would be 2. For the import, that configuration comes with the converted file.
        QCOMPARE(cli(folder, {"info"}).status, 0);
    } else {
        QCOMPARE(r.err.trimmed(), QStringLiteral("Le dossier %1 n'existe pas.").arg(QDir::toNativeSeparators(folder)));
        QCOMPARE(r.out, QString());
        QCOMPARE(folder_entries(root.path()), QStringList());
    }

    // The path of a plain file is refused for all rows, including the two commands that may create
    // a folder.
    QFile file(root.filePath("un-fichier"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const Run not_a_folder = cli(file.fileName(), args);
    QCOMPARE(not_a_folder.status, 1);
    QVERIFY2(not_a_folder.err.contains("n'est pas un dossier"), qPrintable(not_a_folder.err));
}

// The application's --help and --version are answered before it needs a display.
void CliTest::application_options_need_no_display_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("printed");
    QTest::newRow("--version") << "--version"
                               << "Tolka ";
    QTest::newRow("--help") << "--help"
                            << "Usage : tolka [--dir DOSSIER]\n";
}

void CliTest::application_options_need_no_display()
{
    QFETCH(QString, option);
    QFETCH(QString, printed);
    // The path of the application is checked here and not in initTestCase, so the tests of the
    // command-line tool do not depend on it.
    const QString application = qEnvironmentVariable("TOLKA_APP");
    QVERIFY2(QFile::exists(application), "TOLKA_APP not set");
    QTemporaryDir dir;
    // The empty values remove both display variables while the platform is forced to xcb. A Qt
    // application that went on to create its window system connection would abort, so status 0
    // shows that the option was answered earlier.
    const Run r = run_program(application, {"--dir", dir.path(), option},
                              {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.startsWith(printed), qPrintable(r.out + r.err));
    QCOMPARE(folder_entries(dir.path()), QStringList());
}

// Standard output that takes no more (a full disk, a reader gone, a descriptor closed): the
// command's output was not written, and the command says so and exits 3.
void CliTest::output_that_cannot_be_written_exits_3_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("reason");
    QTest::newRow("full disk") << "full" << QStringList{"info"} << " : Plus de place sur le support.";
    // Help needs neither database nor configuration, yet its output can be lost in the same way,
    // so it must not end with 0.
    QTest::newRow("full disk, help") << "full" << QStringList{"--help"} << " : Plus de place sur le support.";
    QTest::newRow("pipe without reader") << "pipe" << QStringList{"ssi", "list"}
                                         << " : Le programme qui lisait la sortie l'a fermée.";
    QTest::newRow("closed") << "closed" << QStringList{"info"} << " : La sortie est fermée.";
}

void CliTest::output_that_cannot_be_written_exits_3()
{
#ifdef Q_OS_WIN
    QSKIP("/dev/full and closed descriptors are POSIX's");
#else
    QFETCH(QString, output);
    QFETCH(QStringList, args);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QCOMPARE(cli(dir.path(), {"config", "750000001", "2024", "CH"}).status, 0);
    int pipe_ends[2] = {-1, -1};
    // The read end is closed before the tool starts, so its first write to the pipe finds no
    // reader.
    QVERIFY(::pipe(pipe_ends) == 0);
    ::close(pipe_ends[0]);
    QProcess p;
    // The device /dev/full refuses writes with the error of a full disk, so no real disk has to be
    // filled.
    if (output == QLatin1String("full"))
        p.setStandardOutputFile("/dev/full");
    // This runs in the child process, after QProcess has set up its channels and before the
    // program is loaded. Descriptor 1 can therefore still be replaced by the broken pipe, or
    // closed, without touching the test's own output.
    p.setChildProcessModifier([&] {
        if (output == QLatin1String("pipe"))
            ::dup2(pipe_ends[1], 1);
        if (output == QLatin1String("closed"))
            ::close(1);
    });
    p.start(qEnvironmentVariable("TOLKA_CLI"), QStringList{"--dir", dir.path()} + args);
    QVERIFY(p.waitForFinished(60000));
    ::close(pipe_ends[1]);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // Writing to a pipe without a reader raises SIGPIPE, which ends a program by default. A normal
    // exit shows that the tool handled the failure itself and chose its status.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 3);
    // In French, whatever the system's language; its reason, then what it means.
    QVERIFY2(err.contains(reason + QStringLiteral(" La sortie de la commande n'a pas pu être écrite.")), qPrintable(err));
#endif
}

// The PDF is laid out by Qt's painter on the offscreen platform, whatever platform the session
// names and whether or not it has a display.
void CliTest::documents_need_no_display()
{
    QTemporaryDir dir;
    {
        // The workspace lives in a block of its own, so it is gone before the tool opens the same
        // folder.
        tolka::test::Workspace ws(dir.path());
        ws.configure();
        tolka::test::enter_some_accounts(ws);
    }
    QCOMPARE(cli(dir.path(), {"generate"}).status, 0);
    // The display variables are removed and xcb is asked for, so the run succeeds only if the tool
    // sets aside the platform named by the session.
    const Run r = raw_cli({"--dir", dir.path(), "pdf"},
                          {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out.trimmed(), QDir::toNativeSeparators(dir.filePath("750000001.2024.tableaux.pdf")));
    // The printed path is used to open the file, so this checks both that the path is right and
    // that the document is not empty.
    QVERIFY(QFileInfo(r.out.trimmed()).size() > 0);
}

// A backup that cannot be written (`sauvegardes` is a file) is reported and the work goes on: the
// command's status is what it would be without that warning.
void CliTest::backup_warning_keeps_the_status_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("info") << QStringList{"info"};
    QTest::newRow("generate") << QStringList{"generate"};
    QTest::newRow("ssi add") << QStringList{"ssi", "add", "4", "3", "Bloc B"};
    QTest::newRow("workbook") << QStringList{"workbook"};
    // This command begins 2025 while the folder holds 2024, so the change of year must also
    // survive a failed backup.
    QTest::newRow("config, the year's copy") << QStringList{"config", "750000001", "2025", "--breakdown", "copy"};
}

void CliTest::backup_warning_keeps_the_status()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    {
        tolka::test::Workspace ws(dir.path());
        ws.configure();
        tolka::test::enter_some_accounts(ws);
    }
    QCOMPARE(cli(dir.path(), {"generate"}).status, 0);
    QVERIFY(QDir(dir.filePath("sauvegardes")).removeRecursively());
    // A file standing where the backup folder belongs blocks its creation for any user. Taking
    // away write permission would not stop root.
    QFile blocking(dir.filePath("sauvegardes"));
    QVERIFY(blocking.open(QIODevice::WriteOnly));
    blocking.close();

    const Run r = cli(dir.path(), args);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // The warning is required along with status 0; otherwise the test would also pass if no backup
    // had been tried.
    QVERIFY2(r.err.contains("La sauvegarde de la base n'a pas pu être écrite"), qPrintable(r.err));
}

void CliTest::commands_need_a_configuration()
{
    QTemporaryDir dir;
    const Run r = cli(dir.path(), {"info"});
    // The command line is correct but cannot be carried out yet, so the status is 2 and not the 1
    // of a usage mistake.
    QCOMPARE(r.status, 2);
    QCOMPARE(r.err.trimmed(), QString("Configuration non réalisée"));
    QVERIFY(r.out.isEmpty());
    // Start-up creates the database even though the command is refused, and a later config run
    // finds it there.
    QVERIFY(QFile::exists(dir.filePath("vaviveruv2.mdb")));
}

void CliTest::config_then_info()
{
    QTemporaryDir dir;
    // The apostrophe in the name would break an SQL text built by simple pasting; info must give
    // the name back unchanged.
    const Run config = cli(dir.path(), {"config", "750000001", "2024", "Centre hospitalier d'Aix"});
    QCOMPARE(config.status, 0);
    QVERIFY(config.err.contains("Configuration réalisée."));
    // Making the first configuration, the tool does not first say that there is none.
    QVERIFY2(!config.err.contains("Configuration non réalisée"), qPrintable(config.err));
    const Run info = cli(dir.path(), {"info"});
    QCOMPARE(info.status, 0);
    // Messages go to standard error and data to standard output, so a successful info has nothing
    // to say on the error side.
    QVERIFY(info.err.isEmpty());
    // Splitting into lines lets the checks compare complete lines, so a value with something extra
    // at its end would not pass. The last two checks look only for the key, as the value depends
    // on the system or the version.
    const QStringList lines = info.out.split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines.contains("finess: 750000001"));
    QVERIFY(lines.contains("annee: 2024"));
    QVERIFY(lines.contains("libelle: Centre hospitalier d'Aix"));
    QVERIFY(lines.contains("base: " + dir.filePath("vaviveruv2.mdb")));
    QVERIFY(info.out.contains("separateur_decimal: "));
    QVERIFY(info.out.contains("version: Version "));
}

void CliTest::config_second_question()
{
    QTemporaryDir dir;
    QCOMPARE(cli(dir.path(), {"config", "750000001", "2024"}).status, 0);
    const int before = count(dir.path(), "SELECT count(*) FROM SSI");
    // The question has no answer on the command line, so the run stops with 2 and must leave both
    // the sub-sections and the configured year as they were.
    const Run asked = cli(dir.path(), {"config", "750000001", "2025"});
    QCOMPARE(asked.status, 2);
    QVERIFY(asked.err.contains("Voulez-vous conserver le même découpage"));
    QCOMPARE(count(dir.path(), "SELECT count(*) FROM SSI"), before);
    QCOMPARE(count(dir.path(), "SELECT annee FROM config"), 2024);

    // Both questions are message boxes of the window: answered, they are still printed.
    const Run copied = cli(dir.path(), {"config", "750000001", "2025", "--breakdown", "copy"});
    QCOMPARE(copied.status, 0);
    // The whole error output is compared, so the order matters as well: the two questions first,
    // then the confirmation.
    QCOMPARE(copied.err.split('\n', Qt::SkipEmptyParts),
             QStringList({"Vous allez initialiser une nouvelle session pour l'établissement : 750000001 année : 2025",
                          "Des données ont déjà été saisies pour cet établissement. Voulez-vous conserver le même "
                          "découpage que pour l'année précédente ?",
                          "Configuration réalisée."}));
    QCOMPARE(count(dir.path(), "SELECT count(*) FROM SSI WHERE annee = 2025"), before);
    // The default breakdown gives the same number of sub-sections as before, because 2024 was
    // itself begun with the default one and not changed since.
    QCOMPARE(cli(dir.path(), {"config", "750000001", "2026", "--breakdown", "default"}).status, 0);
    QCOMPARE(count(dir.path(), "SELECT count(*) FROM SSI WHERE annee = 2026"), before);
}

void CliTest::config_without_name_keeps_the_stored_name()
{
    // The window opens showing the stored name: "Ok" without touching it keeps that name.
    QTemporaryDir dir;
    QCOMPARE(cli(dir.path(), {"config", "750000001", "2024", "Centre hospitalier d'Aix"}).status, 0);
    QCOMPARE(cli(dir.path(), {"config", "750000001", "2025", "--breakdown", "default"}).status, 0);
    QVERIFY(cli(dir.path(), {"info"}).out.split('\n').contains("libelle: Centre hospitalier d'Aix"));
    // An empty name is not the same as no name: leaving it out keeps the stored one, while an
    // empty argument replaces it with nothing.
    QCOMPARE(cli(dir.path(), {"config", "750000001", "2025", ""}).status, 0);
    QVERIFY(cli(dir.path(), {"info"}).out.split('\n').contains("libelle: "));
}

void CliTest::refusals_exit_2()
{
    QTemporaryDir dir;
    // This number has eight digits instead of nine. It is a readable word with a refused value,
    // hence 2 and not 1.
    const Run shortFiness = cli(dir.path(), {"config", "75000001", "2024"});
    QCOMPARE(shortFiness.status, 2);
    QVERIFY(shortFiness.err.contains("Le numéro Finess doit comporter 9 caractères"));
    QCOMPARE(cli(dir.path(), {"config", "750000001", "1990"}).status, 2);
    // Zero, and not the -1 of count(), shows that the database was created and can be opened but
    // that neither refusal stored a configuration.
    QCOMPARE(count(dir.path(), "SELECT count(*) FROM config"), 0);
}

void CliTest::unusable_database_exits_3()
{
    QTemporaryDir dir;
    QFile f(dir.filePath("vaviveruv2.mdb"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // An SQLite file starts with a fixed header text, which these bytes do not contain.
    f.write(QByteArray(2048, 'J'));
    f.close();
    const Run r = cli(dir.path(), {"info"});
    QCOMPARE(r.status, 3);
    QVERIFY(r.err.contains("n'est pas une base de données SQLite"));
    // The unchanged size shows that the tool did not put a new database in place of a file it
    // could not read.
    QCOMPARE(QFileInfo(f.fileName()).size(), 2048);
}

// A FINESS that another tool stored with a slash: start-up reports it, no command writes a file
// (least of all in a folder the slash names), and `config` corrects it.
void CliTest::stored_finess_blocks_every_file_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("breakdown page") << QStringList{"breakdown"};
    QTest::newRow("table") << QStringList{"render", "1"};
    QTest::newRow("medical staff") << QStringList{"staff", "med"};
    QTest::newRow("non-medical staff") << QStringList{"staff", "nonmed"};
}

void CliTest::stored_finess_blocks_every_file()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    QCOMPARE(cli(dir.path(), {"config", "750000001", "2024", "CH"}).status, 0);
    QCOMPARE(cli(dir.path(), {"info"}).status, 0); // the day's backup is made
    // The folder 75 must exist: a name such as 75/000001.2024 could then really be written.
    // Without the folder the write would fail by itself, and the test would prove nothing.
    QVERIFY(QDir().mkpath(dir.filePath("75")));
    // The value is changed by another program because the tool's own config command would refuse
    // it. An empty result means that the statement ran without an error.
    const QString written = tolka::test::sqlite3_exec(dir.filePath("vaviveruv2.mdb"),
                                                      "UPDATE config SET finess = '75/000001';");
    QVERIFY2(written.isEmpty(), qPrintable(written));
    const QString message = QStringLiteral("Le numéro Finess enregistré « 75/000001 » n'est pas valide : corrigez-le dans "
                                           "la Configuration générale.");
    // Taken after the day's backup, so the run below has no reason of its own to add an entry, and
    // a difference means that the command wrote a file.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const Run r = cli(dir.path(), args);
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err.count(message), 2); // at start-up, then by the command
    QCOMPARE(QDir(dir.filePath("75")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);

    // The stored number is read at start-up, before the new one is saved, so this run still
    // reports the bad value even though it corrects it.
    const Run corrected = cli(dir.path(), {"config", "750000001", "2024"});
    QCOMPARE(corrected.status, 0);
    QVERIFY(corrected.err.contains(message));
    QCOMPARE(cli(dir.path(), {"breakdown"}).status, 0);
}

// The application's folder holds the database but cannot be written (the program is copied
// there; as root, it runs as the user nobody, whom the folder's mode stops): the tool says where
// the database is and why, exits 3, and does not start on a new database in the data folder.
// With a database in the data folder too, that one is used and named by info.
void CliTest::stranded_database_exits_3()
{
    // The words to put before the program on the command line; the list stays empty unless the
    // test runs as root.
    QStringList runner;
#ifdef Q_OS_WIN
    QSKIP("a folder's read-only attribute does not keep Windows from writing into it");
#else
    // Root may write whatever the folder's mode says, so the program has to be started as an
    // ordinary user for the folder to stop it.
    if (geteuid() == 0) {
        if (QStandardPaths::findExecutable("setpriv").isEmpty())
            QSKIP("running as root without setpriv: no user whom a read-only folder stops");
        runner = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    }
#endif
    QTemporaryDir root;
    // A QTemporaryDir is open to its owner only. The other user must be able to pass through it to
    // reach the program and the data folder below.
    QVERIFY(QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                   | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    const QString application = root.filePath("application");
    const QString data_home = root.filePath("data");
    QVERIFY(QDir().mkpath(application));
    QVERIFY(QDir().mkpath(data_home));
    // Qt's permission flags are hexadecimal digits, not octal ones: owner, user, group and others,
    // where 7 is read 4 + write 2 + execute 1. The data folder is thus open to the user the
    // program runs as.
    QVERIFY(QFile::setPermissions(data_home, QFile::Permissions(0x7777)));
    const QString program = QDir(application).filePath("tolka-cli");
    QVERIFY(QFile::copy(qEnvironmentVariable("TOLKA_CLI"), program));
    QCOMPARE(cli(application, {"config", "750000001", "2024", "CH"}).status, 0);
    const QString database = QDir(application).filePath("vaviveruv2.mdb");
    const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(database, readable));
    // Write permission goes but the execute bits stay, since without them the files inside could
    // not be reached nor the program started.
    QVERIFY(QFile::setPermissions(application, readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));

    // No --dir is given, so the tool has to find its folder by itself. As root the command becomes
    // setpriv, its options, then the program and its words; otherwise the program comes first.
    // Both variables point into the temporary folder, which keeps the run away from the real
    // user's data.
    const auto run = [&](const QStringList& args) {
        const QStringList command = runner + QStringList{program} + args;
        return run_program(command.first(), command.mid(1), {{"XDG_DATA_HOME", data_home}, {"HOME", data_home}});
    };
    const QString copy = QDir(data_home).filePath("Tolka/Tolka/vaviveruv2.mdb");
    const Run stranded = run({"info"});
    QCOMPARE(stranded.status, 3);
    QVERIFY2(stranded.err.contains(QStringLiteral("La base de données %1 ne peut pas être utilisée à cet endroit : le "
                                                  "dossier %2 n'est pas accessible en écriture.")
                                       .arg(database, application)),
             qPrintable(stranded.err));
    QVERIFY(stranded.err.contains("--dir"));
    QCOMPARE(stranded.out, QString());
    // Starting on a new, empty database here would hide the user's existing one, so the absence of
    // a file matters as much as the status.
    QVERIFY(!QFile::exists(copy));

    // Copied into the data folder of earlier versions: moved into the documents folder, and used there.
    QVERIFY(QDir().mkpath(QFileInfo(copy).absolutePath()));
    // Moving a file out of a folder needs write permission on that folder, and the program may run
    // as a different user from the one who created it.
    QVERIFY(QFile::setPermissions(QFileInfo(copy).absolutePath(), QFile::Permissions(0x7777)));
    QVERIFY(QFile::copy(database, copy));
    // QFile::copy also copies the permissions, which are read-only here. The digit 6 is read 4 +
    // write 2, so the copy can be used by the program's user.
    QVERIFY(QFile::setPermissions(copy, QFile::Permissions(0x6666)));
    const Run used = run({"info"});
    QCOMPARE(used.status, 0);
    const QString moved = QDir(data_home).filePath("Documents/Tolka");
    QVERIFY2(used.out.split('\n').contains("base: " + QDir(moved).filePath("vaviveruv2.mdb")),
             qPrintable(used.out + used.err));
    QVERIFY2(
        used.err.contains(
            QStringLiteral("ont été déplacés du dossier %1 vers le dossier %2.").arg(QFileInfo(copy).absolutePath(), moved)),
        qPrintable(used.err));
    // The old place must be empty afterwards: two databases left side by side could each be taken
    // for the current one.
    QVERIFY(!QFile::exists(copy));
    // Write permission is given back so that the temporary folder can delete its contents at the
    // end.
    QFile::setPermissions(application, QFile::Permissions(0x7700));
}

// Another program holds a lock on the database longer than the tool waits (this test, through
// a connection of its own): reported as in use, exit 3, and the database is left as it was.
void CliTest::locked_database_reported_as_in_use_data()
{
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QStringList>("args");
    // An exclusive transaction keeps other connections from reading, so the tool already fails at
    // start-up. The immediate one in the next row still lets them read, so start-up passes and
    // only the insertion is stopped.
    QTest::newRow("no reading, at start-up") << "BEGIN EXCLUSIVE" << QStringList{"info"};
    QTest::newRow("no writing, adding a sub-section") << "BEGIN IMMEDIATE" << QStringList{"ssi", "add", "4", "3", "Bloc"};
}

void CliTest::locked_database_reported_as_in_use()
{
    QFETCH(QString, begin);
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    QCOMPARE(cli(dir.path(), {"config", "750000001", "2024", "CH"}).status, 0);
    const int before = count(dir.path(), "SELECT count(*) FROM SSI");
    {
        // The lock lasts as long as this block. It has to be released before the last count, which
        // opens the same database.
        const tolka::test::LockHolder other(dir.filePath("vaviveruv2.mdb"), begin);
        // Without this check, a lock that was not obtained would show up below as a wrong exit
        // status, with nothing pointing to the cause.
        QVERIFY(other.holding());
        const Run r = cli(dir.path(), args);
        QCOMPARE(r.status, 3);
        QVERIFY2(r.err.contains("La base de données est utilisée par un autre programme ; réessayez."), qPrintable(r.err));
        // A locked database is intact, so the message must not suggest damage, which could lead a
        // user to replace a good file.
        QVERIFY2(!r.err.contains("endommagée") && !r.err.contains("illisible"), qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }
    QCOMPARE(count(dir.path(), "SELECT count(*) FROM SSI"), before);
}

// The test itself shows no window and needs no display; what requires one would be in the programs
// it starts.
QTEST_GUILESS_MAIN(CliTest)
#include "tst_cli.moc"
