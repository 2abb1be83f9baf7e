// The controls of a year: each code on a year that has exactly that fault, none on a clean one;
// tolka-cli check's lines, files and exit statuses.
#include "controls_fixture.h"
#include "core/scripted_ui.h"
#include "review/controls.h"
#include "support/cli_runner.h"
#include "support/reference.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

using namespace tolka;
using test::ControlsYear;

namespace {

// Order and repeats are kept, so comparing with an expected list also catches a second finding of
// the same code or a changed sort.
QStringList codes_of(const QList<ControlFinding>& findings)
{
    QStringList codes;
    for (const ControlFinding& f : findings)
        codes << f.code;
    return codes;
}

// Checks 2024 of the fixture's establishment; the 20 % threshold applies unless a test passes
// another.
QList<ControlFinding> controls(ControlsYear& y, double variation = 20)
{
    ControlOptions options;
    options.variation_percent = variation;
    return run_controls(y.ws.db(), test::k_controls_finess, 2024, options);
}

} // namespace

// Each run gets a ControlsYear of its own and spoils it as needed. Some tests look at the findings
// of run_controls() in memory; others go through check_year() or the command to see lines, files
// and exit status. The expected codes rest on the fixture's 1000 for Médecine in both years, which
// gives no variation until a change is applied.
class ControlsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void one_fault_one_code_data();
    void one_fault_one_code();
    void finding_names_subsection_and_level();
    void blocking_before_warnings();
    void variation_threshold_data();
    void variation_threshold();
    void cli_lines_files_and_status();
    void cli_refuses_a_wrong_threshold();
    void cli_file_that_cannot_be_written();
    void files_match_references();
};

