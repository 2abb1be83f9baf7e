/*
 * Judges one establishment's year by its stored amounts and delivers the findings as a list, CSV
 * lines or a table. run_controls loads the year with its staff counts, distributed work units and
 * referential, loads the year before for comparison, and hands both to ControlRun. That object
 * checks the year as a whole, then its sub-sections in section and number order, and finally moves
 * the blocking findings ahead. Amounts stay text as stored; the entry windows' routines recompute
 * them on copies, so a finding can set the stored figure against the computed one. check_year runs
 * the same controls and writes both files.
 */
#include "review/controls.h"

#include "core/csv_writer.h"
#include "core/db_action.h"
#include "core/generated_files.h"
#include "core/numbers.h"
#include "core/page_writer.h"
#include "core/user_interface.h"
#include "core/working_state.h"
#include "data/database.h"
#include "entry/charges.h"
#include "entry/distribution.h"
#include "entry/entry_routines.h"
#include "entry/group1.h"
#include "review/referential.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace tolka {

namespace {

// Personnel charges per full-time equivalent outside this range are worth a look.
constexpr double k_least_cost_per_fte = 20000;
// Both bounds are themselves accepted: 500 000 € for 2 ETP gives exactly 250 000 and is not
// reported, 600 000 € gives 300 000 and is.
constexpr double k_most_cost_per_fte = 250000;
// Stored totals may differ from their detail by the one unit that the group-1 window accepts.
constexpr double k_detail_tolerance = 1;

// One sub-section of a year with its stored charge row, as the entry windows show it.
struct ControlledSubsection {
    // Also the key of the distribution and staff tables in ControlledYear, which is how the
    // figures read by separate queries meet.
    int numSSI = -1;
    int numSI = 0;
    int typeSSI = 0;
    QString libelle;
    QString entry_text; // its entry in the charges window's list
    // False when the LEFT JOIN found no charge row; the amounts below then stand for nothing
    // stored and must not be judged.
    bool has_charge = false;
    QStringList unreadable; // "column « text »" of each stored text that is no number
    ChargeFields charge;    // as stored
    Group1Fields group1;    // as stored
};

// The sums of the year's staff counts of one sub-section.
struct StaffCounts {
    // Doubles, since posts may be held part time; they are sums over the sub-section's rows, 0
    // when it has none.
    double medical_fte = 0; // PH, interns, assistants, hospital-university staff
    double vacations = 0;   // paid vacations per week
    double nonmedical_fte = 0;
    // Kept out of nonmedical_fte although read from the same table, because its cost is compared
    // with `ces` and not with the non-medical personnel charges.
    double assisted = 0; // assisted jobs
    bool medical_row = false;
};

// What the controls read of one year.
struct ControlledYear {
    // In section, then number order, which becomes the order of the findings within a level.
    // ControlRun keeps pointers into this list, so it must not change during a run.
    QList<ControlledSubsection> subsections;
    QHash<int, double> distributed; // numSSI of a section 4 or 6 sub-section: work units given to clinical ones
    // By numSSI. A sub-section without staff rows is absent here, and reading it with value()
    // gives zeros.
    QHash<int, StaffCounts> staff;
    bool has_recollement = false;
    Referential referential; // the loaded costs per work unit, empty when none is
};

// A stored amount as the entry windows' fields show it; a text that is no number is listed in
// `unreadable` and counts as 0.
QString stored_amount_text(const QVariant& stored, const char* column, QStringList& unreadable)
{
    // An empty optional is the sign of a text that is no number, and the one case that goes on to
    // the lines below.
    if (const std::optional<QString> text = stored_amount_field(stored))
        return *text;
    // The column name is kept with the text so that the finding can tell which amount to correct;
    // the "0" returned lets the sums go on, and subsection_controls stops on the list before
    // judging them.
    unreadable << QStringLiteral("%1 « %2 »").arg(QLatin1String(column), stored.toString());
    return QStringLiteral("0");
}

// Builds the SELECT from the `reads` table and fills the two field sets through member pointers,
// so one row of that table is enough to read one more amount. The LEFT JOINs keep a sub-section
// that has no charge row or no known type: the first must be reported, the second merely loses its
// type label.
QList<ControlledSubsection> read_controlled_subsections(Database& db, const QString& finess, qint16 annee)
{
    // The charge columns, each with the field that shows it (read by position: the year's rows
    // are many).
    struct Read {
        // Used three ways: in the SELECT, in the loop that reads the row, and in the message about
        // an unreadable text.
        const char* column;
        // Null when the column has no field in that set; the filling loop tests both pointers
        // before using them.
        QString ChargeFields::*charge;
        QString Group1Fields::*group1;
    };
    using C = ChargeFields;
    using G = Group1Fields;
    // The order here is the order of the columns in the SELECT, and row i is read at position
    // first_read + i. groupe1 fills both sets, as the charges need it as an amount and the group-1
    // check as a total.
    static const Read reads[] = {
        {"groupe1", &C::groupe1, &G::groupe1},
        {"groupe2", &C::groupe2, nullptr},
        {"groupe3", &C::groupe3, nullptr},
        {"groupe4", &C::groupe4, nullptr},
        {"credexc", &C::credexc, nullptr},
        {"recsubs", &C::recsubs, nullptr},
        {"repr111", &C::repr111, nullptr},
        {"recsubs_aut", &C::recsubs_aut, nullptr},
        {"recsubs_smur", &C::recsubs_smur, nullptr},
        {"nbuo", &C::nbuo, nullptr},
        {"ces", nullptr, &G::ces},
        {"persmed", nullptr, &G::persmed},
        {"persmed_b", nullptr, &G::persmed_b},
        {"med_ded_mad", nullptr, &G::med_ded_mad},
        {"med_suppl_mad", nullptr, &G::med_suppl_mad},
        {"reconst_hono", nullptr, &G::reconst_hono},
        {"recsubs_pmed", nullptr, &G::recsubs_pmed},
        {"persnonmed", nullptr, &G::persnonmed},
        {"persnonmed_b", nullptr, &G::persnonmed_b},
        {"nmed_ded_mad", nullptr, &G::nmed_ded_mad},
        {"nmed_suppl_mad", nullptr, &G::nmed_suppl_mad},
        {"recsubs_pnmed", nullptr, &G::recsubs_pnmed},
    };
    // numSSI, numSI, typeSSI, libelle, whether the charge row exists, UO, the type's label, then
    // the reads.
    constexpr int first_read = 7;
    // These fixed columns must stay seven in number and in this order: first_read and the value(0)
    // to value(6) reads below depend on it. A column added here moves every amount by one.
    QString sql = QStringLiteral("SELECT s.numSSI, s.numSI, s.typeSSI, s.libelle, c.numSSI, c.UO, t.libelle");
    for (const Read& r : reads)
        sql += QStringLiteral(", c.") + QLatin1String(r.column);
    // The type's label is looked up by section and type together, as the same typeSSI number may
    // stand in several sections.
    sql += QStringLiteral(" FROM SSI s LEFT JOIN charge c ON c.numSSI = s.numSSI AND c.finess = s.finess "
                          "AND c.annee = s.annee LEFT JOIN typeSSI t ON t.numSI = s.numSI AND t.typeSSI = s.typeSSI "
                          "WHERE s.finess = ? AND s.annee = ? ORDER BY s.numSI, s.numSSI");
    Query q(db, sql);
    q.bind(finess).bind(annee).exec();
    QList<ControlledSubsection> list;
    QSet<int> seen; // a second charge row of one sub-section is not one more sub-section
    while (q.next()) {
        const int numSSI = q.value(0).toInt();
        // The joins can give several rows for one numSSI; the first one read is kept and the
        // others are passed over, so a sub-section is judged and reported once.
        if (seen.contains(numSSI))
            continue;
        seen.insert(numSSI);
        ControlledSubsection s;
        s.numSSI = numSSI;
        s.numSI = q.value(1).toInt();
        s.typeSSI = q.value(2).toInt();
        s.libelle = q.value(3).toString();
        // c.numSSI takes part in the join condition, so it is null exactly when no charge row
        // matched.
        s.has_charge = !q.value(4).isNull();
        s.charge.uo = q.value(5).toString();
        // As the charges window lists it (entry/charges.h).
        s.entry_text = q.value(6).isNull() ? s.libelle : s.libelle + QStringLiteral(" - ") + q.value(6).toString();
        // Goes through `reads` in the same order as the SELECT was built, so groupe1 is value(7),
        // groupe2 value(8), and so on.
        for (int i = 0; i < static_cast<int>(std::size(reads)); ++i) {
            // Called once per column even when both sets take the text, so an unreadable groupe1
            // is listed once.
            const QString text = stored_amount_text(q.value(first_read + i), reads[i].column, s.unreadable);
            if (reads[i].charge)
                s.charge.*(reads[i].charge) = text;
            if (reads[i].group1)
                s.group1.*(reads[i].group1) = text;
        }
        list << s;
    }
    return list;
}

// With `details` false just the sub-sections are read, which is all that a comparison with the
// previous year needs; the other members then keep their empty defaults and must not be taken for
// real absences.
ControlledYear read_controlled_year(Database& db, const QString& finess, qint16 annee, bool details)
{
    ControlledYear year;
    year.subsections = read_controlled_subsections(db, finess, annee);
    if (!details)
        return year;
    // The work units each section 4 or 6 sub-section gave to the year's clinical sub-sections.
    Query given(db, QStringLiteral("SELECT r.nssi1 AS nssi1, total(r.nbuo) AS given FROM ssi_repuo r "
                                   "INNER JOIN SSI s ON s.numSSI = r.nssi2 AND s.finess = r.finess AND s.annee = r.annee "
                                   "AND s.numSI IN (1, 2) WHERE r.finess = ? AND r.annee = ? GROUP BY r.nssi1"));
    // total() gives 0.0 where sum() would give null, so a group whose counts are all null still
    // reads as a number. Units given to a sub-section outside sections 1 and 2, or to one the year
    // does not have, are dropped by the join.
    given.bind(finess).bind(annee).exec();
    while (given.next())
        year.distributed.insert(given.integer(QStringLiteral("nssi1")), given.number(QStringLiteral("given")));
    Query medical(db,
                  QStringLiteral("SELECT numSSI, total(ph) + total(internes) + total(assist) + total(HospitaloU) AS fte, "
                                 "total(nbvac) AS vacations FROM effmed WHERE finess = ? AND annee = ? GROUP BY numSSI"));
    medical.bind(finess).bind(annee).exec();
    while (medical.next()) {
        // operator[] creates the entry on first use, and the non-medical loop below finds the same
        // one again: a sub-section with both kinds of staff has one StaffCounts filled in two
        // steps.
        StaffCounts& counts = year.staff[medical.integer(QStringLiteral("numSSI"))];
        counts.medical_fte = medical.number(QStringLiteral("fte"));
        counts.vacations = medical.number(QStringLiteral("vacations"));
        counts.medical_row = true;
    }
    Query nonmedical(db, QStringLiteral("SELECT numSSI, total(adm) + total(sgn) + total(reed) + total(medt) + total(ouvr) "
                                        "AS fte, total(ces) AS assisted FROM effnonmed WHERE finess = ? AND annee = ? "
                                        "GROUP BY numSSI"));
    nonmedical.bind(finess).bind(annee).exec();
    while (nonmedical.next()) {
        // Writes its own two members and leaves the medical ones as they are; for a sub-section
        // without medical staff the entry is created here with zeros.
        StaffCounts& counts = year.staff[nonmedical.integer(QStringLiteral("numSSI"))];
        counts.nonmedical_fte = nonmedical.number(QStringLiteral("fte"));
        counts.assisted = nonmedical.number(QStringLiteral("assisted"));
    }
    year.referential = load_referential(db);
    // The query asks for the constant 1, so the result is valid as soon as one row exists,
    // whatever that row holds.
    year.has_recollement = db.scalar(QStringLiteral("SELECT 1 FROM recollement WHERE finess = ? AND annee = ? LIMIT 1"),
                                     {finess, annee})
                               .isValid();
    return year;
}

QString control_euros(double value)
{
    return format_two_decimals_spaced(value) + QStringLiteral(" €");
}

QString control_count(double value)
{
    return plain_text(value);
}

QString control_percent(double value)
{
    // The plus is added by hand so that a rise and a fall read differently, as in "+25 %" against
    // "-25 %"; zero gets no sign. The sign is decided on the value before rounding.
    return (value > 0 ? QStringLiteral("+") : QString()) + plain_text(round_half_away(value, 1)) + QStringLiteral(" %");
}

bool is_medico_technical(int numSI)
{
    // Sections 4 and 6 are those whose work units are distributed between the clinical
    // sub-sections, hence the extra checks on them in work_unit_controls.
    return numSI == 4 || numSI == 6;
}

// The figures of one sub-section that the charges window computes.
struct ComputedCharges {
    // The three figures below mean something only when this is true; on failure they stay 0, so
    // callers must test it first.
    bool ok = false;
    QString reason;     // when not ok
    double net = 0;     // "Total des charges Nettes"
    double recsubs = 0; // "Recettes subsidiaires" from its three parts
    double nbuo = 0;
};

// Runs the charges window's own totals on a copy and returns the three figures the controls need.
// It serves both the year and the previous one, so that a variation compares figures obtained the
// same way.
ComputedCharges compute_charges(const ChargeFields& stored)
{
    ComputedCharges computed;
    // calcul_totaux writes its results into the fields it is given, recsubs among them. Working on
    // a copy leaves the stored recsubs available for detail_controls to compare with the computed
    // one.
    ChargeFields fields = stored;
    WholeReader reader;
    // Failure means an amount too large for the reader, which remembers the name of the field to
    // put in the message.
    if (!calcul_totaux(fields, reader)) {
        computed.reason = too_large_message(reader.too_large_name());
        return computed;
    }
    computed.ok = true;
    computed.net = field_number(fields.total);
    computed.recsubs = field_number(fields.recsubs);
    computed.nbuo = field_number(fields.nbuo);
    return computed;
}

// The findings of one year, in the order they are found.
class ControlRun {
public:
    // Keeps references to its arguments, so the years and the options must outlive the object.
    // `previous` may be null, and no variation is then looked for.
    ControlRun(const ControlledYear& year, const ControlledYear* previous, const ControlOptions& options)
        : m_year(year), m_previous(previous), m_options(options), m_referential(year.referential)
    {
    }

