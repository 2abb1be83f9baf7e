// Start-up, the configuration's "Ok" and the year initialisation.

#include "core/startup.h"
#include "data/database.h"
#include "data/establishments.h"
#include "legacy/access_import.h"
#include "setup/configuration.h"
#include "setup/init_base.h"
#include "support/workspace.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tolka;
using tolka::test::Workspace;

namespace {

// Runs start-up, the saving of a configuration and the creation of a year's rows against real
// databases, with a scripted user interface in place of dialogs. The database tests build a
// Workspace, which starts the program, queue the answers to give, call save_configuration,
// init_base, import_access or a restart, then check the messages shown, the rows left or the state
// in memory. Messages pile up in w.ui until it is cleared, so several tests clear it before the
// step whose messages they compare. The remaining tests check the version label, the choice of
// working folder and the list of years.
const QString k_first_question = QStringLiteral("Vous allez initialiser une nouvelle session pour l'établissement : ");
// This question is compared as it stands, whereas the first one is a prefix that each test
// completes with the Finess number and the year.
const QString k_second_question = QStringLiteral(
    "Des données ont déjà été saisies pour cet établissement. Voulez-vous conserver le même découpage que pour "
    "l'année précédente ?");

// Sub-sections of a year as "section/type/label" in number order.
QStringList breakdown(Workspace& w, const QString& finess, int year)
{
    // numSSI gives the order but is left out of the strings. A copied year gets new numbers, so it
    // can still compare equal to its source, for example "1/1/Cardiologie" in both years.
    QStringList out;
    Query q(w.db(), "SELECT numSI, typeSSI, libelle FROM SSI WHERE finess = ? AND annee = ? ORDER BY numSSI");
    q.bind(finess).bind(year).exec();
    while (q.next())
        out << QStringLiteral("%1/%2/%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toString());
    return out;
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data is
// not a test: it supplies the rows for the slot of the same name without the suffix, which then
// runs once for each row.
class ConfigurationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decimal_separator_follows_locale_data();
    void decimal_separator_follows_locale();
    void version_label_joins_its_parts();
    void working_folder_data();
    void working_folder();
    void first_use_initialises_default_breakdown();
    void restart_reloads_configuration();
    void existing_year_is_selected_without_question();
    void new_year_copies_or_rebuilds_breakdown_data();
    void new_year_copies_or_rebuilds_breakdown();
    void cancelled_questions_save_nothing_data();
    void cancelled_questions_save_nothing();
    void gap_year_offers_the_default_breakdown_data();
    void gap_year_offers_the_default_breakdown();
    void other_establishment_is_kept_apart();
    void finess_checks_data();
    void finess_checks();
    void init_base_modes();
    void init_base_adds_one_reconciliation_row();
    void offered_years_reach_next_year();
    void only_first_config_row_is_used();
    void names_remembered_by_finess();
};

void ConfigurationTest::decimal_separator_follows_locale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("separator");
    QTest::newRow("French") << test::french() << ",";
    QTest::newRow("English") << test::english() << ".";
}

void ConfigurationTest::decimal_separator_follows_locale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, separator);
    // Declared before the Workspace so that the locale is in place while the Workspace is built;
    // the separator is read straight after, with no other call between. The guard is also
    // destroyed after it.
    test::LocaleGuard guard(locale);
    Workspace w;
    QCOMPARE(QString(w.state.separateur_decimal), separator);
}

void ConfigurationTest::version_label_joins_its_parts()
{
    // The expected text is put together from the same build macros, so a new version number needs
    // no change here.
    QCOMPARE(version_label(), QStringLiteral("Version %1.%2-%3")
                                  .arg(TOLKA_VERSION_MAJOR)
                                  .arg(TOLKA_VERSION_MINOR)
                                  .arg(QString::fromUtf8(TOLKA_VERSION_COMMENTS)));
    // Catches a blank before the dash, which the comparison above would let through if it came
    // from the macros themselves.
    QVERIFY(!version_label().contains(" -"));
}

