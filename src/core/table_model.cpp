/*
 * Derives a table's width and emptiness from its rows alone, ignoring headings.
 */
#include "core/table_model.h"

#include <algorithm>

namespace tolka {

int ShownBlock::column_count() const
{
    // Rows of 3 and 5 cells give 5; no rows give 0.
    qsizetype n = 0;
    for (const ShownRow& row : rows)
        n = std::max(n, row.size());
    return static_cast<int>(n);
}

bool ShownTable::empty() const
{
    // Also true with no blocks.
    return std::all_of(blocks.cbegin(), blocks.cend(), [](const ShownBlock& b) { return b.rows.isEmpty(); });
}

} // namespace tolka