    // The year's own checks must come first: besides giving the order of the findings,
    // year_controls sets m_clinical, which work_unit_controls reads.
    QList<ControlFinding> run()
    {
        year_controls();
        QHash<QString, const ControlledSubsection*> before;
        // Two sub-sections of the previous year with the same key leave the later one in list
        // order, as insert replaces the earlier value.
        if (m_previous)
            for (const ControlledSubsection& s : m_previous->subsections)
                before.insert(match_key(s), &s);
        // value() gives a null pointer for a sub-section that has no counterpart in the previous
        // year, and also when there is no previous year at all, as the hash is then empty.
        for (const ControlledSubsection& s : m_year.subsections)
            subsection_controls(s, before.value(match_key(s)));
        // A stable sort on the level alone: within the blocking findings and within the warnings,
        // the order in which they were found is kept.
        std::stable_sort(m_findings.begin(), m_findings.end(), [](const ControlFinding& a, const ControlFinding& b) {
            return a.level == ControlLevel::Blocking && b.level != ControlLevel::Blocking;
        });
        return m_findings;
    }

private:
    // A sub-section of another year is the same one when it has the same section, type and label
    // (the label without regard to case and outer spaces).
    static QString match_key(const ControlledSubsection& s)
    {
        // The label comes last, after two numbers, so a "/" inside it cannot make two different
        // keys equal. For section 2, type 5 and " Chirurgie " the key is "2/5/chirurgie". numSSI
        // is left out, since the match must not rely on a number staying the same from year to
        // year.
        return QStringLiteral("%1/%2/").arg(s.numSI).arg(s.typeSSI) + s.libelle.trimmed().toCaseFolded();
    }