void ControlsTest::one_fault_one_code_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QStringList>("codes");
    const QStringList none;
    QTest::newRow("clean year") << none << none;
    // 60 + 40 = 100, the work units declared.
    QTest::newRow("distribution that adds up")
        << QStringList{"charge:Laboratoires:groupe2=500", "charge:Laboratoires:nbuo=100", "repuo:Laboratoires:Médecine=60",
                       "repuo:Laboratoires:Chirurgie=40"}
        << none;
    // Gross, net and group 1 agree, and 60000 for one full-time equivalent is an accepted cost.
    // The two COUT_ETP rows below, at 10000 and 300000, are not.
    QTest::newRow("staff with its charges")
        << QStringList{"charge:Structure:persmed_b=60000", "charge:Structure:persmed=60000",
                       "charge:Structure:groupe1=60000", "effmed:Structure:ph=1"}
        << none;
    // Without any work unit only this code comes, not those about their distribution.
    QTest::newRow("medico-technical charges without work units")
        << QStringList{"charge:Laboratoires:groupe2=500"} << QStringList{"UO_ABSENTES"};
    // No distribution at all has its own code; a partial one, such as 90 out of 100 below, gives
    // REPARTITION_UO.
    QTest::newRow("medico-technical work units distributed to nobody")
        << QStringList{"charge:Laboratoires:groupe2=500", "charge:Laboratoires:nbuo=100"} << QStringList{"UO_NON_REPARTIES"};
    // In section 2 the charges alone raise the code. The next row has the same 200 in section 6
    // and stays quiet, its 10 work units being fully distributed.
    QTest::newRow("charges on the SMUR of section 2")
        << QStringList{"charge:SMUR:groupe3=200"} << QStringList{"SMUR_SECTION2"};
    QTest::newRow("charges on the SMUR of section 6")
        << QStringList{"charge:Moyens du SMUR:groupe3=200", "charge:Moyens du SMUR:nbuo=10",
                       "repuo:Moyens du SMUR:Urgences=10"}
        << none;
    QTest::newRow("distribution short of the work units")
        << QStringList{"charge:Laboratoires:groupe2=500", "charge:Laboratoires:nbuo=100", "repuo:Laboratoires:Médecine=90"}
        << QStringList{"REPARTITION_UO"};
    // Net is 50000 for a gross of 60000. Group 1 equals the gross amount, so GROUPE1_DETAIL does
    // not come as well.
    QTest::newRow("net personnel charges off the gross ones")
        << QStringList{"charge:Structure:persmed_b=60000", "charge:Structure:persmed=50000",
                       "charge:Structure:groupe1=60000", "effmed:Structure:ph=1"}
        << QStringList{"PERSONNEL_BRUT_NET"};
    QTest::newRow("group 1 off its detail")
        << QStringList{"charge:Structure:persmed_b=60000", "charge:Structure:persmed=60000",
                       "charge:Structure:groupe1=55000", "effmed:Structure:ph=1"}
        << QStringList{"GROUPE1_DETAIL"};
    // The two amounts disagree, but they are small beside 1000, so the net charges stay within 20
    // % of 2023.
    QTest::newRow("receipts off their detail")
        << QStringList{"charge:Médecine:repr111=-100", "charge:Médecine:recsubs=-50"} << QStringList{"RECETTES_SUBS"};
    // The 1000 moves from group 2 to group 3 in both years, so the net charges do not vary and the
    // missing key is the only fault.
    QTest::newRow("no key for medical logistics")
        << QStringList{"charge:Médecine:groupe2=0", "charge:Médecine:groupe3=1000", "charge2023:Médecine:groupe2=0",
                       "charge2023:Médecine:groupe3=1000"}
        << QStringList{"CLES_1B_NULLES"};
    QTest::newRow("work units without charges") << QStringList{"charge:Structure:nbuo=30"} << QStringList{"UO_SANS_CHARGES"};
    QTest::newRow("negative net charges") << QStringList{"charge:Structure:groupe3=-200"}
                                          << QStringList{"CHARGES_NEGATIVES"};
    // The net is 300 - 200 = 100, but one negative group is enough.
    QTest::newRow("negative group under positive net charges")
        << QStringList{"charge:Structure:groupe3=-200", "charge:Structure:groupe2=300"} << QStringList{"CHARGES_NEGATIVES"};
    // Two posts without medical charges. The following rows reach the same code through vacations,
    // through charges without staff and through assisted jobs.
    QTest::newRow("medical staff without its charges")
        << QStringList{"effmed:Structure:ph=2"} << QStringList{"ETP_SANS_CHARGES"};
    QTest::newRow("vacations without medical charges")
        << QStringList{"effmed:Structure:nbvac=3"} << QStringList{"ETP_SANS_CHARGES"};
    QTest::newRow("non-medical charges without staff")
        << QStringList{"charge:Structure:persnonmed_b=40000", "charge:Structure:persnonmed=40000",
                       "charge:Structure:groupe1=40000"}
        << QStringList{"ETP_SANS_CHARGES"};
    QTest::newRow("assisted jobs without their charges")
        << QStringList{"effnonmed:Structure:ces=1"} << QStringList{"ETP_SANS_CHARGES"};
    QTest::newRow("cost per full-time equivalent too low")
        << QStringList{"charge:Structure:persnonmed_b=10000", "charge:Structure:persnonmed=10000",
                       "charge:Structure:groupe1=10000", "effnonmed:Structure:sgn=1"}
        << QStringList{"COUT_ETP"};
    QTest::newRow("cost per full-time equivalent too high")
        << QStringList{"charge:Structure:persmed_b=300000", "charge:Structure:persmed=300000",
                       "charge:Structure:groupe1=300000", "effmed:Structure:ph=1"}
        << QStringList{"COUT_ETP"};
    QTest::newRow("net charges doubled since the previous year")
        << QStringList{"charge2023:Médecine:groupe2=500"} << QStringList{"VARIATION"};
    // Charges are 1000 in both years, so the fall from 100 to 50 work units gives one finding, not
    // two.
    QTest::newRow("work units halved since the previous year")
        << QStringList{"charge2023:Structure:nbuo=100", "charge2023:Structure:groupe2=1000", "charge:Structure:nbuo=50",
                       "charge:Structure:groupe2=1000"}
        << QStringList{"VARIATION"};
    // Whichever way its sign is taken, 50 is only 5 % of 1000, so VARIATION stays out.
    QTest::newRow("positive deduction") << QStringList{"charge:Médecine:credexc=50"} << QStringList{"DEDUCTION_POSITIVE"};
    QTest::newRow("sub-section without its charge row")
        << QStringList{"nocharge:Structure"} << QStringList{"CHARGES_ABSENTES"};
    // 1e12 is stored as a number, far above the 32-bit maximum of 2147483647.
    QTest::newRow("amount beyond the whole-number range")
        << QStringList{"charge:Structure:groupe3=1e12"} << QStringList{"MONTANT_INVALIDE"};
    QTest::newRow("amount stored as a text that is no number")
        << QStringList{"charge:Structure:persmed=abc"} << QStringList{"MONTANT_INVALIDE"};
    // The two amounts still make about 1000, so no variation comes in.
    QTest::newRow("amounts stored as texts with either decimal mark")
        << QStringList{"charge:Médecine:groupe2=999,5", "charge:Médecine:groupe3=0.5"} << none;
    QTest::newRow("empty amounts count as 0")
        << QStringList{"charge:Structure:groupe4=", "charge:Structure:persmed_b="} << none;
    // Hémodialyse gets the same charges and work units in both years, so it does not vary.
    // Médecine, now in 2023 alone, brings no VARIATION either.
    QTest::newRow("no clinical sub-section")
        << QStringList{"noclinical", "charge:Hémodialyse:groupe2=1000", "charge:Hémodialyse:nbuo=10",
                       "charge2023:Hémodialyse:groupe2=1000", "charge2023:Hémodialyse:nbuo=10"}
        << QStringList{"SECTIONS_CLINIQUES"};
    // Laboratoires: 500 of net charges over 100 work units of nature B, 5 each.
    const QStringList b_units{
        "charge:Laboratoires:groupe2=500", "charge:Laboratoires:nbuo=100",        "charge:Laboratoires:UO=B",
        "repuo:Laboratoires:Médecine=100", "charge2023:Laboratoires:groupe2=500", "charge2023:Laboratoires:nbuo=100"};
    // The fixture turns a value v into the range v to 3v. Here 2 gives 2 to 6, which holds the
    // cost of 5; below, 1 gives 1 to 3, which 5 exceeds, and 6 gives 6 to 18, which it does not
    // reach.
    QTest::newRow("cost per work unit within its activity's range")
        << b_units + QStringList{"referentiel:Laboratoires:B=2"} << none;
    // The activity in capitals must still match the label.
    QTest::newRow("cost per work unit above its activity's range")
        << b_units + QStringList{"referentiel:LABORATOIRES:B=1"} << QStringList{"REFERENTIEL"};
    QTest::newRow("cost per work unit below its nature's range")
        << b_units + QStringList{"referentiel:-:B=6"} << QStringList{"REFERENTIEL"};
    // By nature alone the range 6 to 18 would report the cost of 5; the activity's own range, 2 to
    // 6, takes precedence.
    QTest::newRow("activity's range before its nature's")
        << b_units + QStringList{"referentiel:-:B=6", "referentiel:Laboratoires:B=2"} << none;
    // The work units are of nature B, so a range for Z does not apply.
    QTest::newRow("range of another nature") << b_units + QStringList{"referentiel:-:Z=6"} << none;
    QTest::newRow("no complementary data") << QStringList{"norecollement"} << QStringList{"DONNEES_COMPLEMENTAIRES"};
}

