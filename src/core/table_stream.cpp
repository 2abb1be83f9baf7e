#include "core/table_stream.h"

namespace tolka {

StreamedTable streamed(const ShownTable& table)
{
    StreamedTable out{table.sheet_name, table.title, table.subtitle, {}, table.page};
    for (const ShownBlock& block : table.blocks) {
        // The list is shared, not copied, by the source and its copies.
        out.blocks << StreamedBlock{block.heading, block.header_rows, block.label_columns,
                                    [rows = block.rows](const std::function<void(const ShownRow&)>& take) {
            for (const ShownRow& row : rows)
                take(row);
                                    },
                                    block.csv_heading};
    }
    return out;
}

} // namespace tolka