    // A null `s` marks a finding on the whole year: numSI stays 0 and numSSI stays -1, the values
    // by which the table, the CSV line and the window recognise it.
    void add(ControlLevel level, const char* code, const ControlledSubsection* s, const QString& message)
    {
        ControlFinding f;
        f.level = level;
        f.code = QString::fromLatin1(code);
        if (s) {
            f.numSI = s->numSI;
            f.numSSI = s->numSSI;
            f.subsection = s->libelle;
        }
        f.message = message;
        m_findings << f;
    }

    void year_controls()
    {
        bool clinical = false;
        bool receiving = false;
        double keys = 0;
        for (const ControlledSubsection& s : m_year.subsections) {
            // Set before the test on the charge row, as a clinical sub-section counts here even
            // when its charges are missing.
            clinical = clinical || s.numSI == 1 || s.numSI == 2;
            if (!s.has_charge || (s.numSI != 1 && s.numSI != 2 && s.numSI != 6))
                continue;
            // Table 1B's key: group 2, and group 4 too in section 6.
            receiving = true;
            // With 5 000 of group 2 in section 1 and 300 of group 4 in section 6 the key is 5 300.
            // A group 4 amount in section 1 or 2 adds nothing.
            keys += field_number(s.charge.groupe2) + (s.numSI == 6 ? field_number(s.charge.groupe4) : 0.0);
        }
        m_clinical = clinical;
        if (!clinical)
            add(ControlLevel::Blocking, "SECTIONS_CLINIQUES", nullptr,
                QStringLiteral("Aucune sous-section dans les sections 1 et 2 : ni la répartition des UO ni le "
                               "tableau 2 ne peuvent être établis."));
        // `receiving` keeps this finding away from a year with no charge row in sections 1, 2 and
        // 6: the sum is then 0 for lack of rows, which CHARGES_ABSENTES reports for the
        // sub-sections concerned.
        if (receiving && keys == 0)
            add(ControlLevel::Blocking, "CLES_1B_NULLES", nullptr,
                QStringLiteral("Aucune charge de groupe 2 dans les sections 1, 2 et 6, ni de groupe 4 en section 6 : "
                               "la logistique médicale ne peut être répartie, les tableaux 2, de synthèse et final ne "
                               "seront pas établis."));
        if (!m_year.has_recollement)
            add(ControlLevel::Blocking, "DONNEES_COMPLEMENTAIRES", nullptr,
                QStringLiteral("Les données complémentaires de l'année manquent : le tableau final ne peut être établi."));
    }

