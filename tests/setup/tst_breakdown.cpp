// Adding, renaming and deleting sub-sections, and the breakdown page.

#include "breakdown_fixture.h"
#include "core/generated_files.h"
#include "core/page_writer.h"
#include "setup/breakdown.h"
#include "support/other_program.h"
#include "support/workspace.h"

#include <QFile>
#include <QTest>

#include <functional>
#include <tuple>

using namespace tolka;
using test::Workspace;

using namespace breakdown_fixture;

namespace {

// Shown when the sub-section to delete is the last one of its type in the working year.
const QString k_minimum = QStringLiteral(
    "Vous ne pouvez pas supprimer cette sous-section d'imputation. Niveau de découpage minimum.");
const QString k_empty = QStringLiteral("Le champ doit être rempli.");
const QString k_control = QStringLiteral(
    "Le libellé ne doit contenir ni tabulation, ni retour à la ligne, ni autre caractère de contrôle.");

const QString k_too_long = QStringLiteral("Le libellé ne doit pas dépasser 255 caractères.");

// Labels at and past the length limit, counted in characters; `kept` when within it.
void add_label_length_rows(const std::function<void(const char* name, const QString& label, bool kept)>& row)
{
    row("255 characters", QString(255, QLatin1Char('a')), true);
    row("256 characters", QString(256, QLatin1Char('a')), false);
    row("40 000 characters", QString(40000, QLatin1Char('a')), false);
    // A letter outside the basic plane is one character (two UTF-16 units).
    row("255 characters outside the basic plane", QStringLiteral("\U0001D49C").repeated(255), true);
    // These 256 letters take 512 UTF-16 units. The 255 accepted above already take 510, so a limit
    // on QString::size() would wrongly refuse them.
    row("256 characters outside the basic plane", QStringLiteral("\U0001D49C").repeated(256), false);
}

// Labels holding each control character that would cut a line of a file or a listing.
void add_control_character_rows(const std::function<void(const char* name, const QString& label)>& row)
{
    row("tab", QStringLiteral("Bloc\tA"));
    row("line feed", QStringLiteral("Bloc\nA"));
    row("carriage return", QStringLiteral("Bloc A\r"));
    // QString carries its length, so the null character does not end the label: it has six
    // characters, and a check that stopped at the null would see only "Bloc".
    row("nul", QStringLiteral("Bloc") + QChar(0) + QStringLiteral("A"));
    // The literal is cut in two because a hexadecimal escape takes in every hexadecimal digit
    // after it: written in one piece, the B of "Bloc" would become part of the escape.
    row("del", QStringLiteral("\x7f"
                              "Bloc A"));
}

// The text given to count() is whatever follows FROM, so a table name can bring its own condition.
// A default year gives 17.
int year_ssi(Workspace& w)
{
    return w.count(QStringLiteral("SSI WHERE finess = ? AND annee = ?"), {w.state.finess_courant, w.state.annee_courante});
}

// Adds a sub-section that must be accepted and returns its number. QVERIFY and QCOMPARE return
// without a value and so cannot be used in a function returning int; a refusal therefore stops the
// whole program with qFatal(). The messages and opened files recorded so far are cleared, so a
// test that looks at them afterwards sees only what came later.
int added(Workspace& w, int numSI, int typeSSI, const QString& label)
{
    int numSSI = 0;
    const EditOutcome outcome = add_subsection(w.state, w.ui, numSI, typeSSI, label, &numSSI);
    if (outcome != EditOutcome::Done)
        qFatal("add refused: %s", qPrintable(w.ui.texts().join(QLatin1Char('|'))));
    w.ui.clear();
    return numSSI;
}

// The staff and distribution rows of a sub-section, as the entry windows create them.
void enter_data(Workspace& w, const QString& finess, int annee, int numSSI, int receiver)
{
    w.db().exec(QStringLiteral("INSERT INTO effmed (finess, annee, numSSI, ph, internes, assist, nbvac, HospitaloU) "
                               "VALUES (?, ?, ?, 1, 0, 0, 0, 0)"),
                {finess, annee, numSSI});
    // One row for each of the categories 2, 3 and 4, which is why the tests expect three effnonmed
    // rows for a sub-section and one effmed row.
    for (int cat = 2; cat <= 4; ++cat)
        w.db().exec(QStringLiteral("INSERT INTO effnonmed (finess, annee, numSSI, numcatpers, adm, sgn, reed, medt, ouvr, "
                                   "ces) VALUES (?, ?, ?, ?, 1, 0, 0, 0, 0, 0)"),
                    {finess, annee, numSSI, cat});
    // nssi1 is the sub-section that gives its work units and nssi2 the one that receives them.
    w.db().exec(QStringLiteral("INSERT INTO ssi_repuo (finess, annee, nssi1, nssi2, nbuo) VALUES (?, ?, ?, ?, 5)"),
                {finess, annee, numSSI, receiver});
}

// A configured year with a second operating theatre, "Bloc ambulatoire", that has staff
// counts and distributes its work units.
int ambulatory_with_data(Workspace& w)
{
    // The year must be configured first: added() needs a working year, and first_of() looks for
    // the receiver among its default sub-sections.
    w.configure();
    const int numSSI = added(w, 4, 3, QStringLiteral("Bloc ambulatoire"));
    enter_data(w, w.state.finess_courant, w.state.annee_courante, numSSI, first_of(w, 1, 1));
    return numSSI;
}

// Replaces the working year's breakdown by the given (section, type, label) rows.
void set_breakdown(Workspace& w, const QList<std::tuple<int, int, QString>>& rows)
{
    // There is no condition, so the sub-sections of all years and establishments go, while no
    // statement here touches the charge rows. Writing to the table directly also passes by the
    // checks of add_subsection(), which lets a test store a type missing from the reference table.
    // New numbers follow the order of the list.
    w.db().exec(QStringLiteral("DELETE FROM SSI"));
    for (const auto& [si, type, label] : rows)
        w.db().exec(QStringLiteral("INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES (?, ?, ?, ?, ?)"),
                    {w.state.finess_courant, w.state.annee_courante, si, type, label});
}

// Builds the start of the page that the tests expect. The first line produced by entete() is taken
// out and put back after the doctype, then come the print style and the remaining lines. The list
// is joined on only after takeFirst() has shortened it, so that first line does not appear twice.
QStringList head(Workspace& w)
{
    QStringList lines;
    entete(lines, QStringLiteral("Découpage"), w.state.title_line());
    // The print style within the head: a page of three columns has no print section.
    return QStringList{QStringLiteral("<!DOCTYPE html>"), lines.takeFirst()} + print_style() + lines;
}

} // namespace

