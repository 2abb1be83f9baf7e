#pragma once

#include "core/stored_amounts.h"

namespace tolka {

// The stored numbers the cost tables read: the amounts and work units of the charge rows, the
// reconciliation amounts and the distributed work units of the year.
QList<AmountSource> cost_table_amounts();

} // namespace tolka