    // The first three checks each end the work on the sub-section, since the later ones need a
    // charge row, readable amounts and computed totals. Past them, the checks are independent and
    // one sub-section may collect several findings.
    void subsection_controls(const ControlledSubsection& s, const ControlledSubsection* before)
    {
        if (!s.has_charge) {
            add(ControlLevel::Blocking, "CHARGES_ABSENTES", &s,
                QStringLiteral("La sous-section n'a pas de ligne de charges : elle manque aux tableaux."));
            return;
        }
        // Must come before compute_charges: an unreadable amount has been replaced by "0", and the
        // later checks would report differences that come from this replacement and not from the
        // accounts.
        if (!s.unreadable.isEmpty()) {
            add(ControlLevel::Blocking, "MONTANT_INVALIDE", &s,
                QStringLiteral("Montant enregistré qui n'est pas un nombre : ") + s.unreadable.join(QStringLiteral(", "))
                    + QLatin1Char('.'));
            return;
        }
        const ComputedCharges c = compute_charges(s.charge);
        if (!c.ok) {
            add(ControlLevel::Blocking, "MONTANT_INVALIDE", &s, c.reason);
            return;
        }
        // Takes the entry text and not the bare label because it ends with the type's label, as in
        // the charges window's list. A row with neither net charges nor work units is left alone.
        if (smur_blocked(s.numSI, s.entry_text) && (c.net != 0 || c.nbuo != 0))
            add(ControlLevel::Warning, "SMUR_SECTION2", &s,
                QStringLiteral("Charges ou UO enregistrées sur une sous-section SMUR de la section 2 : elles se "
                               "saisissent en section 6."));
        sign_controls(s);
        detail_controls(s, c);
        work_unit_controls(s, c);
        // A negative net total gives one finding. Otherwise the groups are tested one by one,
        // since a negative group can be hidden by larger positive ones: 100 000 in group 1
        // outweighs -5 000 in group 3.
        if (c.net < 0)
            add(ControlLevel::Warning, "CHARGES_NEGATIVES", &s,
                QStringLiteral("Charges nettes négatives : %1.").arg(control_euros(c.net)));
        else
            for (const auto& [text, name] : {std::pair{&ChargeFields::groupe1, "Groupe 1"},
                                             {&ChargeFields::groupe2, "Groupe 2"},
                                             {&ChargeFields::groupe3, "Groupe 3"},
                                             {&ChargeFields::groupe4, "Groupe 4"}}) {
                const double value = field_number(s.charge.*text);
                if (value < 0)
                    add(ControlLevel::Warning, "CHARGES_NEGATIVES", &s,
                        QStringLiteral("%1 négatif : %2.").arg(QString::fromUtf8(name), control_euros(value)));
            }
        staff_controls(s);
        referential_control(s, c);
        // The earlier sub-section may still lack a charge row or computable totals;
        // variation_control checks both itself.
        if (before)
            variation_control(s, c, *before);
    }

