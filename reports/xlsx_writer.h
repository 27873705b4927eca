#pragma once

#include <QString>

namespace vd {

struct GridTable;

// Writes the grid as an Office Open XML workbook (.xlsx) of one sheet with text
// cells, headings in the first row, line breaks kept and shown. An empty text on
// success, otherwise the reason.
QString writeXlsx(const QString& path, const GridTable& table);

} // namespace vd