class TstBreakdown : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lists_offered();
    void default_breakdown_keeps_its_minimum();
    void add_refusals_data();
    void add_refusals();
    void add_creates_the_charge_row();
    void numbers_are_not_reused_and_stay_in_16_bits();
    void apostrophe_label();
    void delete_down_to_the_minimum();
    void delete_removes_all_data_and_nothing_else();
    void delete_not_confirmed_data();
    void delete_not_confirmed();
    void failed_statement_leaves_nothing_data();
    void failed_statement_leaves_nothing();
    void rename_data();
    void rename();
    void listing_order_and_years();
    void two_programs_on_one_type_data();
    void two_programs_on_one_type();
    void locked_database_reported_as_in_use();
    void page_rows_span_their_groups();
    void page_of_default_breakdown();
    void page_has_no_group_limit();
    void page_file_written_and_opened();
};

// Section 7 is given no type, so it must be missing from the list: six sections are expected and
// not seven. Type 0 is inserted last and must come first, which shows that types are ordered by
// number and not by insertion.
void TstBreakdown::lists_offered()
{
    Workspace w;
    w.configure();
    // A section without any type is not offered.
    w.db().exec(QStringLiteral("INSERT INTO SI (numSI, libelle, liblong) VALUES (?, ?, ?)"), {7, "SI 7", "Sans type"});
    w.db().exec(QStringLiteral("INSERT INTO typeSSI (numSI, typeSSI, libelle) VALUES (?, ?, ?)"), {2, 0, "Avant"});
    const QList<BreakdownChoice> sections = breakdown_sections(w.db());
    QStringList labels;
    for (const BreakdownChoice& s : sections)
        labels << QString::number(s.number) + QLatin1Char('=') + s.libelle;
    QCOMPARE(labels.size(), 6);
    QCOMPARE(labels.at(0), QStringLiteral("1=SI 1 - Activités cliniques MCO"));
    QCOMPARE(labels.at(3), QStringLiteral("4=SI 4 - Activités médico-techniques"));
    QStringList types;
    for (const BreakdownChoice& t : breakdown_types(w.db(), 2))
        types << QString::number(t.number) + QLatin1Char('=') + t.libelle;
    QCOMPARE(types, QStringList({"0=Avant", "1=Psychiatrie", "2=Soins de suite et de réadaptation", "3=SMUR"}));
}

// The default breakdown has one sub-section for each type, so none of the 17 can be deleted. The
// refusal is the only text shown for each, which means the minimum is checked before any
// confirmation is asked. The messages are cleared on each turn so that first() belongs to the
// current row.
void TstBreakdown::default_breakdown_keeps_its_minimum()
{
    Workspace w;
    w.configure();
    const QList<SubsectionRow> rows = year_subsections(w.db(), w.state.finess_courant, w.state.annee_courante);
    QCOMPARE(rows.size(), 17);
    for (const SubsectionRow& r : rows) {
        w.ui.clear();
        w.ui.script({Answer::Ok});
        QCOMPARE(delete_subsection(w.state, w.ui, r.numSSI, r.libelle), EditOutcome::MinimumBreakdown);
        QCOMPARE(w.ui.texts(), QStringList{k_minimum});
        QCOMPARE(w.ui.shown().first().icon, Icon::Critical);
    }
    QCOMPARE(year_ssi(w), 17);
    QCOMPARE(w.count(QStringLiteral("charge")), 17);
}

// An empty message means that nothing may be shown. EmptyLabel is returned for an empty label, a
// control character and a label that is too long alike, so the message column is what tells these
// refusals apart.
void TstBreakdown::add_refusals_data()
{
    QTest::addColumn<int>("numSI");
    QTest::addColumn<int>("typeSSI");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    const int done = int(EditOutcome::Done);
    QTest::newRow("empty") << 4 << 3 << QString() << int(EditOutcome::EmptyLabel) << k_empty;
    QTest::newRow("same type") << 4 << 3 << QStringLiteral("Blocs opératoires") << int(EditOutcome::Duplicate)
                               << k_duplicate;
    // Letter case, accented capitals included, does not make another label.
    QTest::newRow("capitals") << 4 << 3 << QStringLiteral("BLOCS OPÉRATOIRES") << int(EditOutcome::Duplicate) << k_duplicate;
    QTest::newRow("lower case") << 4 << 3 << QStringLiteral("blocs opératoires") << int(EditOutcome::Duplicate)
                                << k_duplicate;
    // A duplicate is sought only within the same section and type, so the same label is accepted
    // under type 4 or under section 1.
    QTest::newRow("another type") << 4 << 4 << QStringLiteral("Blocs opératoires") << done << QString();
    QTest::newRow("another section") << 1 << 1 << QStringLiteral("Blocs opératoires") << done << QString();
    QTest::newRow("not trimmed") << 4 << 3 << QStringLiteral("Blocs opératoires ") << done << QString();
    // Labels are stored as typed. Three spaces are not an empty label, and the trailing space in
    // the row above is enough to make a different one.
    QTest::newRow("spaces only") << 4 << 3 << QStringLiteral("   ") << done << QString();
    QTest::newRow("dash separator") << 4 << 3 << QStringLiteral("Bloc - ambulatoire") << done << QString();
    add_control_character_rows([](const char* name, const QString& label) {
        QTest::newRow(name) << 4 << 3 << label << int(EditOutcome::EmptyLabel) << k_control;
    });
    add_label_length_rows([](const char* name, const QString& label, bool kept) {
        QTest::newRow(name) << 4 << 3 << label << int(kept ? EditOutcome::Done : EditOutcome::EmptyLabel)
                            << (kept ? QString() : k_too_long);
    });
}

