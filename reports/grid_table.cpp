/*
 * Turns on-screen grids into GridTable text and measures spreadsheet column widths from it.
 * readGrid copies a table view's visible columns in their on-screen order and its visible rows as
 * display strings. ColumnWidths keeps each column's longest line in character units, and
 * columnWidths feeds it the headings and then every row.
 */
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
        // A character outside the basic plane counts only once, through its high surrogate.
        // Because that surrogate is at or above 0x2E80, the character counts two.
        if (ch.isLowSurrogate())
            continue;
        width += ch.unicode() >= 0x2E80 ? 2 : 1;
    }
    return width;
}

} // namespace

int GridTable::columnCount() const {
    // A row can be longer than the headings, so the widest row may set the count.
    qsizetype count = headings.size();
    for (const QStringList& row : rows)
        count = std::max(count, row.size());
    return int(count);
}

QString GridTable::cell(int row, int column) const {
    const QStringList& cells = rows.at(row);
    // `row` must be a valid index; a column past the row's end reads as empty.
    return column < cells.size() ? cells.at(column) : QString();
}

GridTable readGrid(const QTableView& view) {
    GridTable table;
    const QAbstractItemModel* model = view.model();
    if (!model)
        return table;
    const QHeaderView* header = view.horizontalHeader();
    QList<int> columns;
    // Walking visual indexes follows columns the operator moved; hidden columns are dropped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!view.isColumnHidden(logical))
            columns << logical;
    }
    for (const int column : columns)
        table.headings << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    for (int row = 0; row < model->rowCount(); ++row) {
        // Hidden rows are skipped, so row indexes in the table need not match the model's.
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
    ColumnWidths widths;
    widths.add(table.headings);
    for (const QStringList& row : table.rows)
        widths.add(row);
    return widths.widths(minimum, maximum);
}

void ColumnWidths::add(const QStringList& cells) {
    if (longest_.size() < cells.size())
        longest_.resize(cells.size(), 0);
    for (qsizetype column = 0; column < cells.size(); ++column)
        for (const QStringView line : QStringView(cells.at(column)).split(u'\n'))
            longest_[column] = std::max(longest_[column], displayWidth(line) + 1);
}

QList<int> ColumnWidths::widths(int minimum, int maximum) const {
    QList<int> result;
    result.reserve(longest_.size());
    for (const int width : longest_)
        result << std::min(std::max(width, minimum), maximum);
    return result;
}

} // namespace vd