void ConfigurationTest::working_folder_data()
{
    QTest::addColumn<QString>("application_dir");
    QTest::addColumn<bool>("in_user_data");
    // The empty name tells the test to use its own temporary folder, which does not exist yet when
    // these rows are built.
    QTest::newRow("writable folder") << QString() << false;
    // An installed copy, even one that this account could write into.
#if defined(Q_OS_WIN)
    QTest::newRow("Program Files") << QDir::fromNativeSeparators(qEnvironmentVariable("ProgramFiles"))
                                          + QStringLiteral("/Common Files")
                                   << true;
#else
    QTest::newRow("/usr/bin") << QStringLiteral("/usr/bin") << true;
#endif
}

void ConfigurationTest::working_folder()
{
    QFETCH(QString, application_dir);
    QFETCH(bool, in_user_data);
    // Test mode redirects Qt's data, configuration and cache locations but not the documents
    // folder, which is why HOME is replaced as well.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir writable;
    // The user's documents folder, in a home of the test's own.
    const QByteArray home = qgetenv("HOME");
    // Set up before HOME changes. A failing QCOMPARE or QVERIFY returns from the function at once,
    // and the guard still puts HOME back for the tests that follow.
    const auto restore_home = qScopeGuard([&] { qputenv("HOME", home); });
    // The folder "home" is only named here, not created.
    qputenv("HOME", QFile::encodeName(writable.filePath(QStringLiteral("home"))));
    if (application_dir.isEmpty())
        application_dir = writable.path();
    // A precondition of the row: on a machine without this folder, the result would say nothing
    // about an installed copy.
    QVERIFY2(QFileInfo(application_dir).isDir(), qPrintable(application_dir));
    // Has to be worked out after HOME is replaced, or off Windows it would name the real user's
    // documents folder.
    const QString user_documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                   + QStringLiteral("/Tolka");
#if defined(Q_OS_WIN)
    // Windows's documents folder is the account's own, whatever HOME says: the empty folder
    // that the test makes there goes again.
    const bool had_documents = QFileInfo::exists(user_documents);
    // rmdir removes a folder only when it is empty, and the guard acts only if the folder was
    // absent before the first call to resolve_working_dir. Documents that were already there are
    // therefore kept.
    const auto remove_made = qScopeGuard([&] {
        if (!had_documents)
            QDir().rmdir(user_documents);
    });
#endif
    // With std::nullopt no folder is asked for, so the choice rests on the application folder
    // alone: that folder itself when it is writable, the Tolka folder under the user's documents
    // for an installed copy.
    QCOMPARE(resolve_working_dir(application_dir, std::nullopt).dir,
             in_user_data ? user_documents : QFileInfo(application_dir).absoluteFilePath());
    // The returned folder must exist, not merely be named. Off Windows the documents folder lies
    // in a home that the test never created, so resolve_working_dir has to make it.
    QVERIFY(QFileInfo(resolve_working_dir(application_dir, std::nullopt).dir).isDir());
    // The probe file that tried the folder is gone.
    QCOMPARE(QDir(writable.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // A folder given explicitly wins over both outcomes above and comes back unchanged, for a
    // writable application folder and an installed one alike.
    QCOMPARE(resolve_working_dir(application_dir, writable.filePath(QStringLiteral("autre"))).dir,
             writable.filePath(QStringLiteral("autre")));
}

void ConfigurationTest::first_use_initialises_default_breakdown()
{
    Workspace w;
    // A new Workspace has no configuration row. Start-up reports this through its result and one
    // critical message, and the Workspace remains usable for the save below.
    QCOMPARE(w.started, StartupResult::NotConfigured);
    QCOMPARE(w.ui.texts(), QStringList{"Configuration non réalisée"});
    QCOMPARE(w.ui.shown().first().icon, Icon::Critical);
    QCOMPARE(w.ui.shown().first().title, QString("Tolka"));
    w.ui.clear();

    // One answer is enough for two messages: only the question needs one, as the closing
    // information message is shown without a queued answer.
    w.ui.script({Answer::Ok});
    QCOMPARE(save_configuration(w.state, w.ui, "750000001", 2024, "CH l'Étang"), SaveOutcome::Saved);
    QCOMPARE(w.ui.texts(), QStringList({k_first_question + "750000001 année : 2024", "Configuration réalisée."}));
    QCOMPARE(w.ui.shown().at(0).icon, Icon::None);
    QCOMPARE(w.ui.shown().at(1).icon, Icon::Information);

    // The default breakdown holds one sub-section for each row of typeSSI. Counting against that
    // table keeps the test valid when types are added or removed.
    QCOMPARE(w.count("SSI WHERE finess = ? AND annee = ?", {"750000001", 2024}), w.count("typeSSI"));
    // The count alone would accept wrong contents. Joining on number, type and label shows that
    // the new sub-sections match the rows of typeSSI.
    QCOMPARE(w.count("SSI s JOIN typeSSI t ON t.numSI = s.numSI AND t.typeSSI = s.typeSSI AND t.libelle = s.libelle"),
             w.count("typeSSI"));
    QCOMPARE(w.count("charge WHERE finess = ? AND annee = ?", {"750000001", 2024}), w.count("typeSSI"));
    // Each sub-section needs its own charge row with the same keys. The amounts checked start at 0
    // and UO at a single blank, not at NULL or an empty text.
    QCOMPARE(w.count("charge c JOIN SSI s ON s.numSSI = c.numSSI AND s.numSI = c.numSI AND s.finess = c.finess "
                     "AND s.annee = c.annee WHERE c.UO = ' ' AND c.groupe1 = 0 AND c.nbuo = 0 AND c.persmed_b = 0 "
                     "AND c.recsubs_pnmed = 0"),
             w.count("typeSSI"));
    // Reconciliation is kept once per establishment and year, not per sub-section, so a single row
    // of zeros is expected whatever the number of types.
    QCOMPARE(w.count("recollement WHERE finess = ? AND annee = ? AND compte603 = 0 AND compte672 = 0 AND compte675 = 0 "
                     "AND medgratuit = 0 AND autres_dep = 0",
                     {"750000001", 2024}),
             1);
    // A save also updates the state in memory, so the new establishment and year are current
    // without a restart.
    QCOMPARE(w.state.finess_courant, QString("750000001"));
    QCOMPARE(w.state.annee_courante, qint16(2024));
    QCOMPARE(w.state.libelle_etab, QString("CH l'Étang"));
    QCOMPARE(w.state.title_line(), QString("750000001 : CH l'Étang - Année : 2024"));
}

void ConfigurationTest::restart_reloads_configuration()
{
    Workspace w;
    w.configure("2A0000001", 2023, "Hôpital de Bastia");
    // Drops the messages of start-up and configuration, so that the empty list below proves the
    // restart itself was silent.
    w.ui.clear();
    QCOMPARE(w.restart(), StartupResult::Ready);
    QVERIFY(w.ui.shown().isEmpty());
    QCOMPARE(w.state.finess_courant, QString("2A0000001"));
    QCOMPARE(w.state.annee_courante, qint16(2023));
    QCOMPARE(w.state.libelle_etab, QString("Hôpital de Bastia"));
}

void ConfigurationTest::existing_year_is_selected_without_question()
{
    Workspace w;
    w.configure("750000001", 2024, "Ancien nom");
    const int rows = w.count("SSI");
    // No answer is queued: the year already has its rows, so saving only changes the name. A
    // question asked by mistake would show up in the list of texts.
    QCOMPARE(save_configuration(w.state, w.ui, "750000001", 2024, "Nouveau nom"), SaveOutcome::Saved);
    QCOMPARE(w.ui.texts(), QStringList{"Configuration réalisée."});
    QCOMPARE(w.count("SSI"), rows);
    // The existing config row is updated rather than joined by a second one.
    QCOMPARE(w.count("config"), 1);
    QCOMPARE(w.scalar("SELECT libelle FROM config").toString(), QString("Nouveau nom"));
    QCOMPARE(w.state.libelle_etab, QString("Nouveau nom"));
}

void ConfigurationTest::new_year_copies_or_rebuilds_breakdown_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("copied");
    QTest::newRow("Yes copies the previous year") << Answer::Yes << true;
    QTest::newRow("No builds the default breakdown") << Answer::No << false;
}

void ConfigurationTest::new_year_copies_or_rebuilds_breakdown()
{
    QFETCH(Answer, answer);
    QFETCH(bool, copied);
    Workspace w;
    w.configure("750000001", 2024);
    // Shape 2024's breakdown and data so that a copy is recognisable.
    w.db().exec("INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES ('750000001', 2024, 1, 1, 'Cardiologie')");
    // Marks the charge rows that exist at this point. The Cardiologie sub-section was inserted
    // directly, without a charge row, and so has nothing to mark.
    w.db().exec("UPDATE charge SET groupe1 = 1234.5 WHERE finess = '750000001' AND annee = 2024");
    // The highest number in use before the save; the sub-sections of 2025 must all lie above it,
    // which shows that they are new rows and not old ones moved to another year.
    const int max_before = w.scalar("SELECT max(numSSI) FROM SSI").toInt();
    const QStringList previous = breakdown(w, "750000001", 2024);

    // Ok accepts the new session; the row's answer then chooses between copying 2024 and the
    // default breakdown.
    w.ui.script({Answer::Ok, answer});
    QCOMPARE(save_configuration(w.state, w.ui, "750000001", 2025, "CH"), SaveOutcome::Saved);
    QCOMPARE(w.ui.texts(),
             QStringList({k_first_question + "750000001 année : 2025", k_second_question, "Configuration réalisée."}));
    QCOMPARE(w.ui.shown().at(1).icon, Icon::None);
    // Enter alone neither copies nor replaces the breakdown: the question starts on Annuler.
    QCOMPARE(w.ui.shown().at(0).default_button, Answer::Ok);
    QCOMPARE(w.ui.shown().at(1).default_button, Answer::Cancel);

    const QStringList made = breakdown(w, "750000001", 2025);
    if (copied) {
        QCOMPARE(made, previous);
    } else {
        QCOMPARE(made.size(), w.count("typeSSI"));
        QVERIFY(!made.join("|").contains("Cardiologie"));
    }
    QCOMPARE(w.count("SSI WHERE annee = 2025 AND numSSI <= ?", {max_before}), 0);
    // One charge row per sub-section, even for the copy of Cardiologie, which had none in 2024:
    // the rows are created for the new sub-sections, not copied from the old charges.
    QCOMPARE(w.count("charge WHERE annee = 2025"), made.size());
    // The 1234.5 of 2024 must not follow the copy. Only the breakdown is taken over, and the
    // amounts start again from 0.
    QCOMPARE(w.count("charge c JOIN SSI s ON s.numSSI = c.numSSI WHERE c.annee = 2025 AND s.annee = 2025 "
                     "AND c.groupe1 = 0 AND c.UO = ' '"),
             made.size());
    QCOMPARE(w.count("recollement WHERE annee = 2025"), 1);
    // The previous year is untouched.
    QCOMPARE(breakdown(w, "750000001", 2024), previous);
    // One fewer than the sub-sections because Cardiologie has no charge row. With n types, 2024
    // has n + 1 sub-sections and n marked charges.
    QCOMPARE(w.count("charge WHERE annee = 2024 AND groupe1 = 1234.5"), previous.size() - 1);
}

void ConfigurationTest::cancelled_questions_save_nothing_data()
{
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<int>("questions");
    QTest::newRow("Cancel at the first question") << QList<Answer>{Answer::Cancel} << 1;
    QTest::newRow("Cancel at the second question") << QList<Answer>{Answer::Ok, Answer::Cancel} << 2;
}

void ConfigurationTest::cancelled_questions_save_nothing()
{
    QFETCH(QList<Answer>, answers);
    QFETCH(int, questions);
    Workspace w;
    w.configure("750000001", 2024, "CH");
    const int ssi = w.count("SSI");
    for (Answer a : answers)
        w.ui.push_answer(a);
    QCOMPARE(save_configuration(w.state, w.ui, "750000001", 2025, "Autre"), SaveOutcome::Cancelled);
    // As many messages as questions: a cancelled save shows no closing message, and cancelling at
    // the first question means the second is never asked.
    QCOMPARE(w.ui.shown().size(), questions);
    QCOMPARE(w.count("SSI"), ssi);
    // The single row is the one 2024 received when it was configured.
    QCOMPARE(w.count("recollement"), 1);
    // Year and name are joined into one text, so a change to either of them fails this comparison.
    QCOMPARE(w.scalar("SELECT annee || libelle FROM config").toString(), QString("2024CH"));
    QCOMPARE(w.state.libelle_etab, QString("CH"));
}

void ConfigurationTest::gap_year_offers_the_default_breakdown_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("saved");
    QTest::newRow("OK builds the default breakdown") << Answer::Ok << true;
    QTest::newRow("Annuler saves nothing") << Answer::Cancel << false;
}