void TstBreakdown::add_refusals()
{
    QFETCH(int, numSI);
    QFETCH(int, typeSSI);
    QFETCH(QString, label);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    Workspace w;
    w.configure();
    // The number starts at -1 to show that a refused addition leaves the caller's variable alone.
    int numSSI = -1;
    QCOMPARE(int(add_subsection(w.state, w.ui, numSI, typeSSI, label, &numSSI)), outcome);
    QCOMPARE(w.ui.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    if (outcome != int(EditOutcome::Done)) {
        QCOMPARE(numSSI, -1);
        QCOMPARE(year_ssi(w), 17);
        QCOMPARE(w.count(QStringLiteral("charge")), 17);
        return;
    }
    // The label is matched exactly in the database, so a label trimmed or changed on its way there
    // would make the count 0.
    QCOMPARE(w.count(QStringLiteral("SSI WHERE numSSI = ? AND numSI = ? AND typeSSI = ? AND libelle = ?"),
                     {numSSI, numSI, typeSSI, label}),
             1);
}

// The new sub-section must get its charge row at once. The first count on charge looks at the
// number alone and the second also at every starting value; both being 1 means there is a single
// row and that it has these values. The unit of work starts as one space, not as an empty text or
// null.
void TstBreakdown::add_creates_the_charge_row()
{
    Workspace w;
    w.configure();
    const int numSSI = added(w, 4, 3, QStringLiteral("Bloc ambulatoire"));
    QCOMPARE(w.count(QStringLiteral("SSI WHERE numSSI = ? AND finess = ? AND annee = ?"), {numSSI, "750000001", 2024}), 1);
    QCOMPARE(w.count(QStringLiteral("charge WHERE numSSI = ?"), {numSSI}), 1);
    QCOMPARE(w.count(QStringLiteral("charge WHERE numSSI = ? AND finess = ? AND annee = ? AND numSI = 4 AND UO = ? "
                                    "AND groupe1 = 0 AND groupe2 = 0 AND groupe3 = 0 AND groupe4 = 0 AND credexc = 0 "
                                    "AND recsubs = 0 AND recsubs_smur = 0 AND repr111 = 0 AND recsubs_aut = 0 "
                                    "AND nbuo = 0 AND ces = 0 AND persmed = 0 AND persmed_b = 0 AND med_ded_mad = 0 "
                                    "AND med_suppl_mad = 0 AND reconst_hono = 0 AND recsubs_pmed = 0 "
                                    "AND persnonmed = 0 AND persnonmed_b = 0 AND nmed_ded_mad = 0 "
                                    "AND nmed_suppl_mad = 0 AND recsubs_pnmed = 0"),
                     {numSSI, "750000001", 2024, " "}),
             1);
}

// The same label is added, deleted and added again, and must get a higher number the second time.
// The deleted number was the highest, so taking the highest remaining plus one would give it out
// again. SQLite's sqlite_sequence table remembers the last number used even after its row is gone.
void TstBreakdown::numbers_are_not_reused_and_stay_in_16_bits()
{
    Workspace w;
    w.configure();
    const int first = added(w, 4, 3, QStringLiteral("Bloc A"));
    w.ui.script({Answer::Ok});
    QCOMPARE(delete_subsection(w.state, w.ui, first, QStringLiteral("Bloc A")), EditOutcome::Done);
    const int second = added(w, 4, 3, QStringLiteral("Bloc A"));
    QVERIFY2(second > first, qPrintable(QStringLiteral("%1 after %2").arg(second).arg(first)));

    // Numbers stay within 16 bits: once the last one is used, adding is refused.
    w.db().exec(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"), {32766, "SSI"});
    // With the sequence set to 32766, the next number is 32767, the largest signed 16-bit value,
    // and it is still accepted. The addition after it would get 32768 and must fail with its own
    // message.
    QCOMPARE(added(w, 4, 3, QStringLiteral("Bloc B")), 32767);
    QCOMPARE(add_subsection(w.state, w.ui, 4, 3, QStringLiteral("Bloc C")), EditOutcome::Failed);
    QCOMPARE(w.ui.texts(), QStringList{QStringLiteral("Le nombre maximal de sous-sections d'imputation est atteint. "
                                                      "Ajout non réalisé.")});
    QCOMPARE(w.count(QStringLiteral("SSI WHERE numSSI > ?"), {32767}), 0);
    QCOMPARE(w.count(QStringLiteral("charge WHERE numSSI > ?"), {32767}), 0);
    // A depth of 0 shows that the refused addition closed its transaction; left open, it would
    // take in the changes that follow.
    QCOMPARE(w.state.base.transaction_depth(), 0);
}

// Adding, looking for a duplicate and deleting are each tried with an apostrophe, which would end
// the text early if the label were pasted between quotes in a statement. The question must also
// show the label as it was typed, without a doubled apostrophe.
void TstBreakdown::apostrophe_label()
{
    Workspace w;
    w.configure();
    const QString label = QStringLiteral("Unité d'hospitalisation de courte durée");
    const int numSSI = added(w, 1, 1, label);
    QCOMPARE(add_subsection(w.state, w.ui, 1, 1, label), EditOutcome::Duplicate);
    QCOMPARE(w.ui.texts(), QStringList{k_duplicate});
    w.ui.clear();
    w.ui.script({Answer::Ok});
    QCOMPARE(delete_subsection(w.state, w.ui, numSSI, label), EditOutcome::Done);
    QCOMPARE(w.ui.texts(), QStringList{question(label)});
    QCOMPARE(w.count(QStringLiteral("SSI WHERE numSSI = ?"), {numSSI}), 0);
}

void TstBreakdown::delete_down_to_the_minimum()
{
    Workspace w;
    w.configure();
    // first_of() must run before the addition only for clarity of reading: it takes the lowest
    // number, and the added sub-section gets a higher one. That is also why the listing below has
    // the original first.
    const int original = first_of(w, 4, 3);
    const int extra = added(w, 4, 3, QStringLiteral("Bloc ambulatoire"));
    QList<int> listed;
    for (const SubsectionRow& r : year_subsections(w.db(), w.state.finess_courant, w.state.annee_courante, 4))
        if (r.typeSSI == 3)
            listed << r.numSSI;
    QCOMPARE(listed, QList<int>({original, extra}));

    // Either may go; the one left is the type's minimum.
    w.ui.script({Answer::Ok});
    QCOMPARE(delete_subsection(w.state, w.ui, original, QStringLiteral("Blocs opératoires")), EditOutcome::Done);
    w.ui.clear();
    w.ui.script({Answer::Ok});
    QCOMPARE(delete_subsection(w.state, w.ui, extra, QStringLiteral("Bloc ambulatoire")), EditOutcome::MinimumBreakdown);
    // Nothing is asked this time: the refusal is the only text, although an agreement was ready to
    // be given.
    QCOMPARE(w.ui.texts(), QStringList{k_minimum});
    QCOMPARE(w.count(QStringLiteral("SSI WHERE numSSI = ?"), {extra}), 1);
}

void TstBreakdown::delete_removes_all_data_and_nothing_else()
{
    Workspace w;
    w.configure();
    // The sub-section kept is of the same type as the one deleted, so the type still has its
    // minimum and the deletion is allowed.
    const int kept = first_of(w, 4, 1);
    const int clinical = first_of(w, 1, 1);
    const int gone = added(w, 4, 1, QStringLiteral("Laboratoire de garde"));
    enter_data(w, w.state.finess_courant, w.state.annee_courante, gone, clinical);
    enter_data(w, w.state.finess_courant, w.state.annee_courante, kept, clinical);
    // The work units it receives go with it.
    w.db().exec(QStringLiteral("INSERT INTO ssi_repuo (finess, annee, nssi1, nssi2, nbuo) VALUES (?, ?, ?, ?, 1)"),
                {w.state.finess_courant, w.state.annee_courante, kept, gone});
    // Rows of another establishment carrying the same number are not the working year's.
    enter_data(w, QStringLiteral("750000002"), w.state.annee_courante, gone, clinical);

    // The question names the sub-section deleted, whatever the label box holds.
    w.ui.script({Answer::Ok});
    QCOMPARE(delete_subsection(w.state, w.ui, gone, QStringLiteral("typed over")), EditOutcome::Done);
    QCOMPARE(w.ui.texts(), QStringList{question(QStringLiteral("Laboratoire de garde"))});
    QCOMPARE(w.ui.shown().first().question, true);
    // Enter alone does not delete: the question starts on Annuler.
    QCOMPARE(w.ui.shown().first().default_button, Answer::Cancel);

    QCOMPARE(w.count(QStringLiteral("SSI WHERE numSSI = ?"), {gone}), 0);
    QCOMPARE(w.count(QStringLiteral("charge WHERE numSSI = ?"), {gone}), 0);
    // The establishment is part of the condition because the rows entered above for 750000002
    // carry the same number and must stay.
    QCOMPARE(w.count(QStringLiteral("effmed WHERE numSSI = ? AND finess = ?"), {gone, "750000001"}), 0);
    QCOMPARE(w.count(QStringLiteral("effnonmed WHERE numSSI = ? AND finess = ?"), {gone, "750000001"}), 0);
    QCOMPARE(w.count(QStringLiteral("ssi_repuo WHERE nssi1 = ? AND finess = ?"), {gone, "750000001"}), 0);

    QCOMPARE(year_ssi(w), 17);
    QCOMPARE(w.count(QStringLiteral("charge")), 17);
    // What remains is the data of the sub-section kept and that of the other establishment: 1 + 1
    // rows in effmed and 3 + 3 in effnonmed. A deletion by number alone would leave 1 and 3.
    QCOMPARE(w.count(QStringLiteral("effmed")), 2);
    QCOMPARE(w.count(QStringLiteral("effnonmed")), 6);
    QCOMPARE(w.count(QStringLiteral("effmed WHERE numSSI = ? AND finess = ?"), {kept, "750000001"}), 1);
    QCOMPARE(w.count(QStringLiteral("effnonmed WHERE numSSI = ? AND finess = ?"), {kept, "750000001"}), 3);
    // The working establishment had three distribution rows: one given by the deleted sub-section,
    // one received by it, and one from the kept sub-section to the clinical one. Only the last
    // survives, as the next count confirms.
    QCOMPARE(w.count(QStringLiteral("ssi_repuo WHERE finess = ?"), {"750000001"}), 1);
    QCOMPARE(w.count(QStringLiteral("ssi_repuo WHERE nssi1 = ? AND nssi2 = ?"), {kept, clinical}), 1);
    QCOMPARE(w.count(QStringLiteral("ssi_repuo WHERE nssi2 = ? AND finess = ?"), {gone, "750000001"}), 0);
    QCOMPARE(w.count(QStringLiteral("ssi_repuo WHERE finess = ? AND nssi1 = ?"), {"750000002", gone}), 1);
}

void TstBreakdown::delete_not_confirmed_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("asked");
    QTest::newRow("cancelled") << QStringLiteral("Bloc ambulatoire") << true;
    QTest::newRow("empty label box") << QString() << false;
}

// Both ways of not deleting give the same outcome. With a label, the question is shown and
// answered with Cancel; with an empty label box, the call ends as cancelled without asking
// anything. Either way the sub-section, its charge row and its three staff rows must still be
// there.
void TstBreakdown::delete_not_confirmed()
{
    QFETCH(QString, label);
    QFETCH(bool, asked);
    Workspace w;
    const int numSSI = ambulatory_with_data(w);
    w.ui.script({Answer::Cancel});
    QCOMPARE(delete_subsection(w.state, w.ui, numSSI, label), EditOutcome::Cancelled);
    QCOMPARE(w.ui.texts(), asked ? QStringList{question(label)} : QStringList{});
    QCOMPARE(w.count(QStringLiteral("SSI WHERE numSSI = ?"), {numSSI}), 1);
    QCOMPARE(w.count(QStringLiteral("charge WHERE numSSI = ?"), {numSSI}), 1);
    QCOMPARE(w.count(QStringLiteral("effnonmed WHERE numSSI = ?"), {numSSI}), 3);
}

// The table named here is dropped before the call, so that the statement that uses it fails while
// the change is being made.
void TstBreakdown::failed_statement_leaves_nothing_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QString>("dropped");
    QTest::newRow("add, charge row") << false << QStringLiteral("charge");
    QTest::newRow("delete, distribution rows") << true << QStringLiteral("ssi_repuo");
}