void ControlsTest::one_fault_one_code()
{
    QFETCH(QStringList, changes);
    QFETCH(QStringList, codes);
    ControlsYear y;
    for (const QString& change : changes)
        y.apply(change);
    const QList<ControlFinding> found = controls(y);
    QCOMPARE(codes_of(found), codes);
}

void ControlsTest::finding_names_subsection_and_level()
{
    ControlsYear y;
    y.apply(QStringLiteral("charge:Laboratoires:groupe2=500"));
    y.apply(QStringLiteral("charge:Laboratoires:nbuo=100"));
    y.apply(QStringLiteral("repuo:Laboratoires:Médecine=90"));
    const QList<ControlFinding> found = controls(y);
    QCOMPARE(found.size(), 1);
    const ControlFinding& f = found.first();
    QCOMPARE(f.level, ControlLevel::Blocking);
    QCOMPARE(f.numSI, 4);
    QCOMPARE(f.numSSI, y.numSSI(2024, QStringLiteral("Laboratoires")));
    QCOMPARE(f.subsection, QStringLiteral("Laboratoires"));
    QCOMPARE(f.message, QStringLiteral("Nbre total d'UO réparti : 90 n'est pas égal au total déclaré : 100 ."));
    // The line ends with the message and no semicolon, unlike the header of the CSV file.
    QCOMPARE(finding_line(f), QStringLiteral("bloquant;REPARTITION_UO;%1;Laboratoires;").arg(f.numSSI) + f.message);
}

