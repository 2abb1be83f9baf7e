#pragma once

#include "entry/changed_elsewhere.h"
#include "entry/entry_routines.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolka {

class Database;
class UserInterface;

// A section as the charges window shows it: one tab per SI row that has a label.
struct SectionTab {
    int numSI = 0;
    QString libelle;
    QString liblong;
};

QList<SectionTab> load_sections(Database& db);
// "libelle - liblong" of the section, empty when there is no such row.
QString section_title(Database& db, int numSI);
// One entry per sub-section of the section that has a label: "label - type label", or the
// label alone when its type has none; in the order the database returns them.
QList<SubsectionEntry> load_subsection_entries(Database& db, const QString& finess, qint16 annee, int numSI);

// Charges of a section-2 sub-section whose entry shows "SMUR" are entered in section 6.
bool smur_blocked(int numSI, const QString& entry_text);
QString smur_message();

// The ten natures of work unit offered, and the one selected for a stored UO.
const QStringList& natures_uo();
QString nature_for(const QString& stored_uo);

// The charge row the window edits.
struct ChargeKey {
    QString finess;
    qint16 annee = 0;
    int numSI = 0;
    int numSSI = -1;
};

// The texts of the charges window's fields.
struct ChargeFields {
    // entered
    QString groupe1, groupe2, groupe3, groupe4, credexc, repr111, recsubs_aut, recsubs_smur, nbuo;
    QString uo;
    // computed
    QString recsubs, sstotal, total, coutnet;

    // Same entered values (the computed fields do not count).
    bool same_entries(const ChargeFields& other) const;
};

// Entered fields in the order OK checks them.
const QList<CheckedField<ChargeFields>>& charge_check_order();

std::optional<ChargeFields> load_charge(Database& db, const ChargeKey& key);

// Sign rule on the deductions, then the receipts, the sub-total, the net total and the cost
// of one work unit, all on whole numbers. Returns false, changing no computed field, when a
// field is not a number or a value or a sum leaves the 32-bit range (the reader tells which).
bool calcul_totaux(ChargeFields& fields, WholeReader& reader);

// Writes the eleven columns of the row.
void save_charge(Database& db, const ChargeKey& key, const ChargeFields& fields);

// OK after the checks passed: computes, then writes unless a value was too large. Reports
// problems to the user; returns true when the row was written.
bool confirm_charge(UserInterface& ui, Database& db, const ChargeKey& key, ChargeFields& fields);
// The same, writing only when the row still holds `shown` (as load_charge read it when the
// window showed it), else after the user's Oui (see save_unless_changed).
Saving confirm_charge(UserInterface& ui, Database& db, const ChargeKey& key, ChargeFields& fields,
                      const ChargeFields& shown);

} // namespace tolka
