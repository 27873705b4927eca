/*
 * Makes a read-only QTableWidget that selects whole rows, then fills it with numbered lines. Each
 * row gets its 1-based number in column 0 and its cells from column 1 on.
 */
#include "ui/numbered_grid.h"

#include <QHeaderView>
#include <QTableWidget>

namespace vd {

QTableWidget* numberedGrid(QWidget* parent, const QString& objectName, const QStringList& headings) {
    // The column count is the number of headings, so the headings must include the number column.
    auto* grid = new QTableWidget(0, int(headings.size()), parent);
    grid->setObjectName(objectName);
    grid->setHorizontalHeaderLabels(headings);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    // The last column stretches to fill the grid's width.
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

void showNumbered(QTableWidget& grid, const std::vector<QStringList>& lines) {
    // clearContents deletes the items but keeps the header labels and column count.
    grid.clearContents();
    grid.setRowCount(int(lines.size()));
    for (int row = 0; row < int(lines.size()); ++row) {
        // Row 0 shows "1", row 1 shows "2", and so on.
        grid.setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        const QStringList& cells = lines[std::size_t(row)];
        for (int column = 0; column < cells.size(); ++column)
            grid.setItem(row, column + 1, new QTableWidgetItem(cells.at(column)));
    }
}

} // namespace vd