    // Deductions are stored as zero or negative numbers; the tables add them as they are.
    void sign_controls(const ControlledSubsection& s)
    {
        for (const auto& [text, name] : {std::pair{&ChargeFields::credexc, "Crédits Exception."},
                                         {&ChargeFields::repr111, "Reprise sur compte 111"},
                                         {&ChargeFields::recsubs_smur, "Gr.II de SMUR"},
                                         {&ChargeFields::recsubs_aut, "Autre Gr.III et IV"}}) {
            // Zero passes. A positive amount is blocking because it would raise the charges where
            // it is meant to lower them.
            const double value = field_number(s.charge.*text);
            if (value > 0)
                add(ControlLevel::Blocking, "DEDUCTION_POSITIVE", &s,
                    QStringLiteral("« %1 » est enregistré positif (%2) : une déduction est nulle ou négative.")
                        .arg(QString::fromUtf8(name), control_euros(value)));
        }
    }

    // Compares two stored totals with their detail, and in both cases only when some detail
    // exists: a total entered alone has nothing to disagree with.
    void detail_controls(const ControlledSubsection& s, const ComputedCharges& c)
    {
        const ChargeFields& f = s.charge;
        const double stored_recsubs = field_number(f.recsubs);
        const bool receipts_detailed = field_number(f.recsubs_smur) != 0 || field_number(f.repr111) != 0
                                       || field_number(f.recsubs_aut) != 0;
        // With a detail of -500, a stored -501 is within the tolerance and passes, while -502 is
        // reported.
        if (receipts_detailed && std::abs(stored_recsubs - c.recsubs) > k_detail_tolerance)
            add(ControlLevel::Blocking, "RECETTES_SUBS", &s,
                QStringLiteral("Recettes subsidiaires enregistrées %1, leur détail fait %2.")
                    .arg(control_euros(stored_recsubs), control_euros(c.recsubs)));

        // Tested before the return below, so that the gross and net personnel amounts are compared
        // whether or not the entered fields hold anything.
        const QString disagreement = group1_disagreement(s.group1);
        if (!disagreement.isEmpty())
            add(ControlLevel::Blocking, "PERSONNEL_BRUT_NET", &s, disagreement);

        bool detailed = false;
        // One entered field other than zero is enough for group 1 to count as detailed.
        for (const auto& field : group1_entered_fields())
            detailed = detailed || field_number(s.group1.*(field.member)) != 0;
        if (!detailed)
            return;
        // A copy again, as calcul_groupe1 puts its sum in groupe1; the stored total is taken from
        // the charge fields.
        Group1Fields computed = s.group1;
        WholeReader reader;
        if (!calcul_groupe1(computed, reader)) {
            add(ControlLevel::Blocking, "MONTANT_INVALIDE", &s, too_large_message(reader.too_large_name()));
            return;
        }
        const double stored = field_number(f.groupe1);
        const double sum = field_number(computed.groupe1);
        if (std::abs(stored - sum) > k_detail_tolerance)
            add(ControlLevel::Blocking, "GROUPE1_DETAIL", &s,
                QStringLiteral("Groupe 1 enregistré %1, son détail (personnel médical, non médical et emplois aidés) "
                               "fait %2.")
                    .arg(control_euros(stored), control_euros(sum)));
    }

