/*
 * Checks whether a grid fits one spreadsheet sheet. SheetFit counts rows, keeps the widest row and
 * notes any over-long cell as rows arrive. error turns the first broken limit into a message
 * through tooMany. sheetLimitError runs the same check over a table in memory.
 */
#include "sheet_limits.h"

#include "reports/grid_table.h"

#include <algorithm>

namespace vd {

namespace {

// "要导出的数据共有 70000 行（含标题行），超出了 .xls 文件最多 65536 行的限制" and the hint.
QString tooMany(qsizetype count, const QString& unit, const QString& note, int limit,
                const SheetLimits& limits) {
    // %2 appears twice, so the unit fills both places; with 70000 rows against 65536, the count
    // lands in %1 and the limit in %5.
    return QStringLiteral("要导出的数据共有 %1 %2%3，超出了 %4 文件最多 %5 %2的限制%6")
        .arg(QString::number(count), unit, note, limits.format, QString::number(limit), limits.hint);
}

} // namespace

void SheetFit::add(const QStringList& cells) {
    ++rows_;
    columns_ = std::max(columns_, cells.size());
    // After one long cell is seen, later rows are not scanned for length, though rows and columns
    // are still counted.
    if (!tooLong_)
        tooLong_ = std::any_of(cells.cbegin(), cells.cend(),
                               [](const QString& text) { return text.size() > kMaxCellLength; });
}

QString SheetFit::error() const {
    // Rows are checked before columns and columns before cell length, so only the first broken
    // limit is named.
    if (rows_ > limits_.rows)
        return tooMany(rows_, QStringLiteral("行"), QStringLiteral("（含标题行）"), limits_.rows, limits_);
    if (columns_ > limits_.columns)
        return tooMany(columns_, QStringLiteral("列"), {}, limits_.columns, limits_);
    if (tooLong_)
        return QStringLiteral("有单元格的内容超过 %1 个字符，EXCEL 文件的单元格无法容纳").arg(kMaxCellLength);
    return {};
}

QString sheetLimitError(const GridTable& table, const SheetLimits& limits) {
    SheetFit fit(limits);
    // The headings go in first and count as a row, as the message's "含标题行" says.
    fit.add(table.headings);
    for (const QStringList& row : table.rows)
        fit.add(row);
    return fit.error();
}

} // namespace vd
