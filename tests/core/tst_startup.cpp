// How every front end starts: the start-up sequence, then the configuration offered only when
// there is none, and what the program does next.

#include "core/startup.h"
#include "core/working_state.h"
#include "support/other_program.h"
#include "support/unprivileged.h"
#include "support/workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tolka;
using tolka::test::Workspace;

// Qt Test runs each function once per row that its _data twin fills. The configuration cases
// relaunch a Workspace; those on the choice, creation and move of the folder work in temporary
// folders, with a ScriptedUi giving the answers and recording the messages wherever something can
// be asked or said.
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
    void fresh_home_data();
    void fresh_home();
    void former_folder_moved_data();
    void former_folder_moved();
    void move_cut_short();
    void working_folder_opened_data();
    void working_folder_opened();
};

namespace {

const QString k_finess_message = QStringLiteral(
    "Le numéro Finess enregistré « %1 » n'est pas valide : corrigez-le dans la Configuration générale.");
const QString k_year_message = QStringLiteral(
    "L'année enregistrée « %1 » n'est pas valide : corrigez-la dans la Configuration générale.");

// Creates the parent folders and replaces a file already there. A failed QVERIFY leaves this
// function only: the failure is recorded, but the calling test goes on.
void write_file(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A home of its own for the case: HOME and the XDG folders, which QStandardPaths reads, point into
// a temporary folder, restored when the case ends. The programs' names make the data folder's.
class FreshHome {
public:
    FreshHome()
    {
        // QStandardPaths builds the application's data folder from the organization and
        // application names, which gives the "Tolka/Tolka" of former(). The destructor restores
        // the variables but not these names.
        QCoreApplication::setApplicationName(QStringLiteral("Tolka"));
        QCoreApplication::setOrganizationName(QStringLiteral("Tolka"));
        // The flag is kept beside the value because a variable that is unset and one set to
        // nothing both read as empty, and the destructor must unset the first but put back the
        // second.
        for (const char* name : k_variables) {
            m_saved << qgetenv(name);
            m_had << qEnvironmentVariableIsSet(name);
        }
        qputenv("HOME", QFile::encodeName(home()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral(".config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral(".local/share"))));
    }
    ~FreshHome()
    {
        // Index i means the same variable in the three lists, since the constructor filled them in
        // the order of k_variables.
        for (qsizetype i = 0; i < m_saved.size(); ++i) {
            if (m_had.at(i))
                qputenv(k_variables[i], m_saved.at(i));
            else
                qunsetenv(k_variables[i]);
        }
    }
    // A copy would put the variables back a first time while the other object still counts on
    // them.
    FreshHome(const FreshHome&) = delete;
    FreshHome& operator=(const FreshHome&) = delete;

    QString home() const { return m_root.path(); }
    QString path(const QString& name) const { return m_root.filePath(name); }
    // Where earlier versions kept an installed program's files, and where they go now.
    QString former() const { return path(QStringLiteral(".local/share/Tolka/Tolka")); }
    QString documents() const { return path(QStringLiteral("Documents/Tolka")); }

private:
    static constexpr const char* k_variables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    // Built before the constructor's body, which takes its paths from it, and removed only after
    // the destructor's body has restored the variables, so that they never point into a deleted
    // folder.
    QTemporaryDir m_root;
    QList<QByteArray> m_saved;
    QList<bool> m_had;
};

// A folder of installed programs, which is never the working folder.
const QString k_installed = QStringLiteral("/usr/bin");

// Every file under `folder` as "name=content", sorted; "(none)" when the folder does not exist.
QStringList folder_files(const QString& folder)
{
    // A missing folder and an empty one are told apart: the first gives "(none)", the second an
    // empty list. The move's cases rely on it to see that the former folder itself is gone.
    if (!QFileInfo(folder).isDir())
        return {QStringLiteral("(none)")};
    QStringList files;
    // Hidden files are listed too, so a temporary file left under a dotted name makes the
    // comparison fail.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("unreadable ") + file.fileName()};
        files << QDir(folder).relativeFilePath(file.fileName()) + QLatin1Char('=') + QString::fromUtf8(file.readAll());
    }
    // The iterator promises no order, so the lists compared with this result must be written in
    // sorted order as well.
    files.sort();
    return files;
}

void write_files(const QString& folder, const QStringList& files)
{
    // The inverse of folder_files: the name ends at the first "=", so the content may hold others.
    // An entry needs at least one.
    for (const QString& entry : files) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        write_file(QDir(folder).filePath(entry.left(equals)), entry.mid(equals + 1).toUtf8());
    }
}

// Placed in a subfolder, so that the move is also tested on nested paths. The time in its name is
// the one that former_folder_moved gives the file.
const QString k_backup = QStringLiteral("sauvegardes/vaviveruv2.2024-01-02_030405.mdb");
const QString k_moved = QStringLiteral(
    "Les fichiers de Tolka (la base de données, ses sauvegardes et les fichiers produits) ont été déplacés du dossier %1 "
    "vers le dossier %2.");

} // namespace

void StartupTest::configuration_is_offered_only_when_missing_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("configuration_made");
    // How many times start-up must call the function that offers the configuration. The last row
    // would accept the offer, yet expects 0: a file that is not a database must fail before the
    // question comes up.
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
        // The database is closed before its file is overwritten, so that no open connection keeps
        // using or writing the former content.
        w.state.base.close();
        QFile file(w.path(database_file_name()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a database");
    }
    // Forgets what the preparation showed; the messages compared below are then those of the
    // relaunch alone.
    w.ui.clear();
    int offered = 0;
    const Launch launched = w.relaunch([&] {
        ++offered;
        return configuration_made;
    });
    QCOMPARE(launched, expected);
    QCOMPARE(offered, offers);
    // For a failure only the number of reported errors is fixed, not the wording; in the other
    // cases the texts must match exactly.
    if (expected == Launch::Failed) {
        QCOMPARE(w.ui.failures(), 1);
    } else {
        QCOMPARE(w.ui.texts(), shown);
    }
    // The number must have been read back from the stored configuration by the relaunch.
    if (database == QLatin1String("configured"))
        QCOMPARE(w.state.finess_courant, QStringLiteral("750000001"));
}

// A configuration row written by another tool: start-up reports a FINESS or a year that the
// configuration window would not have saved, never wraps the year to 16 bits, and then no file
// name is made from them.
void StartupTest::stored_configuration_checked_data()
{
    // The text is pasted as it is into the UPDATE, so a string carries its own SQL quotes, and a
    // character that is awkward to type can be made with char().
    QTest::addColumn<QString>("finess"); // SQL expressions
    QTest::addColumn<QString>("annee");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("year"); // the working year after start-up
    QTest::newRow("valid") << "'750000001'"
                           << "2024" << QStringList{} << 2024;
    QTest::newRow("letters and a space") << "'2A 000001'"
                                         << "9999" << QStringList{} << 9999;
    // char(119808) is U+1D400, outside the 16-bit range: with the eight digits it makes nine
    // characters but ten UTF-16 units. The row is accepted, so the length must be counted in
    // characters. It also takes the lowest valid year, 1900.
    QTest::newRow("nine characters, ten UTF-16 units") << "'75000000' || char(119808)"
                                                       << "1900" << QStringList{} << 1900;
    // Nine characters long, so the length alone would let it through; what must refuse it is the
    // slash, which would lead a file name out of the working folder.
    QTest::newRow("slash") << "'../../x12'"
                           << "2024" << QStringList{k_finess_message.arg("../../x12")} << 2024;
    QTest::newRow("eight characters") << "'75000001'"
                                      << "2024" << QStringList{k_finess_message.arg("75000001")} << 2024;
    QTest::newRow("point") << "'75000000.'"
                           << "2024" << QStringList{k_finess_message.arg("75000000.")} << 2024;
    // Four digits, a tab and four digits make nine characters, so it is the tab that is refused
    // and not the length.
    QTest::newRow("tab, shown as a space") << "'7500' || char(9) || '0001'"
                                           << "2024" << QStringList{k_finess_message.arg("7500 0001")} << 2024;
    // 67560 - 65536 = 2024: cut to 16 bits, this year would pass for a valid one. The message must
    // show the stored value, and the working year becomes 0.
    QTest::newRow("year that 16 bits read as 2024") << "'750000001'"
                                                    << "67560" << QStringList{k_year_message.arg(67560)} << 0;
    QTest::newRow("year before 1900") << "'750000001'"
                                      << "1899" << QStringList{k_year_message.arg(1899)} << 0;
    // Read as an integer, a text without digits gives 0, which is the value the message shows.
    QTest::newRow("year as text") << "'750000001'"
                                  << "'deux mille'" << QStringList{k_year_message.arg(0)} << 0;
    // Both faults are reported in one start, the year before the FINESS; the comparison of the
    // lists depends on that order.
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
    // The row is changed directly with SQL, past the checks of the configuration window. An empty
    // result means that sqlite3 had nothing to report.
    const QString written = test::sqlite3_exec(
        w.state.chemin_base, QStringLiteral("UPDATE config SET finess = %1, annee = %2;").arg(finess, annee));
    QVERIFY2(written.isEmpty(), qPrintable(written));
    w.ui.clear();
    // The function declines: if the configuration were offered although a row exists, the launch
    // would end in Quit instead of Run.
    QCOMPARE(w.relaunch([] { return false; }), Launch::Run);
    QCOMPARE(w.ui.texts(), shown);
    QCOMPARE(int(w.state.annee_courante), year);

    // Every generated file is named through output_path and written only when files_allowed.
    const QString path = w.state.output_path(QStringLiteral(".decoupage.htm"));
    // An empty path is accepted; otherwise the file must lie directly in the working folder, which
    // a FINESS such as "../../x12" would break.
    QVERIFY2(path.isEmpty() || QFileInfo(path).absolutePath() == QFileInfo(w.dir()).absoluteFilePath(), qPrintable(path));
    w.ui.clear();
    // Files are allowed exactly when start-up had nothing to report. A refusal must show one
    // message, counted here because the earlier ones were cleared.
    QCOMPARE(w.state.files_allowed(w.ui), shown.isEmpty());
    QCOMPARE(w.ui.texts().size(), shown.isEmpty() ? 0 : 1);
}

// The working folder, with the application's folder not writable: the documents folder of a home
// of the case's own, the former data folder holding a database or not.
void StartupTest::working_folder_data()
{
    QTest::addColumn<bool>("application_writable");
    QTest::addColumn<bool>("database_there");
    QTest::addColumn<bool>("database_in_documents");
    QTest::addColumn<bool>("database_in_former");
    QTest::addColumn<QString>("used"); // "application" or "documents"
    QTest::addColumn<bool>("stranded");
    // A writable application folder wins even when the documents and the former folder hold
    // databases too.
    QTest::newRow("writable") << true << true << true << true << "application" << false;
    QTest::newRow("read-only, no database there") << false << false << false << false << "documents" << false;
    // Stranded means that the only database is in the folder that cannot be written. In the two
    // rows below another one exists in the documents or the former folder, and nothing is reported
    // as stranded.
    QTest::newRow("read-only with a database") << false << true << false << false << "documents" << true;
    QTest::newRow("read-only with a database, documents hold one too")
        << false << true << true << false << "documents" << false;
    QTest::newRow("read-only with a database, the former folder holds one")
        << false << true << false << true << "documents" << false;
}

void StartupTest::working_folder()
{
    QFETCH(bool, application_writable);
    QFETCH(bool, database_there);
    QFETCH(bool, database_in_documents);
    QFETCH(bool, database_in_former);
    QFETCH(QString, used);
    QFETCH(bool, stranded);
#ifdef Q_OS_WIN
    if (!application_writable)
        QSKIP("a folder's read-only attribute does not keep Windows from writing into it");
#else
    // The superuser writes into a folder whatever its permissions, so the read-only rows mean
    // something only under an ordinary user.
    if (!application_writable)
        TOLKA_RUN_UNPRIVILEGED();
#endif
    FreshHome home;
    const QString application = home.path(QStringLiteral("application"));
    QVERIFY(QDir().mkpath(application));
    if (database_there)
        write_file(QDir(application).filePath(database_file_name()), "application's");
    if (database_in_documents)
        write_file(QDir(home.documents()).filePath(database_file_name()), "copy");
    if (database_in_former)
        write_file(QDir(home.former()).filePath(database_file_name()), "former");
    // Done after the files are written, which needs the write permission. Read and execute remain,
    // so the folder can still be listed and its database seen.
    if (!application_writable)
        QVERIFY(QFile::setPermissions(application, QFile::ReadOwner | QFile::ExeOwner));

    const WorkingFolder folder = resolve_working_dir(application, std::nullopt);
    // Given back before the first comparison, because a failing QCOMPARE leaves the function at
    // once and the temporary folder could then not be emptied.
    QFile::setPermissions(application, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(folder.dir, used == QLatin1String("documents") ? home.documents() : application);
    QCOMPARE(folder.stranded_database, stranded ? QDir(application).filePath(database_file_name()) : QString());
    // The former folder is reported only when the documents folder is used and there is a database
    // to bring over.
    QCOMPARE(folder.former_dir, database_in_former && used == QLatin1String("documents") ? home.former() : QString());
    // Finding out whether the folder can be written must leave nothing behind: at most the
    // database is there, hidden files counted.
    QCOMPARE(QDir(application).entryList(QDir::Files | QDir::Hidden).size(), database_there ? 1 : 0);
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
    // The source is made read-only because a plain file copy takes the permissions along. The copy
    // has to be writable all the same, which opening it in ReadWrite checks below.
    QVERIFY(QFile::setPermissions(database, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString data = root.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(data));
    const WorkingFolder folder{data, database, {}};
    ScriptedUi ui;
    ui.script({answer});
    // The result tells whether start-up goes on: after No, the program must not continue with an
    // empty folder as if there had been no database.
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
    // CreateFolder makes the folder without asking or saying anything, while Refuse reports that
    // it is missing and Ask adds the question to the same sentence.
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
    // Neither "annee" nor "2024" exists, so creating the folder must create its parent too.
    const QString folder = root.filePath(QStringLiteral("annee/2024"));
    ScriptedUi ui;
    for (const Answer a : answers)
        ui.push_answer(a);
    const SettledFolder settled = settle_working_folder(root.path(), folder, questions, ui);
    QCOMPARE(settled.outcome, outcome);
    QCOMPARE(QFileInfo(folder).isDir(), created);
    // The folder is handed back only when it was created; after a refusal or a No it stays empty,
    // and the outcome tells which of the two happened.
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

// An installed program on a home never used: its folder is "Tolka" in the documents folder as the
// desktop names it (xdg-user-dirs), created at once; nothing goes to the data folder.
void StartupTest::fresh_home_data()
{
    QTest::addColumn<QByteArray>("user_dirs"); // the content of ~/.config/user-dirs.dirs, if any
    QTest::addColumn<QString>("expected");     // under the home folder
    QTest::newRow("no user-dirs.dirs") << QByteArray() << "Documents/Tolka";
    // The documents folder has a name with a space and is written with $HOME, so the variable must
    // be replaced and the quotes removed for the expected path to come out.
    QTest::newRow("documents renamed by the desktop")
        << QByteArray("XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n")
        << "Mes documents/Tolka";
}

void StartupTest::fresh_home()
{
#ifdef Q_OS_WIN
    QSKIP("the home is faked through HOME and XDG variables, which Windows's known folders ignore");
#endif
    QFETCH(QByteArray, user_dirs);
    QFETCH(QString, expected);
    FreshHome home;
    // The file must be in place before the folder is settled, since that is when the documents
    // folder is looked up.
    if (!user_dirs.isEmpty())
        write_file(home.path(QStringLiteral(".config/user-dirs.dirs")), user_dirs);
    ScriptedUi ui;
    const SettledFolder settled = settle_working_folder(k_installed, std::nullopt, FolderQuestions::Refuse, ui);
    QCOMPARE(settled.outcome, FolderOutcome::Ready);
    QCOMPARE(settled.dir, home.path(expected));
    QVERIFY(QFileInfo(settled.dir).isDir());
    QCOMPARE(ui.texts(), QStringList());
    // A first start must not create the data folder even in passing: one left there could look
    // like the files of an earlier version.
    QVERIFY(!QFileInfo::exists(home.path(QStringLiteral(".local/share/Tolka"))));
}

// The files an earlier version kept in the data folder are moved into the documents folder once,
// whatever an interrupted move left, and never over the user's own files.
void StartupTest::former_folder_moved_data()
{
    QTest::addColumn<QStringList>("documents_before");
    QTest::addColumn<bool>("open_elsewhere");
    QTest::addColumn<FolderOutcome>("outcome");
    QTest::addColumn<QStringList>("documents_after");
    QTest::addColumn<QStringList>("former_after");
    QTest::addColumn<QString>("message"); // %1 the former folder, %2 the documents folder

    // These are the files that the test writes into the former folder, in the order folder_files
    // sorts them; the two lists must be kept alike.
    const QStringList former = {QStringLiteral("750000001.2024.tableau1.htm=page"),
                                QStringLiteral("750000001.2024.tableaux.xlsx=workbook"),
                                k_backup + QStringLiteral("=backup"), QStringLiteral("vaviveruv2.mdb=database")};
    const QStringList none = {QStringLiteral("(none)")};
    QTest::newRow("moved") << QStringList() << false << FolderOutcome::Ready << former << none << k_moved;
    // Two files are already in the documents folder with the same content. They count as copied,
    // not as the user's own, so the move ends as if it had never stopped.
    QTest::newRow("cut short while copying")
        << QStringList{former.at(0), former.at(2)} << false << FolderOutcome::Ready << former << none << k_moved;
    QTest::newRow("cut short once the database was copied")
        << former << false << FolderOutcome::Ready << former << none << k_moved;
    QTest::newRow("cut short while removing") << QStringList{former.at(0), former.at(1), former.at(2)} << false
                                              << FolderOutcome::Ready << former << none << k_moved;
    const QString own_page = QStringLiteral("750000001.2024.tableau1.htm=the user's own page");
    // The same name with another content is a conflict: the user's page stays untouched, the
    // former one stays where it was, and the other files are moved. The message then has a second
    // line naming the file left behind.
    QTest::newRow("a file of the same name is kept")
        << QStringList{own_page} << false << FolderOutcome::Ready
        << QStringList{own_page, former.at(1), former.at(2), former.at(3)} << QStringList{former.at(0)}
        << k_moved
               + QStringLiteral("\nCes fichiers sont restés dans %1, un autre fichier du même nom se trouvant déjà dans "
                                "%2 : 750000001.2024.tableau1.htm.");
    // A second database stops the whole move: not even the page or the backup leaves the former
    // folder. Start-up still goes on, with the database of the documents folder.
    QTest::newRow("another database there")
        << QStringList{QStringLiteral("vaviveruv2.mdb=another")} << false << FolderOutcome::Ready
        << QStringList{QStringLiteral("vaviveruv2.mdb=another")} << former
        << QStringLiteral("La base de données %1/vaviveruv2.mdb n'a pas été déplacée dans le dossier %2 : ce dossier "
                          "contient déjà une base de données. Tolka utilise celle de %2 ; l'autre reste où elle est, "
                          "intacte.");
    // A database in use must not be moved from under the other window, so the start fails with
    // both folders unchanged.
    QTest::newRow("open in another window")
        << QStringList() << true << FolderOutcome::Failed << QStringList() << former
        << QStringLiteral("La base de données %1/vaviveruv2.mdb est ouverte dans une autre fenêtre de Tolka : fermez-la, "
                          "puis relancez Tolka, qui la déplacera dans le dossier %2.");
}

void StartupTest::former_folder_moved()
{
#ifdef Q_OS_WIN
    QSKIP("the home is faked through HOME and XDG variables, which Windows's known folders ignore");
#endif
    QFETCH(QStringList, documents_before);
    QFETCH(bool, open_elsewhere);
    QFETCH(FolderOutcome, outcome);
    QFETCH(QStringList, documents_after);
    QFETCH(QStringList, former_after);
    QFETCH(QString, message);
    FreshHome home;
    write_files(home.former(),
                {QStringLiteral("750000001.2024.tableau1.htm=page"), QStringLiteral("750000001.2024.tableaux.xlsx=workbook"),
                 k_backup + QStringLiteral("=backup"), QStringLiteral("vaviveruv2.mdb=database")});
    const QDateTime written(QDate(2024, 1, 2), QTime(3, 4, 5));
    {
        // ReadWrite opens the file without emptying it, as WriteOnly would, and setFileTime needs
        // it open. The block closes it before the move begins.
        QFile backup(QDir(home.former()).filePath(k_backup));
        QVERIFY(backup.open(QIODevice::ReadWrite));
        QVERIFY(backup.setFileTime(written, QFileDevice::FileModificationTime));
    }
    // Created even when the case puts nothing in it, which is why the row with a window open
    // expects an empty list and not "(none)".
    QVERIFY(QDir().mkpath(home.documents()));
    write_files(home.documents(), documents_before);
    // Plays the other window by holding the lock file beside the database. tryLock(0) does not
    // wait, so a lock that cannot be taken fails the test at once.
    QLockFile other_window(QDir(home.former()).filePath(QStringLiteral("vaviveruv2.mdb.lock")));
    if (open_elsewhere)
        QVERIFY(other_window.tryLock(0));

    ScriptedUi ui;
    const SettledFolder settled = settle_working_folder(k_installed, std::nullopt, FolderQuestions::Refuse, ui);
    // Releasing the lock also removes its file, which folder_files would otherwise list among the
    // contents of the former folder.
    other_window.unlock();
    QCOMPARE(settled.outcome, outcome);
    QCOMPARE(settled.dir, outcome == FolderOutcome::Ready ? home.documents() : QString());
    QCOMPARE(folder_files(home.documents()), documents_after);
    QCOMPARE(folder_files(home.former()), former_after);
    // Both paths are given in one call to arg, which fills each place where %1 or %2 stands; some
    // of the messages name a folder more than once.
    QCOMPARE(ui.texts(), QStringList{message.arg(home.former(), home.documents())});
    // Only a complete move removes the former folder. A backup that was in the documents folder
    // beforehand was written by this test at the present time, so its date is not compared.
    if (former_after == QStringList{QStringLiteral("(none)")}) {
        QCOMPARE(ui.shown().first().icon, Icon::Information);
        // The backups keep their time of writing, by which they are kept or pruned.
        if (!documents_before.contains(k_backup + QStringLiteral("=backup")))
            QCOMPARE(QFileInfo(QDir(home.documents()).filePath(k_backup)).lastModified(), written);
    }
    // Once moved, nothing is moved nor said again.
    ui.clear();
    // Only the rows with the plain message are started again: with a file or a database left
    // behind, there is still something in the former folder to deal with.
    if (outcome == FolderOutcome::Ready && message == k_moved) {
        QCOMPARE(settle_working_folder(k_installed, std::nullopt, FolderQuestions::Refuse, ui).outcome,
                 FolderOutcome::Ready);
        QCOMPARE(ui.texts(), QStringList());
    }
}

// A file that cannot be read stops the move part-way: it is reported, nothing is removed and no
// database reaches the documents folder, so that the next start takes the move up again.
void StartupTest::move_cut_short()
{
#ifdef Q_OS_WIN
    QSKIP("a file's permissions do not keep Windows from reading it");
#else
    TOLKA_RUN_UNPRIVILEGED();
#endif
    FreshHome home;
    const QStringList former = {QStringLiteral("750000001.2024.tableau1.htm=page"),
                                QStringLiteral("750000001.2024.tableaux.xlsx=workbook"),
                                QStringLiteral("vaviveruv2.mdb=database")};
    write_files(home.former(), former);
    const QString workbook = QDir(home.former()).filePath(QStringLiteral("750000001.2024.tableaux.xlsx"));
    // Write permission alone makes the workbook unreadable. It comes between the page and the
    // database in name order, so the move has begun when it fails and has not reached the
    // database.
    QVERIFY(QFile::setPermissions(workbook, QFile::WriteOwner));

    ScriptedUi ui;
    QCOMPARE(settle_working_folder(k_installed, std::nullopt, FolderQuestions::Refuse, ui).outcome, FolderOutcome::Failed);
    QCOMPARE(ui.texts().size(), 1);
    QVERIFY2(ui.last_text().startsWith(
                 QStringLiteral("Les fichiers de Tolka n'ont pas pu être déplacés du dossier %1 vers le dossier %2 : le "
                                "fichier %3 ne peut pas être lu")
                     .arg(home.former(), home.documents(), workbook)),
             qPrintable(ui.last_text()));
    QVERIFY(ui.last_text().endsWith(QStringLiteral("Rien n'a été retiré de %1 ; le déplacement sera repris au prochain "
                                                   "démarrage.")
                                        .arg(home.former())));
    // The page was copied before the failure and remains. The missing database is what lets the
    // next start see the move as unfinished.
    QCOMPARE(folder_files(home.documents()), QStringList{former.first()});
    // Made readable again first, for folder_files would report an unreadable file instead of the
    // contents, and the second start below needs to copy it.
    QVERIFY(QFile::setPermissions(workbook, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(folder_files(home.former()), former);

    ui.clear();
    // The second start finds the page already copied with the same content, accepts it and ends
    // the move with the usual message.
    QCOMPARE(settle_working_folder(k_installed, std::nullopt, FolderQuestions::Refuse, ui).outcome, FolderOutcome::Ready);
    QCOMPARE(ui.texts(), QStringList{k_moved.arg(home.former(), home.documents())});
    QCOMPARE(folder_files(home.documents()), former);
    QCOMPARE(folder_files(home.former()), QStringList{QStringLiteral("(none)")});
}

// "Ouvrir le dossier de travail": the folder goes to the desktop's file manager; a failure names it.
void StartupTest::working_folder_opened_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("opener_fails");
    QTest::addColumn<QString>("message"); // %1 the folder
    QTest::newRow("opened") << true << false << QString();
    QTest::newRow("no file manager") << true << true
                                     << "Erreur n°31\nAucun programme ne sait ouvrir ce dossier.\nLe dossier de travail "
                                        "est : %1";
    // The opener is not set to fail here, so the missing folder must be noticed by the code itself
    // and nothing handed to the desktop.
    QTest::newRow("folder gone") << false << false
                                 << "Erreur n°2\nLe dossier est introuvable.\nLe dossier de travail est : %1";
}

void StartupTest::working_folder_opened()
{
    QFETCH(bool, exists);
    QFETCH(bool, opener_fails);
    QFETCH(QString, message);
    QTemporaryDir root;
    // No database is opened: the working folder is the only member the case sets.
    WorkingState state;
    state.working_dir = exists ? root.path() : root.filePath(QStringLiteral("parti"));
    ScriptedUi ui;
    if (opener_fails)
        ui.fail_next_open(QString());
    QCOMPARE(open_working_folder(state, ui), message.isEmpty());
    // A successful opening hands over the working folder once and says nothing; after a failure
    // the list is empty and the message names the folder, so that the user can still find it.
    QCOMPARE(ui.opened(), message.isEmpty() ? QStringList{root.path()} : QStringList());
    QCOMPARE(ui.texts(),
             message.isEmpty() ? QStringList() : QStringList{message.arg(QDir::toNativeSeparators(state.working_dir))});
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
