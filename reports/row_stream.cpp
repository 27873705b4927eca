/*
 * Wraps an in-memory table as a RowStream whose lambda keeps its own index and copies one row per
 * call.
 */
#include "row_stream.h"

#include "reports/grid_table.h"

namespace vd {

RowStream rowsOf(const GridTable& table) {
    return {table.headings, [&table, row = qsizetype(0)](QStringList& cells) mutable {
                if (row >= table.rows.size())
                    return false;
                cells = table.rows.at(row++);
                return true;
            }};
}

} // namespace vd