// An addition or deletion that fails part way must leave the database as it was. The sub-section
// and its data are entered before the table is dropped, since added() would otherwise stop the
// program.
void TstBreakdown::failed_statement_leaves_nothing()
{
    QFETCH(bool, deleting);
    QFETCH(QString, dropped);
    Workspace w;
    const int numSSI = ambulatory_with_data(w);
    w.db().exec(QStringLiteral("DROP TABLE ") + dropped);
    w.ui.script({Answer::Ok});
    if (deleting)
        QCOMPARE(delete_subsection(w.state, w.ui, numSSI, QStringLiteral("Bloc ambulatoire")), EditOutcome::Failed);
    else
        QCOMPARE(add_subsection(w.state, w.ui, 4, 3, QStringLiteral("Bloc de nuit")), EditOutcome::Failed);
    QCOMPARE(w.ui.failures(), 1);
    // The year has its 17 default sub-sections and "Bloc ambulatoire". An addition kept by half
    // would make 19, and a deletion kept by half would make 17.
    QCOMPARE(year_ssi(w), 18);
    // These rows matter when deleting: they must still be present even if they were removed before
    // the statement on ssi_repuo failed.
    QCOMPARE(w.count(QStringLiteral("effmed WHERE numSSI = ?"), {numSSI}), 1);
    QCOMPARE(w.count(QStringLiteral("effnonmed WHERE numSSI = ?"), {numSSI}), 3);
    QCOMPARE(w.state.base.transaction_depth(), 0);
}