// The previous year has no breakdown to copy (a gap year, or one after the first): the user
// is told so and offered the default breakdown, never left with a year without sub-sections.
void ConfigurationTest::gap_year_offers_the_default_breakdown()
{
    QFETCH(Answer, answer);
    QFETCH(bool, saved);
    Workspace w;
    // Configuring 2025 and then asking for 2024 makes 2023 the previous year, and it has no rows.
    // The second question still comes, because the establishment has data for another year.
    w.configure("750000001", 2025);
    // Yes asks for a copy that cannot be made, which leads to the third question; the row's answer
    // goes to that one.
    w.ui.script({Answer::Ok, Answer::Yes, answer});
    QCOMPARE(save_configuration(w.state, w.ui, "750000001", 2024, "CH"),
             saved ? SaveOutcome::Saved : SaveOutcome::Cancelled);
    const QString offer = QStringLiteral("L'année 2023 n'a pas de découpage : il ne peut pas être repris. Initialiser "
                                         "l'année 2024 avec le découpage par défaut ?");
    QStringList expected{k_first_question + "750000001 année : 2024", k_second_question, offer};
    if (saved)
        expected << "Configuration réalisée.";
    QCOMPARE(w.ui.texts(), expected);
    QCOMPARE(w.count("SSI WHERE annee = 2024"), saved ? w.count("typeSSI") : 0);
    QCOMPARE(w.count("charge WHERE annee = 2024"), saved ? w.count("typeSSI") : 0);
    QCOMPARE(w.count("recollement WHERE annee = 2024"), saved ? 1 : 0);
    // A refusal leaves the configuration on 2025, so the program never points to a year without
    // sub-sections.
    QCOMPARE(w.scalar("SELECT annee FROM config").toInt(), saved ? 2024 : 2025);
}

