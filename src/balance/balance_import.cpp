/*
 * Turns the entries of a parsed balance into amounts for the charge rows of one establishment and
 * year. Planning gives each account a target and each UF a sub-section, sums the entries in whole
 * cents, then completes a copy of each stored row with the same calculations as the entry windows.
 * The resulting BalancePlan holds everything the display and the writing need, so writing only
 * saves what planning computed. Applying makes a backup, then plans again and writes within one
 * transaction. A plan with a refusal must not be written, since it stops at the sub-section that
 * failed.
 */
#include "balance/balance_import.h"

#include "balance/account_rules.h"
#include "balance/uf_map.h"
#include "core/backups.h"
#include "core/db_action.h"
#include "core/numbers.h"
#include "core/user_interface.h"
#include "core/working_state.h"
#include "data/database.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <array>
#include <map>

namespace tolka {

namespace {

// The per-sub-section targets, in the order of balance_targets() without "hors".
constexpr int k_targets = 10;

// The values index Sums and are also compared with positions in balance_targets(), so both orders
// must change together. A new target needs its place here, a larger k_targets and a line in
// plan_balance_import() that types its sum into a field.
enum TargetIndex {
    PersmedB,
    PersnonmedB,
    Ces,
    Groupe2,
    Groupe3,
    Groupe4,
    Credexc,
    RecsubsSmur,
    Repr111,
    RecsubsAut,
};

using Sums = std::array<qint64, k_targets>;

// An amount as the user would type it in a field.
QString typed(qint64 cents)
{
    // Sums stay whole cents until this point, so adding entries never accumulates rounding: 123456
    // cents becomes 1234.56 only here.
    return plain_text(double(cents) / 100.0);
}

// The member of the charges or group-1 fields that holds each written column.
struct ColumnField {
    // Exactly one of the two member pointers is set in each entry; written_amounts() tests
    // `charge` and otherwise follows `group1` without a further check.
    const char* column;
    QString ChargeFields::*charge = nullptr;
    QString Group1Fields::*group1 = nullptr;
};

const QList<ColumnField>& column_fields()
{
    // The order here is the order of written_columns(), of the review rows and of the changes
    // within a sub-section.
    static const QList<ColumnField> list = {
        {"groupe1", &ChargeFields::groupe1, nullptr},           {"persmed_b", nullptr, &Group1Fields::persmed_b},
        {"persmed", nullptr, &Group1Fields::persmed},           {"persnonmed_b", nullptr, &Group1Fields::persnonmed_b},
        {"persnonmed", nullptr, &Group1Fields::persnonmed},     {"ces", nullptr, &Group1Fields::ces},
        {"groupe2", &ChargeFields::groupe2, nullptr},           {"groupe3", &ChargeFields::groupe3, nullptr},
        {"groupe4", &ChargeFields::groupe4, nullptr},           {"credexc", &ChargeFields::credexc, nullptr},
        {"repr111", &ChargeFields::repr111, nullptr},           {"recsubs_aut", &ChargeFields::recsubs_aut, nullptr},
        {"recsubs_smur", &ChargeFields::recsubs_smur, nullptr}, {"recsubs", &ChargeFields::recsubs, nullptr},
    };
    return list;
}

void add_total(QMap<QString, BalanceTotal>& totals, const QString& code, const QString& label, qint64 cents)
{
    // operator[] creates a zero total the first time a code is met. The label kept is the first
    // one that is not empty, while the cents of later entries still add up.
    BalanceTotal& t = totals[code];
    t.code = code;
    if (t.label.isEmpty())
        t.label = label;
    t.cents += cents;
}

// What the entries bring to one sub-section: its identity, taken from the UF mapping, and one sum
// per target.
struct Reached {
    int numSI = 0;
    QString libelle;
    Sums sums{};
};

// Each pair is a column of recollement and the account prefix that feeds it. The order must match
// the SELECT in plan_balance_import(), which pairs values with these by position.
const char* const k_reconciliation[3][2] = {{"compte603", "603"}, {"compte672", "672"}, {"compte675", "675"}};

} // namespace

const QStringList& written_columns()
{
    static const QStringList columns = [] {
        QStringList list;
        for (const ColumnField& c : column_fields())
            list << QString::fromLatin1(c.column);
        return list;
    }();
    return columns;
}

QList<WrittenAmount> written_amounts(const SubsectionImport& s)
{
    // Both sides are read back from the field texts with field_number(), so before and after go
    // through the same conversion and can be compared directly.
    QList<WrittenAmount> list;
    for (const ColumnField& f : column_fields())
        list << WrittenAmount{QString::fromLatin1(f.column),
                              field_number(f.charge ? s.charge_before.*(f.charge) : s.group1_before.*(f.group1)),
                              field_number(f.charge ? s.charge_after.*(f.charge) : s.group1_after.*(f.group1))};
    return list;
}

int BalancePlan::changed_subsections() const
{
    // A sub-section has one change per amount, so a set counts it once. Changes with numSSI 0 are
    // reconciliation amounts and don't count as a sub-section.
    QSet<int> changed;
    for (const AmountChange& c : changes)
        if (c.numSSI != 0)
            changed.insert(c.numSSI);
    return int(changed.size());
}

QString BalancePlan::totals_line() const
{
    return QStringLiteral("Total du fichier : %1 = importé : %2 + hors retraitement : %3 + non affecté : %4")
        .arg(cents_text(total), cents_text(imported), cents_text(left_out_total), cents_text(unmapped_total));
}

QStringList BalancePlan::unmapped_lines() const
{
    QStringList lines;
    for (const BalanceTotal& t : unmapped_ufs)
        lines << QStringLiteral("UF non affectée : %1 : %2")
                     .arg(t.code.isEmpty() ? QStringLiteral("(vide)") : t.code, cents_text(t.cents));
    for (const BalanceTotal& t : unmapped_accounts)
        lines << QStringLiteral("compte non affecté : %1 : %2").arg(t.code, cents_text(t.cents));
    return lines;
}

BalancePlan plan_balance_import(Database& db, const QString& finess, qint16 annee, const BalanceData& balance)
{
    BalancePlan plan;
    plan.total = balance.total_cents;

    // Each account's target, each UF's sub-section.
    const RuleMatcher rules(load_account_rules(db));
    // Targets are resolved once per account, and the entries then look them up by account index
    // instead of matching the rules again.
    std::vector<int> account_target(size_t(balance.accounts.size()), -2); // -2 none, -1 left out
    for (qsizetype i = 0; i < balance.accounts.size(); ++i) {
        const QString target = rules.target_of(balance.accounts[i]);
        if (target == left_out_target())
            account_target[size_t(i)] = -1;
        else if (!target.isEmpty())
            account_target[size_t(i)] = int(balance_targets().indexOf(target));
    }
    QHash<QString, const UfMapping*> by_uf;
    // by_uf and uf_mapping point into this list, so it must stay alive and unmodified until the
    // entries have been summed.
    const QList<UfMapping> map = load_uf_map(db, finess, annee);
    for (const UfMapping& m : map)
        by_uf.insert(m.uf, &m);
    // The UF of the file is looked up by its uf_key(), and the same key names it when it is not
    // mapped, so spellings that share a key make a single line.
    QStringList uf_keys;
    std::vector<const UfMapping*> uf_mapping;
    for (const QString& uf : balance.ufs) {
        uf_keys << uf_key(uf);
        uf_mapping.push_back(by_uf.value(uf_keys.back(), nullptr));
    }

    // An ordered map, so that sub-sections are planned and shown by ascending numSSI.
    std::map<int, Reached> reached; // by numSSI
    QMap<QString, BalanceTotal> unmapped_ufs, unmapped_accounts, left_out;
    for (int r = 0; r < 3; ++r)
        plan.reconciliation << ReconciliationImport{QString::fromLatin1(k_reconciliation[r][0]),
                                                    QString::fromLatin1(k_reconciliation[r][1]), false, 0};
    for (const BalanceData::Entry& e : balance.entries) {
        const QString& account = balance.accounts[e.account];
        // Reconciliation is counted apart from the targets: an entry on account 6031 adds to
        // compte603 whatever its rule or UF, and adds again to its target below. `present`
        // separates an account with a zero balance, which is written, from an account missing from
        // the file, which leaves the stored amount alone.
        for (ReconciliationImport& r : plan.reconciliation) {
            if (account.startsWith(r.prefix)) {
                r.present = true;
                r.cents += e.cents;
            }
        }
        const UfMapping* mapping = uf_mapping[size_t(e.uf)];
        // A mapped UF reaches its sub-section even when the account of the entry is left out or
        // not mapped. That sub-section is then planned with zeros for the targets nothing feeds.
        // try_emplace leaves sums already begun untouched.
        if (mapping)
            reached.try_emplace(mapping->numSSI, Reached{mapping->numSI, mapping->libelle, {}});
        const int target = account_target[size_t(e.account)];
        // Each entry falls in exactly one branch, so the imported, left out and unmapped totals
        // together equal the sum of the entries. The account is tested first: if neither account
        // nor UF is mapped, the amount is listed under the account only, and a left out account
        // needs no UF mapping.
        if (target == -2) {
            add_total(unmapped_accounts, account, balance.account_labels[e.account], e.cents);
            plan.unmapped_total += e.cents;
        } else if (target == -1) {
            add_total(left_out, account, balance.account_labels[e.account], e.cents);
            plan.left_out_total += e.cents;
        } else if (!mapping) {
            add_total(unmapped_ufs, uf_keys[e.uf], QString(), e.cents);
            plan.unmapped_total += e.cents;
        } else {
            reached[mapping->numSSI].sums[size_t(target)] += e.cents;
            plan.imported += e.cents;
        }
    }
    plan.unmapped_ufs = unmapped_ufs.values();
    plan.unmapped_accounts = unmapped_accounts.values();
    plan.left_out = left_out.values();

    // Each row completed as the two windows complete it after these amounts are typed.
    for (const auto& [numSSI, r] : reached) {
        SubsectionImport s;
        s.numSSI = numSSI;
        s.numSI = r.numSI;
        s.libelle = r.libelle;
        const std::optional<ChargeFields> charge = load_charge(db, ChargeKey{finess, annee, r.numSI, numSSI});
        const std::optional<Group1Fields> group1 = load_group1(db, SubsectionKey{finess, annee, numSSI});
        // Both parts of the row must exist, because the import only completes stored rows. The
        // early return leaves the plan without the later sub-sections and without the
        // reconciliation comparison.
        if (!charge || !group1) {
            plan.refusal = QStringLiteral("La sous-section %1 (%2) n'a pas de ligne de charges.").arg(numSSI).arg(r.libelle);
            return plan;
        }
        s.charge_before = *charge;
        s.group1_before = *group1;
        // Starting from the stored fields keeps those the balance does not feed. Group 1 is
        // calculated first because its total becomes groupe1 of the charges, on which
        // calcul_totaux() then works.
        Group1Fields g = *group1;
        g.persmed_b = typed(r.sums[PersmedB]);
        g.persnonmed_b = typed(r.sums[PersnonmedB]);
        g.ces = typed(r.sums[Ces]);
        WholeReader group1_reader;
        const bool group1_ok = calcul_groupe1(g, group1_reader);
        ChargeFields c = *charge;
        c.groupe1 = g.groupe1;
        c.groupe2 = typed(r.sums[Groupe2]);
        c.groupe3 = typed(r.sums[Groupe3]);
        c.groupe4 = typed(r.sums[Groupe4]);
        c.credexc = typed(r.sums[Credexc]);
        c.recsubs_smur = typed(r.sums[RecsubsSmur]);
        c.repr111 = typed(r.sums[Repr111]);
        c.recsubs_aut = typed(r.sums[RecsubsAut]);
        WholeReader charge_reader;
        // When group 1 fails, calcul_totaux() is not run, so the reader to question for the cause
        // is the one of the calculation that failed.
        if (!group1_ok || !calcul_totaux(c, charge_reader)) {
            const WholeReader& failed = group1_ok ? charge_reader : group1_reader;
            plan.refusal = failed.too_large()
                               ? QStringLiteral("Sous-section %1 (%2) : %3")
                                     .arg(numSSI)
                                     .arg(r.libelle, too_large_message(failed.too_large_name()))
                               : QStringLiteral("Sous-section %1 (%2) : un montant enregistré n'est pas un nombre.")
                                     .arg(numSSI)
                                     .arg(r.libelle);
            return plan;
        }
        for (const int d : {Credexc, RecsubsSmur, Repr111, RecsubsAut}) {
            if (r.sums[size_t(d)] > 0)
                plan.remarks << QStringLiteral("Sous-section %1 (%2) : « %3 » a un solde débiteur de %4, enregistré en "
                                               "négatif.")
                                    .arg(numSSI)
                                    .arg(r.libelle, target_caption(balance_targets()[d]), cents_text(r.sums[size_t(d)]));
        }
        s.charge_after = c;
        s.group1_after = g;
        for (const WrittenAmount& w : written_amounts(s))
            if (w.before != w.after)
                plan.changes << AmountChange{numSSI, r.libelle, w.column, w.before, w.after};
        plan.subsections << s;
    }

    // The columns are read in the order of k_reconciliation, so index i means the same account in
    // the query, in plan.reconciliation and in reconciliation_before.
    Query q(db, QStringLiteral("SELECT compte603, compte672, compte675 FROM recollement WHERE finess = ? AND annee = ?"));
    q.bind(finess).bind(annee).exec();
    plan.has_reconciliation_row = q.next();
    for (int i = 0; i < 3; ++i) {
        const ReconciliationImport& r = plan.reconciliation[i];
        plan.reconciliation_before[i] = plan.has_reconciliation_row ? q.value(i).toDouble() : 0;
        if (!r.present)
            continue;
        // The import updates an existing recollement row and does not create one. The user is told
        // of each amount that is therefore not written.
        if (!plan.has_reconciliation_row) {
            plan.remarks << QStringLiteral("Les données complémentaires de l'année n'existent pas : %1 n'est pas écrit.")
                                .arg(r.column);
            continue;
        }
        const double after = double(r.cents) / 100.0;
        if (after != plan.reconciliation_before[i])
            plan.changes << AmountChange{0, QStringLiteral("Données complémentaires"), r.column,
                                         plan.reconciliation_before[i], after};
    }
    return plan;
}

void write_balance_plan(Database& db, const QString& finess, qint16 annee, const BalancePlan& plan)
{
    // Every reached sub-section is saved, including those whose amounts did not change.
    for (const SubsectionImport& s : plan.subsections) {
        save_group1(db, SubsectionKey{finess, annee, s.numSSI}, s.group1_after);
        save_charge(db, ChargeKey{finess, annee, s.numSI, s.numSSI}, s.charge_after);
    }
    if (!plan.has_reconciliation_row)
        return;
    // A column name cannot be a bound parameter, so it is put into the text of the statement;
    // plan_balance_import() takes it from the constants in k_reconciliation. The values themselves
    // are bound.
    for (const ReconciliationImport& r : plan.reconciliation)
        if (r.present)
            db.exec(QStringLiteral("UPDATE recollement SET %1 = ? WHERE finess = ? AND annee = ?").arg(r.column),
                    {double(r.cents) / 100.0, finess, annee});
}

QString import_done_text(int changed_subsections)
{
    // The count covers sub-sections only, so an import that changes just a reconciliation amount
    // gives this text too.
    if (changed_subsections == 0)
        return QStringLiteral("Balance importée : aucune sous-section n'a changé.");
    if (changed_subsections == 1)
        return QStringLiteral("Balance importée : 1 sous-section modifiée.");
    return QStringLiteral("Balance importée : %1 sous-sections modifiées.").arg(changed_subsections);
}

QString unmapped_refusal_text()
{
    return QStringLiteral("Import de la balance refusé : des UF ou des comptes ne sont pas affectés.");
}

BalanceApply apply_balance_import(WorkingState& state, UserInterface& ui, const BalanceData& balance, bool partial,
                                  BalancePlan* plan_out)
{
    // The backup comes before the transaction opens, so it holds the data as it was before the
    // import.
    backup_before(state, ui, BackupReason::BeforeImport, QDateTime::currentDateTime());
    BalanceApply outcome = BalanceApply::Failed;
    BalancePlan plan;
    const bool ran = run_db_action(ui, [&] {
        Database& db = state.base;
        Transaction tx(db);
        // Planned again inside the transaction, so what is written follows the rows, rules and UF
        // map as they are now and not as they were when the review was shown.
        plan = plan_balance_import(db, state.finess_courant, state.annee_courante, balance);
        if (!plan.refusal.isEmpty()) {
            ui.critical(QStringLiteral("Import de la balance refusé : ") + plan.refusal);
            outcome = BalanceApply::Refused;
            return;
        }
        // Both refusals return before anything is written. With `partial`, the unmapped entries
        // are simply absent from the sums.
        if (plan.has_unmapped() && !partial) {
            ui.critical(unmapped_refusal_text());
            outcome = BalanceApply::Refused;
            return;
        }
        write_balance_plan(db, state.finess_courant, state.annee_courante, plan);
        tx.commit();
        // Set only after the commit, so an exception at any earlier step leaves the outcome at
        // Failed.
        outcome = BalanceApply::Applied;
    });
    // Handed over whatever the outcome; if planning itself threw, this is an empty plan.
    if (plan_out)
        *plan_out = plan;
    if (!ran)
        return BalanceApply::Failed;
    // The transaction ended with the lambda, so it is not held open while the user reads the
    // message.
    if (outcome == BalanceApply::Applied)
        ui.information(import_done_text(plan.changed_subsections()));
    return outcome;
}

} // namespace tolka
