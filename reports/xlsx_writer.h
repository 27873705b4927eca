#pragma once

#include <QString>

namespace vd {

struct GridTable;
struct RowStream;

// Writes the grid as an Office Open XML workbook (.xlsx) of one sheet with text
// cells, headings in the first row, line breaks kept and shown. An empty text on
// success, otherwise the reason.
QString writeXlsx(const QString& path, const GridTable& table);

// The same from rows handed over one at a time. Each row goes to the file as
// it arrives (the writer's constant-memory mode, strings inline in the sheet),
// so a list of any length takes the memory of one row.
QString writeXlsx(const QString& path, RowStream& rows);

} // namespace vd
