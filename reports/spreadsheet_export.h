#pragma once

#include <QString>

namespace vd {

class Prompter;
struct GridTable;
struct RowStream;

// The name the workbook is saved under: a chosen name without ".x" anywhere in
// it gets ".xls" appended (sales -> sales.xls, sales.txt -> sales.txt.xls),
// while sales.xlsx or sales.xml stay as chosen.
QString excelFileName(const QString& chosen);

// Writes the grid as a workbook whose format follows the name: Office Open XML
// for a name ending in ".xlsx", Excel 97-2003 for any other. An empty text on
// success, otherwise the failure's message.
[[nodiscard]] QString writeWorkbook(const QString& path, const GridTable& table);
[[nodiscard]] QString writeWorkbook(const QString& path, RowStream& rows);

// The export of every list screen: asks for the file name, writes the rows,
// headings first, and reports the full file name. A cancelled dialog ends it
// silently; a failure is shown with its own message and leaves no file. True
// when the file was written. An exception from the rows (a failed database
// read) leaves no file either and goes on to the caller.
bool exportRows(RowStream& rows, Prompter& prompter);
bool exportGrid(const GridTable& table, Prompter& prompter);

} // namespace vd