void ConfigurationTest::other_establishment_is_kept_apart()
{
    Workspace w;
    w.configure("750000001", 2024);
    w.db().exec("INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES ('750000001', 2023, 1, 1, 'Ailleurs')");
    // Yes is queued as a spare. If the other establishment's data led to a second question, it
    // would be answered and the count of two messages would fail.
    w.ui.script({Answer::Ok, Answer::Yes});
    QCOMPARE(save_configuration(w.state, w.ui, "690000002", 2024, "Autre établissement"), SaveOutcome::Saved);
    QCOMPARE(w.ui.shown().size(), 2); // no second question for a new establishment
    QCOMPARE(w.count("SSI WHERE finess = '690000002' AND annee = 2024"), w.count("typeSSI"));
    QCOMPARE(w.count("SSI WHERE finess = '750000001' AND annee = 2024"), w.count("typeSSI"));
    // The configuration holds the current establishment only: the new one takes over the row,
    // while the sub-sections of both stay.
    QCOMPARE(w.count("config"), 1);

    // A copy takes only the given establishment's previous year.
    w.ui.clear();
    w.ui.script({Answer::Ok, Answer::Yes});
    QCOMPARE(save_configuration(w.state, w.ui, "690000002", 2025, "Autre établissement"), SaveOutcome::Saved);
    QCOMPARE(w.count("SSI WHERE finess = '690000002' AND annee = 2025 AND libelle = 'Ailleurs'"), 0);
    // Both establishments have a full breakdown in 2024, so a copy that ignored the Finess number
    // would give twice the number of types.
    QCOMPARE(w.count("SSI WHERE finess = '690000002' AND annee = 2025"), w.count("typeSSI"));
}

