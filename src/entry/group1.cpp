/*
 * Loads, computes, checks and writes the personnel charge texts of one sub-section, which travel
 * as strings in one struct between the database row and the window. Reading and writing share one
 * column list and one key condition. The computation derives two nets and a total from the entered
 * texts; the confirm functions repeat it to test the range, then test the gross/net agreement,
 * before the row is written. The overload that also takes the values first shown compares them
 * with the stored row before it writes.
 */
#include "entry/group1.h"

#include "core/db_action.h"
#include "core/numbers.h"
#include "core/user_interface.h"
#include "data/database.h"
#include "entry/record_columns.h"

#include <cmath>

namespace tolka {

namespace {

using G1 = Group1Fields;

// The thirteen columns the window reads and writes.
const QList<Column<G1>>& columns()
{
    // load_row and save_row both walk this list, so the result positions of the SELECT and the
    // bound values of the UPDATE follow its order.
    static const QList<Column<G1>> list = {
        {&G1::persmed_b, "persmed_b"},
        {&G1::persmed, "persmed"},
        {&G1::med_suppl_mad, "med_suppl_mad"},
        {&G1::med_ded_mad, "med_ded_mad"},
        {&G1::reconst_hono, "reconst_hono"},
        {&G1::recsubs_pmed, "recsubs_pmed"},
        {&G1::persnonmed_b, "persnonmed_b"},
        {&G1::persnonmed, "persnonmed"},
        {&G1::nmed_suppl_mad, "nmed_suppl_mad"},
        {&G1::nmed_ded_mad, "nmed_ded_mad"},
        {&G1::recsubs_pnmed, "recsubs_pnmed"},
        {&G1::ces, "ces"},
        {&G1::groupe1, "groupe1"},
    };
    return list;
}

// The placeholders take finess, annee and numSSI in this order; load_group1 and save_group1 must
// list the key values the same way.
const QString k_charge_key = QStringLiteral("finess = ? AND annee = ? AND numSSI = ?");

} // namespace

const QList<CheckedField<G1>>& group1_check_order()
{
    static const QList<CheckedField<G1>> order = {
        {&G1::groupe1, QStringLiteral("Total Charge groupe 1")},
        {&G1::ces, QStringLiteral("Total emplois aidés")},
        {&G1::persnonmed, QStringLiteral("Total charges nettes")},
        {&G1::recsubs_pnmed, QStringLiteral("Autres recettes subsidiaires Groupe 1")},
        {&G1::nmed_ded_mad, QStringLiteral("Charges déductibles MAD")},
        {&G1::nmed_suppl_mad, QStringLiteral("Charges supplétives MAD")},
        {&G1::persnonmed_b, QStringLiteral("Total charges brutes")},
        {&G1::persmed_b, QStringLiteral("Total charges brutes")},
        {&G1::persmed, QStringLiteral("Total charges nettes")},
        {&G1::recsubs_pmed, QStringLiteral("Autres recettes subsidiaires Groupe 1")},
        {&G1::reconst_hono, QStringLiteral("Reconstitution d'honoraires")},
        {&G1::med_ded_mad, QStringLiteral("Charges déductibles MAD")},
        {&G1::med_suppl_mad, QStringLiteral("Charges supplétives MAD")},
    };
    return order;
}

const QList<CheckedField<G1>>& group1_entered_fields()
{
    // Built once by dropping the three computed members from the check order, 13 - 3 = 10 fields,
    // so both lists share their display names and relative order.
    static const QList<CheckedField<G1>> entered = [] {
        QList<CheckedField<G1>> list;
        for (const auto& f : group1_check_order())
            if (f.member != &G1::groupe1 && f.member != &G1::persmed && f.member != &G1::persnonmed)
                list << f;
        return list;
    }();
    return entered;
}

bool Group1Fields::same_entries(const Group1Fields& o) const
{
    return same_values(*this, o, group1_entered_fields());
}

std::optional<Group1Fields> load_group1(Database& db, const SubsectionKey& key)
{
    Group1Fields fields;
    if (!load_row(db, QStringLiteral("charge"), columns(), k_charge_key, {key.finess, key.annee, key.numSSI}, fields))
        return std::nullopt;
    return fields;
}

bool calcul_groupe1(Group1Fields& f, WholeReader& reader)
{
    // Only the entered texts must be numbers: the old nets and total are not read here, since they
    // are replaced below.
    for (const auto& e : group1_entered_fields())
        if (!is_number(f.*(e.member)))
            return false;
    // Example: persmed_b 1000, med_ded_mad 100, med_suppl_mad 50, recsubs_pmed 30 and reconst_hono
    // 20 give 1000 - 100 + 50 - 30 + 20 = 940. The non-medical net has no reconst_hono term.
    const double med = field_number(f.persmed_b) - field_number(f.med_ded_mad) + field_number(f.med_suppl_mad)
                       - field_number(f.recsubs_pmed) + field_number(f.reconst_hono);
    const double nonmed = field_number(f.persnonmed_b) - field_number(f.nmed_ded_mad) + field_number(f.nmed_suppl_mad)
                          - field_number(f.recsubs_pnmed);
    const QString med_text = plain_text(med);
    const QString nonmed_text = plain_text(nonmed);
    const qint32 total = reader.sum({reader.read(med_text, QStringLiteral("Total charges nettes")),
                                     reader.read(nonmed_text, QStringLiteral("Total charges nettes")),
                                     reader.read(f.ces, QStringLiteral("Total emplois aidés"))},
                                    QStringLiteral("Total Charge groupe 1"));
    if (!reader.ok())
        return false;
    // Assigned only once the whole sum has passed, so a failure leaves the caller's fields as they
    // were.
    f.persmed = med_text;
    f.persnonmed = nonmed_text;
    f.groupe1 = plain_text(total);
    return true;
}

QString group1_disagreement(const Group1Fields& f)
{
    // The net formula turned round: a net of 940 gives 940 + 100 - 50 + 30 - 20 = 1000, which
    // matches the gross. A gap of exactly 1 still passes.
    const double med = std::fabs(field_number(f.persmed_b)
                                 - (field_number(f.persmed) + field_number(f.med_ded_mad) - field_number(f.med_suppl_mad)
                                    + field_number(f.recsubs_pmed) - field_number(f.reconst_hono)));
    if (med > 1)
        return QStringLiteral("Pers. Médical : Charges brutes ne sont pas égales aux charges nettes - MAD déduct. + "
                              "MAD suppl.+ Reconst. Hon. + Autre Rec. Subs.");
    const double nonmed = std::fabs(field_number(f.persnonmed_b)
                                    - (field_number(f.persnonmed) + field_number(f.nmed_ded_mad)
                                       - field_number(f.nmed_suppl_mad) + field_number(f.recsubs_pnmed)));
    if (nonmed > 1)
        return QStringLiteral("Pers. Non médical : Charges brutes ne sont pas égales aux charges nettes - MAD "
                              "déduct. + MAD suppl.+ Autre Rec. Subs.");
    return QString();
}

void save_group1(Database& db, const SubsectionKey& key, const Group1Fields& fields)
{
    save_row(db, QStringLiteral("charge"), columns(), k_charge_key, {key.finess, key.annee, key.numSSI}, fields);
}

namespace {

// The checks of OK: false once their message is shown.
bool group1_accepted(UserInterface& ui, const Group1Fields& fields)
{
    // The total shown may predate a value refused as too large when its field was left.
    Group1Fields computed = fields;
    WholeReader reader;
    // The returned bool is ignored because only the range matters here. The work is done on a
    // copy, so the texts to be written stay as the window showed them.
    calcul_groupe1(computed, reader);
    if (reader.too_large()) {
        reader.report(ui);
        return false;
    }
    // Tested on the texts to be written, not on the recomputed copy, whose nets are derived from
    // its gross amounts and would agree by construction.
    const QString problem = group1_disagreement(fields);
    if (!problem.isEmpty()) {
        ui.message(problem, Icon::None);
        return false;
    }
    return true;
}

} // namespace

bool confirm_group1(UserInterface& ui, Database& db, const SubsectionKey& key, const Group1Fields& fields)
{
    return group1_accepted(ui, fields) && run_db_action(ui, [&] { save_group1(db, key, fields); });
}

Saving confirm_group1(UserInterface& ui, Database& db, const SubsectionKey& key, const Group1Fields& fields,
                      const Group1Fields& shown)
{
    if (!group1_accepted(ui, fields))
        return Saving::Refused;
    return save_unless_changed(
        ui, db,
        [&] {
        // A row that no longer exists counts as changed. Only the ten entered fields are compared,
        // so a stored total that differs alone does not.
        const std::optional<Group1Fields> stored = load_group1(db, key);
        return stored && stored->same_entries(shown);
        },
        [&] { save_group1(db, key, fields); });
}

} // namespace tolka
