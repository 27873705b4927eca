/*
 * Writes records into a QTableWidget, one read-only row each. Column 0 holds the running number;
 * the other cells hold each record's display text for the column key that PagedList derives from
 * the column name.
 */
#include "ui/row_grid.h"

#include "data/paged_list.h"

#include <QTableWidget>

namespace vd {

namespace {

QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // The flags leave out ItemIsEditable, so cells can be selected but never edited in place.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

void showRows(QTableWidget& grid, const std::vector<Row>& rows, const QStringList& columns, int firstNumber) {
    grid.clearContents();
    grid.setRowCount(int(rows.size()));
    // Columns are only ever added, never removed. Three data columns need four grid columns,
    // counting the number column.
    if (grid.columnCount() < columns.size() + 1)
        grid.setColumnCount(int(columns.size()) + 1);
    for (int r = 0; r < int(rows.size()); ++r) {
        // When firstNumber is 26, the rows are numbered 26, 27, and so on.
        grid.setItem(r, 0, cell(QString::number(firstNumber + r)));
        for (int c = 0; c < columns.size(); ++c)
            grid.setItem(r, c + 1, cell(rows[r].display(PagedList::columnKey(columns.at(c)))));
    }
}

} // namespace vd
