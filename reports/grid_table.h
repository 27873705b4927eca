#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTableView;

namespace vd {

// The text of a grid as the operator sees it: the column headings and the rows
// below them, in display order. Exports and printed lists are made from this, so
// their logic needs no widgets. A row may be shorter than the headings; missing
// cells are empty.
struct GridTable {
    QStringList headings;
    QList<QStringList> rows;

    // The number of columns: the headings or the longest row, whichever is wider.
    int columnCount() const;
    // The text at row `row`, column `column`; empty where the row has no such cell.
    QString cell(int row, int column) const;
};

// Reads a grid on screen (a QTableWidget or any table view): the visible columns
// in the order they are shown, the header texts as headings and the display text
// of every visible row.
GridTable readGrid(const QTableView& view);

// A column width in characters that shows the longest line of each column: a
// wide (CJK) character counts two. At least `minimum`, at most `maximum`.
QList<int> columnWidths(const GridTable& table, int minimum = 8, int maximum = 60);

// The same widths gathered row by row, for a writer that sees each row once.
class ColumnWidths {
public:
    void add(const QStringList& cells);
    QList<int> widths(int minimum = 8, int maximum = 60) const;

private:
    QList<int> longest_; // the longest line of each column, plus one
};

} // namespace vd