void ControlsTest::blocking_before_warnings()
{
    // Applied in the reverse of the expected order, so the sort must come from the controls:
    // blocking before warnings, and the whole year before section 4.
    ControlsYear y;
    y.apply(QStringLiteral("charge:Structure:nbuo=30"));        // warning, section 3
    y.apply(QStringLiteral("charge:Laboratoires:groupe2=500")); // blocking, section 4
    y.apply(QStringLiteral("norecollement"));                   // blocking, the whole year
    const QList<ControlFinding> found = controls(y);
    QCOMPARE(codes_of(found), (QStringList{"DONNEES_COMPLEMENTAIRES", "UO_ABSENTES", "UO_SANS_CHARGES"}));
    // -1 marks a finding tied to no sub-section.
    QCOMPARE(found.first().numSSI, -1);
    QCOMPARE(blocking_count(found), 2);
    QCOMPARE(blocking_notice(2), QStringLiteral("2 contrôles bloquants"));
    QCOMPARE(blocking_notice(1), QStringLiteral("1 contrôle bloquant"));
    QVERIFY(blocking_notice(0).isEmpty());
}

void ControlsTest::variation_threshold_data()
{
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<bool>("reported");
    // 2024 stays at 1000 and the change is measured against the earlier amount: 200 / 800 = 25 %,
    // -250 / 1250 = -20 %, -1000 / 2000 = -50 %. A change equal to the threshold is not reported,
    // and an earlier 0 gives nothing to divide by.
    QTest::newRow("+25 % over 20 %") << 800.0 << 20.0 << true;
    QTest::newRow("+25 % under 30 %") << 800.0 << 30.0 << false;
    QTest::newRow("exactly -20 %") << 1250.0 << 20.0 << false;
    QTest::newRow("-50 % over 20 %") << 2000.0 << 20.0 << true;
    QTest::newRow("nothing the year before") << 0.0 << 20.0 << false;
}

void ControlsTest::variation_threshold()
{
    QFETCH(double, before);
    QFETCH(double, threshold);
    QFETCH(bool, reported);
    ControlsYear y;
    y.set(2023, QStringLiteral("Médecine"), QStringLiteral("groupe2"), before);
    const QList<ControlFinding> found = controls(y, threshold);
    QCOMPARE(codes_of(found), reported ? QStringList{"VARIATION"} : QStringList{});
}

void ControlsTest::cli_lines_files_and_status()
{
    ControlsYear y;
    const test::CliRun clean = test::run_cli(y.ws.dir(), {QStringLiteral("check")});
    QCOMPARE(clean.status, 0);
    QVERIFY2(clean.out.isEmpty(), qPrintable(clean.out));
    const QString csv = y.ws.path(QStringLiteral("750000001.2024.controles.csv"));
    const QString htm = y.ws.path(QStringLiteral("750000001.2024.controles.htm"));
    // Both files are written even with nothing to report.
    QVERIFY(QFile::exists(csv));
    QVERIFY(QFile::exists(htm));

    // Changes add up through this test, so later runs still see this fault. A warning alone leaves
    // the status at 0.
    y.apply(QStringLiteral("charge:Structure:nbuo=30"));
    const test::CliRun warning = test::run_cli(y.ws.dir(), {QStringLiteral("check")});
    QCOMPARE(warning.status, 0);
    QCOMPARE(warning.out_lines(),
             QStringList{QStringLiteral("avertissement;UO_SANS_CHARGES;%1;Structure;30 unités d'œuvre produites sans "
                                        "charges nettes.")
                             .arg(y.numSSI(2024, QStringLiteral("Structure")))});

    y.apply(QStringLiteral("charge:Laboratoires:groupe2=500"));
    y.apply(QStringLiteral("charge2023:Médecine:groupe2=500"));
    const test::CliRun blocking = test::run_cli(y.ws.dir(), {QStringLiteral("check")});
    QCOMPARE(blocking.status, 2);
    // UO_ABSENTES, the UO_SANS_CHARGES from before, and VARIATION for Médecine going from 500 to
    // 1000.
    QCOMPARE(blocking.out_lines().size(), 3);
    QVERIFY(blocking.out_lines().first().startsWith(QLatin1String("bloquant;UO_ABSENTES;")));
    // The file holds the same findings under a header, in Windows-1252 with CR LF.
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Byte b0 is the degree sign in Windows-1252, and splitting at LF leaves the CR at the end of
    // the line.
    QCOMPARE(lines.first(), QByteArray("Niveau;Code;N\xb0 SSI;Sous-section;Message;\r"));
    QCOMPARE(lines.size(), 5); // header, three findings, the end of the last line
    QVERIFY(lines.at(1).startsWith("bloquant;UO_ABSENTES;"));
    file.close(); // Windows replaces no file that is open

    // Médecine's +100 % is under 150 %, which removes one finding; UO_ABSENTES remains and keeps
    // the status at 2.
    const test::CliRun wider = test::run_cli(y.ws.dir(), {QStringLiteral("check"), QStringLiteral("--variation=150")});
    QCOMPARE(wider.status, 2);
    QCOMPARE(wider.out_lines().size(), 2);
}

