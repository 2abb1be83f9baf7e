#pragma once

#include "entry/entry_routines.h"
#include "entry/group1.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tolka {

class Database;
class UserInterface;

// The staff rows of a sub-section that are missing: its effmed row and its effnonmed rows of
// categories 2, 3 and 4, all counts 0. Existing rows are left alone.
void ensure_staff_rows(Database& db, const SubsectionKey& key);

// Labels of the categories offered (numcatpers2 = 2); the k-th stands for category k + 2.
QStringList staff_categories(Database& db);
inline int category_of_entry(int k) { return k + 2; }

// The texts of the staff counts window: the medical row, then the non-medical row of one
// category.
struct StaffFields {
    QString ph, hospitalo_u, internes, assist, nbvac;
    QString adm, sgn, reed, medt, ouvr, ces;

    bool same_entries(const StaffFields& other) const;
};

// All eleven fields in the order OK checks them.
const QList<CheckedField<StaffFields>>& staff_check_order();

// Fill the medical or the non-medical texts; false (those texts emptied) when the row is missing.
bool load_medical(Database& db, const SubsectionKey& key, StaffFields& fields);
bool load_nonmedical(Database& db, const SubsectionKey& key, int numcatpers, StaffFields& fields);

// Writes the medical row and the category's non-medical row in one transaction.
void save_staff(Database& db, const SubsectionKey& key, int numcatpers, const StaffFields& fields);

} // namespace tolka
