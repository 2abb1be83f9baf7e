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

// A non-medical staff category offered by the window (numcatpers2 = 2).
struct StaffCategory {
    int numcatpers = 0;
    QString libelle;
};

// The categories offered, by category number.
QList<StaffCategory> staff_categories(Database& db);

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