void TstBreakdown::rename_data()
{
    QTest::addColumn<QString>("target"); // "extra", "other year" or "unknown"
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    const int done = int(EditOutcome::Done);
    QTest::newRow("new label") << "extra" << QStringLiteral("Bloc d'urgence - nuit") << done << QString();
    // A sub-section is not a duplicate of itself. Its own label is accepted again, and the next
    // row shows that a change of capitals alone is also accepted and stored.
    QTest::newRow("its own label") << "extra" << QStringLiteral("Bloc ambulatoire") << done << QString();
    QTest::newRow("its own label in capitals") << "extra" << QStringLiteral("BLOC AMBULATOIRE") << done << QString();
    QTest::newRow("label of the same type in capitals")
        << "extra" << QStringLiteral("BLOCS OPÉRATOIRES") << int(EditOutcome::Duplicate)
        << QStringLiteral("Cette Sous-section d'imputation existe déjà. Modification non réalisée.");
    QTest::newRow("label of another type") << "extra" << QStringLiteral("Anesthésiologie") << done << QString();
    QTest::newRow("empty") << "extra" << QString() << int(EditOutcome::EmptyLabel) << k_empty;
    QTest::newRow("label of the same type")
        << "extra" << QStringLiteral("Blocs opératoires") << int(EditOutcome::Duplicate)
        << QStringLiteral("Cette Sous-section d'imputation existe déjà. Modification non réalisée.");
    // A number that exists only in another year is treated like an unknown one: NotFound, with no
    // message, and the other year keeps its label.
    QTest::newRow("another year's sub-section")
        << "other year" << QStringLiteral("X") << int(EditOutcome::NotFound) << QString();
    QTest::newRow("unknown number") << "unknown" << QStringLiteral("X") << int(EditOutcome::NotFound) << QString();
    add_control_character_rows([](const char* name, const QString& label) {
        QTest::newRow(name) << "extra" << label << int(EditOutcome::EmptyLabel) << k_control;
    });
    add_label_length_rows([](const char* name, const QString& label, bool kept) {
        QTest::newRow(name) << "extra" << label << int(kept ? EditOutcome::Done : EditOutcome::EmptyLabel)
                            << (kept ? QString() : k_too_long);
    });
}