void ConfigurationTest::finess_checks_data()
{
    QTest::addColumn<QString>("finess");
    QTest::addColumn<std::optional<int>>("year");
    QTest::addColumn<QString>("message");
    const QString length = "Le numéro Finess doit comporter 9 caractères";
    const QString chars = "Le numéro Finess ne doit contenir que des lettres, des chiffres ou des espaces.";
    QTest::newRow("8 characters") << "75000001" << std::optional<int>(2024) << length;
    QTest::newRow("10 characters") << "7500000011" << std::optional<int>(2024) << length;
    // From here to the dash row each number has exactly 9 characters, so only the check on
    // characters can refuse it.
    QTest::newRow("slash") << "75/000001" << std::optional<int>(2024) << chars;
    QTest::newRow("backslash") << "75\\000001" << std::optional<int>(2024) << chars;
    QTest::newRow("colon star question") << "7:*?00001" << std::optional<int>(2024) << chars;
    QTest::newRow("quote and brackets") << "7\"<>|0001" << std::optional<int>(2024) << chars;
    QTest::newRow("control character") << QString("7500\t0001") << std::optional<int>(2024) << chars;
    QTest::newRow("point") << "75000000." << std::optional<int>(2024) << chars;
    QTest::newRow("dash") << "7500-0001" << std::optional<int>(2024) << chars;
    // Counted as characters: a letter outside the basic plane is one, though two UTF-16 units.
    QTest::newRow("9 characters in 10 UTF-16 units pass")
        << QString("75000000") + QString::fromUcs4(U"\U0001D400") << std::optional<int>(2024) << "Configuration réalisée.";
    // Seven digits and three letters make 10 characters but 13 UTF-16 units, and the length
    // message is expected.
    QTest::newRow("10 characters, three outside the basic plane")
        << QString("7500000") + QString::fromUcs4(U"\U0001D400\U0001D400\U0001D400") << std::optional<int>(2024) << length;
    // The Finess number is valid here, which leaves the missing year as the only reason to refuse.
    QTest::newRow("no year") << "750000001" << std::optional<int>() << "Veuillez choisir une année.";
    QTest::newRow("letters and a space pass") << "2A 000001" << std::optional<int>(2024) << "Configuration réalisée.";
}

