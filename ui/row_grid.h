#pragma once

#include "data/row.h"

#include <QStringList>
#include <vector>

class QTableWidget;

namespace vd {

// Fills a list screen's grid: one grid row per record, column 0 the running
// row number from `firstNumber`, then each displayed column's value as text (a
// column the record lacks leaves its cell empty). The grid keeps its columns
// and header; it gets exactly as many rows as there are records.
void showRows(QTableWidget& grid, const std::vector<Row>& rows, const QStringList& columns, int firstNumber);

} // namespace vd
