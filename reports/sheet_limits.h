#pragma once

#include <QString>
#include <QStringList>
#include <utility>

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

// Whether a grid fits one sheet, checked row by row as a writer receives it:
// the headings and then every row go through add(). A grid that does not fit
// is refused as a whole: an export never drops rows, columns or text.
class SheetFit {
public:
    explicit SheetFit(SheetLimits limits) : limits_(std::move(limits)) {}

    void add(const QStringList& cells);
    bool fits() const { return rows_ <= limits_.rows && columns_ <= limits_.columns && !tooLong_; }
    // Why the rows added so far do not fit, or an empty text when they do.
    QString error() const;

private:
    SheetLimits limits_;
    qsizetype rows_ = 0;
    qsizetype columns_ = 0;
    bool tooLong_ = false;
};

// Why `table` does not fit one sheet of the given format, or an empty text when
// it does.
QString sheetLimitError(const GridTable& table, const SheetLimits& limits);

} // namespace vd
