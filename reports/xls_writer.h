#pragma once

#include <QByteArray>
#include <QString>

namespace vd {

struct GridTable;
struct RowStream;

// Excel 97-2003 workbooks (BIFF8 in a compound file) of one sheet, "Sheet1",
// holding the grid as text cells: the headings in the first row, every string
// stored as UTF-16 in the shared string table, line breaks kept (and shown, as
// such cells wrap). A sheet holds at most 65536 rows and 256 columns.

// The file's bytes. The table must fit one sheet.
QByteArray xlsWorkbook(const GridTable& table);

// Writes the workbook to `path`; an empty text on success, otherwise the reason
// (a grid too large for the format is refused with a hint to use .xlsx).
QString writeXls(const QString& path, const GridTable& table);
// The same from rows handed over one at a time. The format keeps every string
// in one table ahead of the cells, so the rows are gathered first; a sheet's
// worth at most, as rows beyond that are only counted for the refusal.
QString writeXls(const QString& path, RowStream& rows);

} // namespace vd