    // For sections 4 and 6 the cases exclude one another: no units produced gives UO_ABSENTES,
    // units distributed in another quantity give REPARTITION_UO, and units of which none is
    // distributed give UO_NON_REPARTIES. The last check, on units without charges, holds for every
    // section.
    void work_unit_controls(const ControlledSubsection& s, const ComputedCharges& c)
    {
        if (is_medico_technical(s.numSI)) {
            if (c.net != 0 && c.nbuo == 0)
                add(ControlLevel::Blocking, "UO_ABSENTES", &s,
                    QStringLiteral("Charges nettes de %1 sans unité d'œuvre produite : le coût de l'UO ne peut être "
                                   "calculé.")
                        .arg(control_euros(c.net)));
            // 0 when the sub-section has no distribution row. With 1 000 units produced, 900 given
            // is a mismatch and blocks, while 0 given is a distribution not yet made and just
            // warns.
            const double given = m_year.distributed.value(s.numSSI);
            if (given > 0 && c.nbuo > 0 && given != c.nbuo)
                add(ControlLevel::Blocking, "REPARTITION_UO", &s, distribution_mismatch_message(given, s.charge.nbuo));
            // Table 2 spreads a medico-technical sub-section's charges by its distribution only.
            if (given == 0 && c.nbuo > 0 && c.net != 0 && m_clinical)
                add(ControlLevel::Warning, "UO_NON_REPARTIES", &s,
                    QStringLiteral("%1 UO produites, aucune répartie entre les sous-sections cliniques : ses charges "
                                   "nettes (%2) manquent au tableau 2.")
                        .arg(control_count(c.nbuo), control_euros(c.net)));
        }
        if (c.nbuo > 0 && c.net == 0)
            add(ControlLevel::Warning, "UO_SANS_CHARGES", &s,
                QStringLiteral("%1 unités d'œuvre produites sans charges nettes.").arg(control_count(c.nbuo)));
    }