// Each row of the table runs against the same two years. Whatever the target, the test checks the
// sub-section added in 2024 and the one of 2023, so a rename that reaches the wrong row is seen
// too.
void TstBreakdown::rename()
{
    QFETCH(QString, target);
    QFETCH(QString, label);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    Workspace w;
    w.configure(QStringLiteral("750000001"), 2023);
    // This must be read before 2024 is configured, because first_of() looks in the working year,
    // which the next call changes.
    const int other_year = first_of(w, 4, 3);
    w.configure(QStringLiteral("750000001"), 2024);
    const int extra = added(w, 4, 3, QStringLiteral("Bloc ambulatoire"));
    // The amount marks the charge row, so the check below can tell the original row from one
    // deleted and created again with zeros.
    w.db().exec(QStringLiteral("UPDATE charge SET groupe2 = 1500 WHERE numSSI = ?"), {extra});
    const int numSSI = target == QLatin1String("extra") ? extra : target == QLatin1String("other year") ? other_year : 9999;

    QCOMPARE(int(rename_subsection(w.state, w.ui, numSSI, label)), outcome);
    QCOMPARE(w.ui.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    // The label changes only when the outcome is Done. For a refusal, or when the target is
    // another sub-section, the one added must still be "Bloc ambulatoire".
    const QString expected = outcome == int(EditOutcome::Done) ? label : QStringLiteral("Bloc ambulatoire");
    // Same number, section, type and data.
    QCOMPARE(
        w.count(QStringLiteral("SSI WHERE numSSI = ? AND numSI = 4 AND typeSSI = 3 AND libelle = ?"), {extra, expected}), 1);
    QCOMPARE(w.count(QStringLiteral("charge WHERE numSSI = ? AND groupe2 = 1500"), {extra}), 1);
    QCOMPARE(w.scalar(QStringLiteral("SELECT libelle FROM SSI WHERE numSSI = ?"), {other_year}).toString(),
             QStringLiteral("Blocs opératoires"));
}

// Another program (the sqlite3 tool) changes the same type inside its own write transaction
// while this one acts: the checks made inside this one's write transaction see its change,
// so the rules hold.
void TstBreakdown::two_programs_on_one_type_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QString>("other"); // the other program's statements; :first and :extra are the type's two
    QTest::addColumn<QString>("message");
    QTest::newRow("both add the same label")
        << false
        << "INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES ('750000001', 2024, 4, 3, 'Bloc de nuit');"
        << k_duplicate;
    QTest::newRow("each deletes one of the last two")
        << true << "DELETE FROM SSI WHERE numSSI = :first; DELETE FROM charge WHERE numSSI = :first;" << k_minimum;
}

void TstBreakdown::two_programs_on_one_type()
{
    QFETCH(bool, deleting);
    QFETCH(QString, other);
    QFETCH(QString, message);
    Workspace w;
    w.configure();
    const int first = first_of(w, 4, 3);
    const int extra = added(w, 4, 3, QStringLiteral("Bloc ambulatoire"));
    other.replace(QStringLiteral(":first"), QString::number(first));
    // BEGIN IMMEDIATE takes SQLite's write lock at once, before the change is made. The session
    // then keeps it for one second (1,000,000 microseconds) and commits, so the call below starts
    // while the lock is held and has to wait for it.
    test::SqliteSession session(w.state.chemin_base, QStringLiteral("BEGIN IMMEDIATE;\n") + other
                                                         + QStringLiteral("\nSELECT usleep(1000000);\nCOMMIT;"));
    // Without this check the call could run before the other program had its lock, and the test
    // would no longer show two overlapping changes.
    QVERIFY(session.holds_lock());
    w.ui.script({Answer::Ok});
    const EditOutcome outcome = deleting ? delete_subsection(w.state, w.ui, extra, QStringLiteral("Bloc ambulatoire"))
                                         : add_subsection(w.state, w.ui, 4, 3, QStringLiteral("Bloc de nuit"));
    // finish() is called before the counts, so they are made once the other program is done. Any
    // text it returns fails the test.
    const QString tool = session.finish();
    QVERIFY2(tool.isEmpty(), qPrintable(tool));
    QCOMPARE(outcome, deleting ? EditOutcome::MinimumBreakdown : EditOutcome::Duplicate);
    QCOMPARE(w.ui.last_text(), message);
    // The type starts with two sub-sections. When deleting, the other program removes one and this
    // one is refused, leaving 1; when adding, only the other program's row is stored, making 3.
    QCOMPARE(w.count(QStringLiteral("SSI WHERE numSI = 4 AND typeSSI = 3")), deleting ? 1 : 3);
    QCOMPARE(w.count(QStringLiteral("SSI WHERE libelle = 'Bloc de nuit'")), deleting ? 0 : 1);
    // The other program's deletion removes the charge row as well, so both tables stay equal. Its
    // addition writes no charge row, so charge is one short; a charge row left by the refused
    // addition would hide that difference.
    QCOMPARE(w.count(QStringLiteral("charge")), w.count(QStringLiteral("SSI")) + (deleting ? 0 : -1));
}

