#pragma once

#include "entry/changed_elsewhere.h"
#include "entry/entry_routines.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolka {

class Database;
class UserInterface;

// The charge row of one sub-section, whatever its section.
struct SubsectionKey {
    QString finess;
    qint16 annee = 0;
    int numSSI = -1;
};

// The texts of the group-1 window's fields.
struct Group1Fields {
    QString persmed_b, persmed, med_suppl_mad, med_ded_mad, reconst_hono, recsubs_pmed;
    QString persnonmed_b, persnonmed, nmed_suppl_mad, nmed_ded_mad, recsubs_pnmed;
    QString ces, groupe1;

    // Same values in the ten entered fields.
    bool same_entries(const Group1Fields& other) const;
};

// All thirteen fields in the order OK checks them.
const QList<CheckedField<Group1Fields>>& group1_check_order();
// The ten entered fields (each checked when the user leaves it).
const QList<CheckedField<Group1Fields>>& group1_entered_fields();

std::optional<Group1Fields> load_group1(Database& db, const SubsectionKey& key);

// The two nets and the group-1 total. Returns false, changing nothing, when a field is not a
// number or the total leaves the 32-bit range (the reader tells which).
bool calcul_groupe1(Group1Fields& fields, WholeReader& reader);

// The message of the first gross/net disagreement of more than one unit, or empty.
QString group1_disagreement(const Group1Fields& fields);

void save_group1(Database& db, const SubsectionKey& key, const Group1Fields& fields);

// OK after the field checks passed: the range of the total, the agreements, then the write.
// Returns true when written.
bool confirm_group1(UserInterface& ui, Database& db, const SubsectionKey& key, const Group1Fields& fields);
// The same, writing only when the row still holds `shown` (as load_group1 read it), else after
// the user's Oui (see save_unless_changed).
Saving confirm_group1(UserInterface& ui, Database& db, const SubsectionKey& key, const Group1Fields& fields,
                      const Group1Fields& shown);

} // namespace tolka