    // Sets three kinds of staff against their charges: staff without charges, charges without
    // staff, then the cost per full-time equivalent when both are there.
    void staff_controls(const ControlledSubsection& s)
    {
        const StaffCounts counts = m_year.staff.value(s.numSSI);
        struct Kind {
            const char* staff;
            const char* charges;
            double fte;
            double others; // counted staff that is no full-time equivalent (vacations)
            double amount;
            // False for the assisted jobs: their number must agree with the presence of charges,
            // but their cost is not held against the range for personnel.
            bool per_fte;
        };
        const Kind kinds[] = {
            {"médical", "de personnel médical", counts.medical_fte, counts.vacations, field_number(s.group1.persmed), true},
            {"non médical", "de personnel non médical", counts.nonmedical_fte, 0, field_number(s.group1.persnonmed), true},
            {"en emplois aidés", "d'emplois aidés", counts.assisted, 0, field_number(s.group1.ces), false},
        };
        for (const Kind& k : kinds) {
            // Vacations alone count as staff, so medical charges with 5 vacations and no ETP raise
            // nothing: they are explained, and there is no ETP to divide by.
            const bool staffed = k.fte > 0 || k.others > 0;
            if (staffed && k.amount == 0)
                add(ControlLevel::Warning, "ETP_SANS_CHARGES", &s,
                    QStringLiteral("Effectif %1 de %2 sans charges %3.")
                        .arg(QString::fromUtf8(k.staff), control_count(k.fte + k.others), QString::fromUtf8(k.charges)));
            else if (!staffed && k.amount != 0)
                add(ControlLevel::Warning, "ETP_SANS_CHARGES", &s,
                    QStringLiteral("Charges %1 de %2 sans effectif %3.")
                        .arg(QString::fromUtf8(k.charges), control_euros(k.amount), QString::fromUtf8(k.staff)));
            else if (k.per_fte && k.fte > 0 && k.amount > 0) {
                // The branch above guarantees a divisor over 0. Vacations are not in it, though
                // the amount may pay for them too.
                const double cost = k.amount / k.fte;
                if (cost < k_least_cost_per_fte || cost > k_most_cost_per_fte)
                    add(ControlLevel::Warning, "COUT_ETP", &s,
                        QStringLiteral("Charges nettes %1 par ETP : %2 (%3 pour %4 ETP), hors de %5 à %6.")
                            .arg(QString::fromUtf8(k.charges), control_euros(cost), control_euros(k.amount),
                                 control_count(k.fte), control_euros(k_least_cost_per_fte),
                                 control_euros(k_most_cost_per_fte)));
            }
        }
    }

    // The cost per work unit against the range of the loaded referential that applies to it.
    void referential_control(const ControlledSubsection& s, const ComputedCharges& c)
    {
        // The second test also protects the division below from zero units.
        if (m_referential.empty() || c.nbuo <= 0)
            return;
        // Looked up by label and kind of work unit; no result means that the referential says
        // nothing on this sub-section, which is no finding.
        const std::optional<ReferentialRow> range = m_referential.range_for(s.libelle, s.charge.uo);
        if (!range)
            return;
        const double cost = c.net / c.nbuo;
        // The bounds belong to the range. Net charges of 50 000 for 2 000 units cost 25: reported
        // against a range of 10 to 20, accepted against 10 to 25.
        if (cost < range->bas || cost > range->haut)
            add(ControlLevel::Warning, "REFERENTIEL", &s,
                QStringLiteral("Coût de l'UO %1, hors de la fourchette du référentiel : %2 à %3 (médian %4).")
                    .arg(control_euros(cost), control_euros(range->bas), control_euros(range->haut),
                         control_euros(range->median)));
    }

    // Gathers up to three moves, on net charges, work units and cost per unit, into a single
    // finding, so that one change showing in all three is not reported three times.
    void variation_control(const ControlledSubsection& s, const ComputedCharges& c, const ControlledSubsection& before)
    {
        if (!before.has_charge)
            return;
        const ComputedCharges b = compute_charges(before.charge);
        if (!b.ok)
            return;
        QStringList moves;
        const auto compare = [&](const QString& what, double now, double then, bool amount) {
            // A change from zero has no percentage, so it is passed over.
            if (then == 0)
                return;
            // Dividing by the absolute value keeps the sign in the direction of the move when the
            // old figure is negative: from -100 to -50 is +50 %. With a limit of 20, 100 to 120 is
            // not reported and 100 to 121 is.
            const double change = (now - then) / std::abs(then) * 100;
            if (std::abs(change) > m_options.variation_percent)
                moves << QStringLiteral("%1 %2 → %3 (%4)")
                             .arg(what, amount ? control_euros(then) : control_count(then),
                                  amount ? control_euros(now) : control_count(now), control_percent(change));
        };
        compare(QStringLiteral("charges nettes"), c.net, b.net, true);
        compare(QStringLiteral("UO"), c.nbuo, b.nbuo, false);
        // Both years need units, as each cost is a division by its own count.
        if (c.nbuo != 0 && b.nbuo != 0)
            compare(QStringLiteral("coût de l'UO"), c.net / c.nbuo, b.net / b.nbuo, true);
        if (!moves.isEmpty())
            add(ControlLevel::Warning, "VARIATION", &s,
                QStringLiteral("Depuis l'année précédente : ") + moves.join(QStringLiteral(" ; ")) + QLatin1Char('.'));
    }

