#include "core/table_stream.h"

namespace tolka {

StreamedTable streamed(const ShownTable& table)
{
    StreamedTable out{table.sheet_name, table.title, table.subtitle, {}, table.page};
    for (const ShownBlock& block : table.blocks) {
        auto rows = std::make_shared<const QList<ShownRow>>(block.rows);
        out.blocks << StreamedBlock{block.heading, block.header_rows, block.label_columns,
                                    [rows](const std::function<void(const ShownRow&)>& take) {
            for (const ShownRow& row : *rows)
                take(row);
                                    },
                                    block.csv_heading};
    }
    return out;
}

} // namespace tolka
