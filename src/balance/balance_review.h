#pragma once

#include "core/table_model.h"

namespace tolka {

struct BalancePlan;

// The review of a balance import as shown tables.
// The amounts: one row per column written of every sub-section the file reaches, then the
// reconciliation amounts the file holds: "N° SSI", "Sous-section", "Colonne", "Avant", "Après";
// the cells of an amount that changes are bold.
ShownBlock review_amounts(const BalancePlan& plan);
// What nothing maps yet: "Nature" ("UF" or "Compte"), "Code", "Libellé", "Montant".
ShownBlock review_unmapped(const BalancePlan& plan);
// The accounts the rules leave out: "Compte", "Libellé", "Montant".
ShownBlock review_left_out(const BalancePlan& plan);

} // namespace tolka