    // These members refer to objects owned by run_controls; m_referential points inside m_year.
    const ControlledYear& m_year;
    const ControlledYear* m_previous;
    const ControlOptions& m_options;
    const Referential& m_referential;
    bool m_clinical = false; // the year has sub-sections in sections 1 and 2
    QList<ControlFinding> m_findings;
};

ShownCell control_cell(const QString& text, CellKind kind = CellKind::Text, bool bold = false)
{
    // Text and shown text are the same here; a cell that must count as a number, such as the
    // numSSI, is completed by the caller.
    return ShownCell{.text = text, .shown = text, .number = {}, .kind = kind, .bold = bold, .alignment = Alignment::Left};
}

} // namespace

QList<ControlFinding> run_controls(Database& db, const QString& finess, qint16 annee, const ControlOptions& options)
{
    Transaction read(db); // one consistent look at the year, never committed: it writes nothing
    const ControlledYear year = read_controlled_year(db, finess, annee, true);
    std::optional<ControlledYear> previous;
    // Keeps the previous year from going below 1. Reading it inside the same transaction makes
    // both years come from one state of the database.
    if (annee > 1)
        previous = read_controlled_year(db, finess, static_cast<qint16>(annee - 1), false);
    // A previous year without sub-sections is treated as absent.
    const bool compared = previous && !previous->subsections.isEmpty();
    // The ControlRun lives until the end of this statement, less long than `year`, `previous` and
    // `options`, to which it refers.
    return ControlRun(year, compared ? &*previous : nullptr, options).run();
}

QString level_text(ControlLevel level)
{
    return level == ControlLevel::Blocking ? QStringLiteral("bloquant") : QStringLiteral("avertissement");
}

qsizetype blocking_count(const QList<ControlFinding>& findings)
{
    return std::count_if(findings.cbegin(), findings.cend(),
                         [](const ControlFinding& f) { return f.level == ControlLevel::Blocking; });
}

QString blocking_notice(qsizetype count)
{
    if (count <= 0)
        return QString();
    if (count == 1)
        return QStringLiteral("1 contrôle bloquant");
    return QStringLiteral("%1 contrôles bloquants").arg(count);
}

QString finding_line(const ControlFinding& f)
{
    // Empty instead of -1 for a finding on the whole year, so the inner default does not reach the
    // file.
    const QString number = f.numSSI >= 0 ? QString::number(f.numSSI) : QString();
    QString line = csv_field(level_text(f.level)) + csv_field(f.code) + csv_field(number, CsvValue::Number)
                   + csv_field(f.subsection) + csv_field(f.message);
    line.chop(1); // fields are separated, not ended, by ";"
    return line;
}

ShownTable controls_shown_table(const WorkingState& state, const QList<ControlFinding>& findings)
{
    ShownTable t;
    t.sheet_name = QStringLiteral("Contrôles");
    t.title = QStringLiteral("Contrôles");
    t.subtitle = state.title_line();
    ShownBlock block;
    block.header_rows = 1;
    ShownRow header;
    for (const char* name : {"Niveau", "Code", "N° SSI", "Sous-section", "Message"})
        header << control_cell(QString::fromUtf8(name), CellKind::Header, true);
    block.rows << header;
    for (const ControlFinding& f : findings) {
        ShownRow row;
        // The level is bold for a blocking finding, as in the controls window.
        row << control_cell(level_text(f.level), CellKind::Text, f.level == ControlLevel::Blocking) << control_cell(f.code);
        ShownCell number = control_cell(f.numSSI >= 0 ? QString::number(f.numSSI) : QString());
        // A whole-year finding keeps an empty text cell, since a number cell would need a value to
        // show.
        if (f.numSSI >= 0) {
            number.kind = CellKind::Number;
            number.number = f.numSSI;
            number.alignment = Alignment::Right;
        }
        row << number << control_cell(f.subsection) << control_cell(f.message);
        block.rows << row;
    }
    t.blocks << block;
    return t;
}

// The order matters: nothing is read unless files are allowed, and nothing is written unless the
// reading succeeded. If the page fails after the CSV file, the latter stays on disk.
std::optional<QList<ControlFinding>> check_year(WorkingState& state, UserInterface& ui, const ControlOptions& options,
                                                ControlFiles* files)
{
    if (!state.files_allowed(ui))
        return std::nullopt;
    QList<ControlFinding> findings;
    if (!run_db_action(ui,
                       [&] { findings = run_controls(state.base, state.finess_courant, state.annee_courante, options); }))
        return std::nullopt;
    const ShownTable table = controls_shown_table(state, findings);
    const ControlFiles written{state.output_path(QStringLiteral(".controles.csv")),
                               state.output_path(QStringLiteral(".controles.htm"))};
    if (!write_csv_file(ui, written.csv, table) || !write_page_file(ui, written.html, table))
        return std::nullopt;
    // Filled after both files are written, so a caller's ControlFiles is left untouched on
    // failure.
    if (files)
        *files = written;
    return findings;
}

} // namespace tolka
