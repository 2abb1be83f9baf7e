#pragma once

#include "balance/balance_file.h"
#include "entry/charges.h"
#include "entry/group1.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tolka {

class Database;
class UserInterface;
struct WorkingState;

// One amount the import writes, before and after. A reconciliation amount has numSSI 0.
struct AmountChange {
    int numSSI = 0;
    QString libelle; // the sub-section's label, or "Données complémentaires"
    QString column;
    double before = 0;
    double after = 0;
};

// A total of the file: a UF or an account not mapped, or an account left out.
struct BalanceTotal {
    QString code;
    QString label; // an account's label in the file
    qint64 cents = 0;
};

// A sub-section the file reaches: its charge row as stored and as the import completes it.
struct SubsectionImport {
    int numSSI = -1;
    int numSI = 0;
    QString libelle;
    ChargeFields charge_before, charge_after;
    Group1Fields group1_before, group1_after;
};

// The reconciliation amount set from the accounts beginning with `prefix`.
struct ReconciliationImport {
    QString column;
    QString prefix;
    bool present = false; // the file holds such an account
    qint64 cents = 0;
};

// What the import of a balance would write.
struct BalancePlan {
    QList<SubsectionImport> subsections;
    QList<ReconciliationImport> reconciliation;
    bool has_reconciliation_row = false;
    double reconciliation_before[3] = {0, 0, 0};
    QList<AmountChange> changes; // every amount that changes, sub-section by sub-section
    QList<BalanceTotal> unmapped_ufs, unmapped_accounts, left_out;
    QStringList remarks;
    qint64 total = 0, imported = 0, left_out_total = 0, unmapped_total = 0;
    // The reason the import cannot be made (an amount beyond what the windows hold), or empty.
    QString refusal;

    bool has_unmapped() const { return !unmapped_ufs.isEmpty() || !unmapped_accounts.isEmpty(); }
    int changed_subsections() const;
    // "Total du fichier : T = importé : I + hors retraitement : H + non affecté : N".
    QString totals_line() const;
    // "UF non affectée : X : montant" and "compte non affecté : X : montant" lines.
    QStringList unmapped_lines() const;
};

// The columns of a charge row that the import writes, in the order the review shows them.
const QStringList& written_columns();

// Each written column of a sub-section, before and after.
struct WrittenAmount {
    QString column;
    double before = 0;
    double after = 0;
};
QList<WrittenAmount> written_amounts(const SubsectionImport& s);

// Plans the import of the balance into the year: reads the rules, the UF map and the rows of
// the sub-sections it reaches, and completes each as the charges and group-1 windows would.
// Writes nothing. Throws DbError.
BalancePlan plan_balance_import(Database& db, const QString& finess, qint16 annee, const BalanceData& balance);

// Writes a plan without refusal (inside the caller's transaction). Throws DbError.
void write_balance_plan(Database& db, const QString& finess, qint16 annee, const BalancePlan& plan);

// "Importer": after the backup made before an import, in one transaction, plans again, refuses
// what is not mapped unless `partial`, and writes. Reports to the user what stopped it; on
// success tells how many sub-sections changed. `plan` receives what was planned.
enum class BalanceApply { Applied, Refused, Failed };
BalanceApply apply_balance_import(WorkingState& state, UserInterface& ui, const BalanceData& balance, bool partial,
                                  BalancePlan* plan = nullptr);

// The message shown after an import.
QString import_done_text(int changed_subsections);
// The message of an import refused because something is not mapped.
QString unmapped_refusal_text();

} // namespace tolka