// Another program keeps the write lock longer than this one waits: the change is abandoned and
// reported as the database being in use, not as a damaged one.
void TstBreakdown::locked_database_reported_as_in_use()
{
    Workspace w;
    w.configure();
    // The lock is taken after configure(), which has to write to the database itself. The object
    // lives until the end of the test, so waiting longer would not help the addition.
    const test::LockHolder other(w.state.chemin_base, QStringLiteral("BEGIN IMMEDIATE"));
    QVERIFY(other.holding());
    QCOMPARE(add_subsection(w.state, w.ui, 4, 3, QStringLiteral("Bloc de nuit")), EditOutcome::Failed);
    QCOMPARE(w.ui.texts(),
             QStringList{QStringLiteral("La base de données est utilisée par un autre programme ; réessayez.")});
    // The failure must be reported once, and the depth of 0 below shows that no transaction is
    // left open after the wait is given up.
    QCOMPARE(w.ui.failures(), 1);
    QCOMPARE(w.db().transaction_depth(), 0);
}

// The sub-section added last has the highest number and is still listed second, because rows are
// ordered by type before number. Each year must list only its own rows.
void TstBreakdown::listing_order_and_years()
{
    Workspace w;
    w.configure(QStringLiteral("750000001"), 2023);
    w.configure(QStringLiteral("750000001"), 2024);
    const int late = added(w, 4, 1, QStringLiteral("Laboratoire de garde"));
    const QList<SubsectionRow> rows = year_subsections(w.db(), QStringLiteral("750000001"), 2024, 4);
    QStringList listed;
    for (const SubsectionRow& r : rows)
        listed
            << QStringLiteral("%1/%2/%3 %4 (%5)").arg(r.numSI).arg(r.typeSSI).arg(r.numSSI).arg(r.libelle, r.type_libelle);
    const int base = first_of(w, 4, 1);
    // The default sub-sections of section 4 were created one after the other, so their numbers are
    // base to base + 3. The added one has a number outside that run.
    QCOMPARE(listed, QStringList({QStringLiteral("4/1/%1 Laboratoires (Laboratoires)").arg(base),
                                  QStringLiteral("4/1/%1 Laboratoire de garde (Laboratoires)").arg(late),
                                  QStringLiteral("4/2/%1 Imagerie médicale (Imagerie médicale)").arg(base + 1),
                                  QStringLiteral("4/3/%1 Blocs opératoires (Blocs opératoires)").arg(base + 2),
                                  QStringLiteral("4/4/%1 Anesthésiologie (Anesthésiologie)").arg(base + 3)}));
    // The addition brings 2024 to 17 + 1, and 2023 stays at 17.
    QCOMPARE(year_subsections(w.db(), QStringLiteral("750000001"), 2024).size(), 18);
    QCOMPARE(year_subsections(w.db(), QStringLiteral("750000001"), 2023).size(), 17);
}

// The rows are stored out of order, and the page must sort them by section, type and number. The
// establishment's name and one label hold characters that HTML reserves, so the escaping is
// checked both in the head and in the cells.
void TstBreakdown::page_rows_span_their_groups()
{
    Workspace w;
    w.configure(QStringLiteral("750000001"), 2024, QStringLiteral("CH <Nord> & Sud"));
    // Section 5 is missing; section 4 has two types, the first with two sub-sections.
    set_breakdown(w, {{6, 1, QStringLiteral("Hémodialyse")},
                      {4, 2, QStringLiteral("Scanner")},
                      {4, 1, QStringLiteral("Bloc <A> & \"B\"")},
                      {4, 1, QStringLiteral("Laboratoire d'analyses")},
                      {3, 1, QStringLiteral("Structure")}});
    QStringList expected = head(w);
    QVERIFY(expected.contains(QStringLiteral("<h1>750000001 : CH &lt;Nord&gt; &amp; Sud - Année : 2024</h1>")));
    // A group's cell is written only on its first row and spans the others. Section 4 spans 2 + 1
    // = 3 rows, and its first type spans 2, so the row of "Laboratoire d'analyses" has a single
    // cell. Quotation marks are escaped, but the apostrophe is left as it is.
    expected << "<tr>"
             << "<td rowspan=1>SI 3</td>"
             << "<td rowspan=1>Structure</td>"
             << "<td>Structure</td>"
             << "</tr>"
             << "<tr>"
             << "<td rowspan=3>SI 4</td>"
             << "<td rowspan=2>Laboratoires</td>"
             << "<td>Bloc &lt;A&gt; &amp; &quot;B&quot;</td>"
             << "</tr>"
             << "<tr>"
             << "<td>Laboratoire d'analyses</td>"
             << "</tr>"
             << "<tr>"
             << "<td rowspan=1>Imagerie médicale</td>"
             << "<td>Scanner</td>"
             << "</tr>"
             << "<tr>"
             << "<td rowspan=1>SI 6</td>"
             << "<td rowspan=1>Hémodialyse</td>"
             << "<td>Hémodialyse</td>"
             << "</tr>";
    QCOMPARE(breakdown_page_lines(w.state), expected);
}

