#pragma once

#include <QStringList>
#include <vector>

class QTableWidget;
class QWidget;

namespace vd {

// A read-only grid that selects whole rows, with its column headings; the
// first column is the running number "序号".
QTableWidget* numberedGrid(QWidget* parent, const QString& objectName, const QStringList& headings);

// One grid row per line: the running number 1, 2, 3, ... then the line's cells.
void showNumbered(QTableWidget& grid, const std::vector<QStringList>& lines);

} // namespace vd
