#include "sheet_limits.h"

#include "reports/grid_table.h"

#include <algorithm>

namespace vd {

namespace {

// "要导出的数据共有 70000 行（含标题行），超出了 .xls 文件最多 65536 行的限制" and the hint.
QString tooMany(qsizetype count, const QString& unit, const QString& note, int limit,
                const SheetLimits& limits) {
    return QStringLiteral("要导出的数据共有 %1 %2%3，超出了 %4 文件最多 %5 %2的限制%6")
        .arg(QString::number(count), unit, note, limits.format, QString::number(limit), limits.hint);
}

} // namespace

QString sheetLimitError(const GridTable& table, const SheetLimits& limits) {
    if (const qsizetype rows = table.rows.size() + 1; rows > limits.rows)
        return tooMany(rows, QStringLiteral("行"), QStringLiteral("（含标题行）"), limits.rows, limits);
    if (const int columns = table.columnCount(); columns > limits.columns)
        return tooMany(columns, QStringLiteral("列"), {}, limits.columns, limits);
    const auto tooLong = [](const QString& text) { return text.size() > kMaxCellLength; };
    bool found = std::any_of(table.headings.cbegin(), table.headings.cend(), tooLong);
    for (qsizetype r = 0; !found && r < table.rows.size(); ++r)
        found = std::any_of(table.rows.at(r).cbegin(), table.rows.at(r).cend(), tooLong);
    if (found)
        return QStringLiteral("有单元格的内容超过 %1 个字符，EXCEL 文件的单元格无法容纳").arg(kMaxCellLength);
    return {};
}

} // namespace vd
