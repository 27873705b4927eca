#pragma once

#include <QString>

namespace vd {

struct GridTable;

// The longest text a spreadsheet cell may hold, in UTF-16 code units.
inline constexpr int kMaxCellLength = 32767;

// The size of one sheet of a workbook format: its rows (headings included) and
// columns, and a hint shown when a grid does not fit.
struct SheetLimits {
    int rows;
    int columns;
    QString format; // ".xls"
    QString hint;   // appended to the refusal, may be empty
};

// Why `table` does not fit one sheet of the given format, or an empty text when
// it does. A grid that does not fit is refused as a whole: an export never drops
// rows, columns or text.
QString sheetLimitError(const GridTable& table, const SheetLimits& limits);

} // namespace vd