void ConfigurationTest::finess_checks()
{
    QFETCH(QString, finess);
    QFETCH(std::optional<int>, year);
    QFETCH(QString, message);
    Workspace w;
    w.ui.clear();
    // Serves the rows that pass; a refused input must end before the question, as the count of one
    // message below confirms.
    w.ui.script({Answer::Ok});
    const SaveOutcome outcome = save_configuration(w.state, w.ui, finess, year, "Nom");
    QCOMPARE(w.ui.last_text(), message);
    // The expected message also tells whether the row should be saved, so the table needs no
    // separate column for it.
    const bool accepted = message == "Configuration réalisée.";
    QCOMPARE(outcome == SaveOutcome::Saved, accepted);
    if (!accepted) {
        QCOMPARE(w.ui.shown().size(), 1);
        QCOMPARE(w.ui.shown().first().icon, Icon::Critical);
        QCOMPARE(w.count("config"), 0);
        QCOMPARE(w.count("SSI"), 0);
    }
}

void ConfigurationTest::init_base_modes()
{
    Workspace w;
    // Mode 1 with five sub-sections in the previous year.
    Query insert(w.db(), "INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES ('750000001', 2023, ?, ?, ?)");
    // Written in the form that breakdown returns, for a direct comparison afterwards. Two entries
    // share section 1 and type 1 and differ only in their label, and one label has an apostrophe.
    const QStringList five = {"1/1/Médecine A", "1/1/Médecine B", "2/3/SMUR", "4/2/Scanner d'urgence", "5/2/Pharmacie"};
    for (const QString& s : five) {
        // Relies on the labels having no slash, since only the first three parts are used.
        const QStringList p = s.split('/');
        insert.bind(p[0].toInt()).bind(p[1].toInt()).bind(p[2]).exec();
    }
    // The number of the last row inserted, and so the highest one of 2023.
    const int largest = insert.last_insert_id().toInt();
    // Called directly, without save_configuration: no question is asked and no configuration is
    // written, which the last check of this test relies on.
    init_base(w.db(), w.ui, 1, "750000001", 2024);
    QCOMPARE(breakdown(w, "750000001", 2024), five);
    QCOMPARE(w.count("SSI WHERE annee = 2024 AND numSSI <= ?", {largest}), 0);
    // The 2023 rows were inserted without charges, yet the copy has five: init_base creates them
    // along with the sub-sections.
    QCOMPARE(w.count("charge c JOIN SSI s ON s.numSSI = c.numSSI AND s.numSI = c.numSI WHERE c.annee = 2024"), 5);
    QCOMPARE(w.count("recollement WHERE annee = 2024"), 1);

    // Mode 0 on an empty year: one sub-section per type.
    init_base(w.db(), w.ui, 0, "750000001", 2025);
    QCOMPARE(w.count("SSI WHERE annee = 2025"), w.count("typeSSI"));
    QCOMPARE(w.count("charge WHERE annee = 2025"), w.count("typeSSI"));

    // Any other mode creates nothing.
    QVERIFY(w.ui.shown().isEmpty() || w.ui.texts() == QStringList{"Configuration non réalisée"});
    w.ui.clear();
    init_base(w.db(), w.ui, 2, "750000001", 2026);
    QCOMPARE(w.ui.texts(), QStringList{"Problème d'initialisation de base."});
    QCOMPARE(w.ui.shown().first().icon, Icon::Critical);
    // Counts cannot be negative, so a sum of 0 means that each of them is 0.
    QCOMPARE(w.count("SSI WHERE annee = 2026") + w.count("recollement WHERE annee = 2026"), 0);

    // Numbers that would not fit in 16 bits: nothing is created, and the configuration is not saved.
    w.db().exec("UPDATE sqlite_sequence SET seq = 32760 WHERE name = 'SSI'");
    w.ui.clear();
    // No asks for the default breakdown, whose rows take their numbers from the counter set above.
    // After 32760 only seven numbers, 32761 to 32767, fit in a signed 16-bit integer.
    w.ui.script({Answer::Ok, Answer::No});
    QCOMPARE(save_configuration(w.state, w.ui, "750000001", 2027, "CH"), SaveOutcome::Failed);
    QVERIFY(w.ui.last_text().startsWith("Le nombre maximal de sous-sections d'imputation est atteint."));
    // Nothing may remain of the failed year, not even the rows that had a valid number. config
    // counts as 0 too, because no save has succeeded in this Workspace.
    QCOMPARE(w.count("SSI WHERE annee = 2027") + w.count("charge WHERE annee = 2027")
                 + w.count("recollement WHERE annee = 2027") + w.count("config"),
             0);
}