// Cells with a rowspan are those of sections and types; the section ones are told apart by their
// text starting with "SI ". The section spans add up to 4 + 3 + 1 + 4 + 2 + 3 = 17, one table row
// for each sub-section, and each type spans a single row.
void TstBreakdown::page_of_default_breakdown()
{
    Workspace w;
    w.configure();
    const QStringList lines = breakdown_page_lines(w.state);
    QStringList sections;
    int type_cells = 0;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("<td rowspan=")) && line.contains(QLatin1String(">SI ")))
            sections << line;
        else if (line.startsWith(QLatin1String("<td rowspan="))) {
            QVERIFY2(line.startsWith(QLatin1String("<td rowspan=1>")), qPrintable(line));
            ++type_cells;
        }
    }
    QCOMPARE(sections, QStringList({"<td rowspan=4>SI 1</td>", "<td rowspan=3>SI 2</td>", "<td rowspan=1>SI 3</td>",
                                    "<td rowspan=4>SI 4</td>", "<td rowspan=2>SI 5</td>", "<td rowspan=3>SI 6</td>"}));
    QCOMPARE(type_cells, 17);
    QCOMPARE(lines.count(QStringLiteral("<tr>")), 17);
    QCOMPARE(lines.last(), QStringLiteral("</tr>"));
}

// Six sections of four types each are added to the default six, with one sub-section for each
// type, giving 24 more rows. This checks that the page grows with the number of groups and still
// closes each one at the right row.
void TstBreakdown::page_has_no_group_limit()
{
    Workspace w;
    w.configure();
    QList<std::tuple<int, int, QString>> rows;
    for (int si = 7; si <= 12; ++si) {
        w.db().exec(QStringLiteral("INSERT INTO SI (numSI, libelle, liblong) VALUES (?, ?, ?)"),
                    {si, QStringLiteral("SI %1").arg(si), "x"});
        for (int t = 1; t <= 4; ++t) {
            w.db().exec(QStringLiteral("INSERT INTO typeSSI (numSI, typeSSI, libelle) VALUES (?, ?, ?)"),
                        {si, t, QStringLiteral("T%1.%2").arg(si).arg(t)});
            rows << std::tuple{si, t, QStringLiteral("S%1.%2").arg(si).arg(t)};
        }
    }
    // The default rows are read before set_breakdown() empties the table; they are then stored
    // again with the new ones.
    for (const SubsectionRow& r : year_subsections(w.db(), w.state.finess_courant, w.state.annee_courante))
        rows << std::tuple{r.numSI, r.typeSSI, r.libelle};
    // A sub-section whose type is not in the reference table is left out of the page and its spans.
    rows << std::tuple{12, 9, QStringLiteral("orphan")};
    set_breakdown(w, rows);

    const QStringList lines = breakdown_page_lines(w.state);
    QCOMPARE(lines.count(QStringLiteral("<tr>")), 17 + 24);
    QVERIFY(!lines.join(QLatin1Char('\n')).contains(QLatin1String("orphan")));
    int section_cells = 0;
    int type_cells = 0;
    int spanned = 0;
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1String("<td rowspan=")))
            continue;
        const bool section = line.contains(QLatin1String(">SI "));
        section ? ++section_cells : ++type_cells;
        // The span is the text between the first "=" and the next ">": for "<td rowspan=4>SI
        // 12</td>" that gives 4.
        if (section)
            spanned += line.section(QLatin1Char('='), 1).section(QLatin1Char('>'), 0, 0).toInt();
    }
    QCOMPARE(section_cells, 12);
    QCOMPARE(type_cells, 17 + 24);
    // The section spans must add up to the number of rows written, 41. Counting the sub-section
    // without a known type would give 42, and section 12 would span 5 rows where the page has only
    // 4.
    QCOMPARE(spanned, 17 + 24);
    QVERIFY(lines.contains(QStringLiteral("<td rowspan=4>SI 12</td>")));
}

// The page is written three times to the same path: opened, not opened, and opened without
// success. The path is returned each time, so a failure to open does not count as a failure to
// write.
void TstBreakdown::page_file_written_and_opened()
{
    Workspace w;
    w.configure();
    const QString path = write_breakdown_page(w.state, w.ui, true);
    QCOMPARE(path, w.path(QStringLiteral("750000001.2024.decoupage.htm")));
    QCOMPARE(w.ui.opened(), QStringList{path});
    QVERIFY(w.ui.shown().isEmpty());

    // A second click shows the change just made, in Windows-1252 with CR LF line ends.
    added(w, 4, 3, QStringLiteral("Bloc é € Ω"));
    QCOMPARE(write_breakdown_page(w.state, w.ui, false), path);
    // The list is empty because added() cleared the first opening, and passing false must not open
    // the page again.
    QVERIFY(w.ui.opened().isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // In Windows-1252 é is the byte E9 and € is 80. Ω has no place in it and becomes a question
    // mark.
    QVERIFY(bytes.contains("<td>Bloc \xE9 \x80 ?</td>\r\n"));
    QByteArray expected;
    for (const QString& line : breakdown_page_lines(w.state))
        expected += encode_windows1252(line) + "\r\n";
    // Comparing all the bytes shows that the file was replaced rather than added to, and that
    // every line, the last included, ends with CR LF.
    QCOMPARE(bytes, expected);
    QVERIFY(bytes.endsWith("</tr>\r\n"));
    f.close(); // Windows replaces no file that is open

    // A page that no program could open says where it is.
    w.ui.fail_next_open(QStringLiteral("Aucun programme n'a pu ouvrir la page."), 4);
    QCOMPARE(write_breakdown_page(w.state, w.ui, true), path);
    QCOMPARE(w.ui.texts(), QStringList{QStringLiteral("Erreur n°4\nAucun programme n'a pu ouvrir la page.\nLe fichier est "
                                                      "enregistré dans : ")
                                       + QDir::toNativeSeparators(path)});
}

QTEST_GUILESS_MAIN(TstBreakdown)
#include "tst_breakdown.moc"
