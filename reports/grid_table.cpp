#include "grid_table.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace vd {

namespace {

// Characters from the CJK radicals onwards take two columns in a spreadsheet.
int displayWidth(QStringView line) {
    int width = 0;
    for (const QChar ch : line) {
        if (ch.isLowSurrogate())
            continue;
        width += ch.unicode() >= 0x2E80 ? 2 : 1;
    }
    return width;
}

} // namespace

int GridTable::columnCount() const {
    qsizetype count = headings.size();
    for (const QStringList& row : rows)
        count = std::max(count, row.size());
    return int(count);
}

QString GridTable::cell(int row, int column) const {
    const QStringList& cells = rows.at(row);
    return column < cells.size() ? cells.at(column) : QString();
}

GridTable readGrid(const QTableView& view) {
    GridTable table;
    const QAbstractItemModel* model = view.model();
    if (!model)
        return table;
    const QHeaderView* header = view.horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!view.isColumnHidden(logical))
            columns << logical;
    }
    for (const int column : columns)
        table.headings << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (view.isRowHidden(row))
            continue;
        QStringList cells;
        cells.reserve(columns.size());
        for (const int column : columns)
            cells << model->index(row, column).data(Qt::DisplayRole).toString();
        table.rows << cells;
    }
    return table;
}

QList<int> columnWidths(const GridTable& table, int minimum, int maximum) {
    QList<int> widths(table.columnCount(), minimum);
    const auto widen = [&](int column, const QString& text) {
        for (const QStringView line : QStringView(text).split(u'\n'))
            widths[column] = std::max(widths[column], displayWidth(line) + 1);
    };
    for (int column = 0; column < table.headings.size(); ++column)
        widen(column, table.headings.at(column));
    for (const QStringList& row : table.rows)
        for (int column = 0; column < row.size(); ++column)
            widen(column, row.at(column));
    for (int& width : widths)
        width = std::min(width, maximum);
    return widths;
}

} // namespace vd