void ConfigurationTest::init_base_adds_one_reconciliation_row()
{
    Workspace w;
    w.db().exec("INSERT INTO recollement (finess, annee, compte603, compte672, compte675, medgratuit, autres_dep) "
                "VALUES ('750000001', 2024, 5, 0, 0, 0, 0)");
    // Mode 1 is used although 2023 has no breakdown: the point is the reconciliation row already
    // present for 2024, which must be neither doubled nor reset. Its 5 in compte603 makes it
    // recognisable.
    init_base(w.db(), w.ui, 1, "750000001", 2024);
    QCOMPARE(w.count("recollement WHERE annee = 2024"), 1);
    QCOMPARE(w.scalar("SELECT compte603 FROM recollement").toDouble(), 5.0);
}

void ConfigurationTest::offered_years_reach_next_year()
{
    const QStringList years = offered_years();
    QCOMPARE(years.first(), QString("2000"));
    QCOMPARE(years.last(), QString::number(QDate::currentDate().year() + 1));
    // Both ends count: from 2000 to the current year plus one. In 2024 that is 2000 to 2025, or
    // 2024 + 2 - 2000 = 26 entries.
    QCOMPARE(years.size(), QDate::currentDate().year() + 2 - 2000);
}

void ConfigurationTest::only_first_config_row_is_used()
{
    Workspace w;
    w.db().exec("INSERT INTO config (finess, annee, libelle) VALUES ('111111111', 2021, 'Premier')");
    w.db().exec("INSERT INTO config (finess, annee, libelle) VALUES ('222222222', 2022, 'Second')");
    QCOMPARE(w.restart(), StartupResult::Ready);
    QCOMPARE(w.state.finess_courant, QString("111111111"));
    QCOMPARE(w.state.annee_courante, qint16(2021));
    w.ui.script({Answer::Ok});
    QCOMPARE(save_configuration(w.state, w.ui, "333333333", 2023, "Troisième"), SaveOutcome::Saved);
    // The save overwrites the row that start-up had read, in its place, and leaves the second row
    // as it was.
    QCOMPARE(w.scalar("SELECT group_concat(finess) FROM config").toString(), QString("333333333,222222222"));
}