void ControlsTest::cli_refuses_a_wrong_threshold()
{
    ControlsYear y;
    // One value is no number, the other is negative. Here the value is an argument of its own,
    // where the test above joins it with "=".
    for (const char* value : {"abc", "-5"}) {
        const test::CliRun run = test::run_cli(
            y.ws.dir(), {QStringLiteral("check"), QStringLiteral("--variation"), QString::fromLatin1(value)});
        QCOMPARE(run.status, 1);
    }
}

// A file that cannot be written is reported, the findings are not printed as if all went well.
void ControlsTest::cli_file_that_cannot_be_written()
{
    ControlsYear y;
    y.apply(QStringLiteral("charge:Laboratoires:groupe2=500"));
    // A folder under the CSV's name stops the writing whatever rights the user has.
    QVERIFY(QDir(y.ws.dir()).mkdir(QStringLiteral("750000001.2024.controles.csv")));
    const test::CliRun run = test::run_cli(y.ws.dir(), {QStringLiteral("check")});
    // Status 3 takes the place of the 2 that the blocking finding would give.
    QCOMPARE(run.status, 3);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(QLatin1String("750000001.2024.controles.csv")), qPrintable(run.err));
    // Once the CSV has failed, the page is not written either.
    QVERIFY(!QFile::exists(y.ws.path(QStringLiteral("750000001.2024.controles.htm"))));
}

// The CSV file and the page of a year with a blocking finding on a label holding ";" and "<",
// a warning and a finding on the whole year, under French settings.
void ControlsTest::files_match_references()
{
    const test::LocaleGuard locale(test::french());
    ControlsYear y;
    y.apply(QStringLiteral("charge:Laboratoires:groupe2=1234.5"));
    // Renamed only after apply(), which finds Laboratoires by that label.
    y.ws.db().exec(QStringLiteral("UPDATE SSI SET libelle = ? WHERE numSSI = ?"),
                   {QStringLiteral("Labo; <biologie>"), y.numSSI(2024, QStringLiteral("Laboratoires"))});
    // Like 1234.5 above, 30.5 has a decimal part, so number formatting under the French locale
    // comes into play.
    y.apply(QStringLiteral("charge:Structure:nbuo=30.5"));
    y.apply(QStringLiteral("norecollement"));
    ControlFiles files;
    const std::optional<QList<ControlFinding>> found = check_year(y.ws.state, y.ws.ui, ControlOptions(), &files);
    QVERIFY(found);
    QCOMPARE(found->size(), 3);
    TOLKA_COMPARE_REFERENCE(files.csv, "review/controles.fr.csv");
    TOLKA_COMPARE_REFERENCE(files.html, "review/controles.fr.htm");
}

// These tests open no window and lay out no PDF, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(ControlsTest)
#include "tst_controls.moc"