// Each establishment keeps the name last saved for it; a file from before the names were
// remembered starts with its configured one, and an import brings the file's own.
void ConfigurationTest::names_remembered_by_finess()
{
    Workspace w;
    w.configure("750000001", 2024, "Hôpital Nord");
    w.configure("690000002", 2024, "Clinique du Lac");
    // The year already exists for this establishment, so this only changes its name. The other
    // establishment's name must survive both the switch back and the new name.
    w.configure("750000001", 2024, "Hôpital Nord et Sud");
    QCOMPARE(remembered_name(w.db(), "750000001"), QString("Hôpital Nord et Sud"));
    QCOMPARE(remembered_name(w.db(), "690000002"), QString("Clinique du Lac"));
    QCOMPARE(remembered_name(w.db(), "130000003"), QString());

    // An older file: the table appears at the next start, holding the configured name.
    w.db().exec("DROP TABLE etablissement");
    // Goes together with the dropped table: the lower version number makes the base pass for an
    // older file at the next start.
    w.db().exec("PRAGMA user_version = 2");
    QCOMPARE(w.restart(), StartupResult::Ready);
    QCOMPARE(remembered_name(w.db(), "750000001"), QString("Hôpital Nord et Sud"));
    // This name was held only in the dropped table, and config knows just the current
    // establishment, so it cannot be recovered and a null string comes back.
    QCOMPARE(remembered_name(w.db(), "690000002"), QString());

    // A file of the former program taken in a new base brings its establishment's name.
    Workspace fresh;
    fresh.ui.clear();
    const ImportResult imported = import_access(fresh.db(),
                                                QStringLiteral(QT_TESTCASE_SOURCEDIR "/data/legacy/scenario-double.mdb"),
                                                fresh.ui, ExistingYears::Refuse);
    QCOMPARE(imported.status, ImportStatus::Done);
    QCOMPARE(remembered_name(fresh.db(), "585738843"), QString("Centre hospitalier d'Été & Fils"));

    // Merged into a configured base, which keeps its configuration, the file's name is
    // remembered all the same.
    Workspace configured;
    configured.configure("750000001", 2030, "Hôpital Nord");
    configured.ui.clear();
    const ImportResult merged = import_access(configured.db(),
                                              QStringLiteral(QT_TESTCASE_SOURCEDIR "/data/legacy/scenario-double.mdb"),
                                              configured.ui, ExistingYears::Refuse);
    QCOMPARE(merged.status, ImportStatus::Done);
    // The import adds the file's establishment without making it the current one, unlike a save of
    // the configuration.
    QCOMPARE(configured.db().scalar("SELECT finess FROM config").toString(), QString("750000001"));
    QCOMPARE(remembered_name(configured.db(), "585738843"), QString("Centre hospitalier d'Été & Fils"));
}

// Starts the tests with a QCoreApplication, so no display is needed; messages go to the scripted
// interface rather than to windows. The moc file is included after it because the Q_OBJECT class
// is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(ConfigurationTest)
#include "tst_configuration.moc"
