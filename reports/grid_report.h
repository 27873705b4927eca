#pragma once

#include "reports/grid_table.h"
#include "reports/report.h"

namespace vd {

// A grid printed as a table: the title at the top of the first page, then the
// grid's heading row (again at the top of every further page) and its rows in
// the grid's column order, line breaks kept; "第 N 页/共 M 页" at the foot of
// every page. Columns take the width of their longest line while the page is
// wide enough; otherwise the widest share the room left and their text wraps.
// Deciding whether a grid is fit to print (too many columns, no rows) is the
// calling screen's rule.
class GridReport final : public Report {
public:
    GridReport(QString title, GridTable table);

    QString title() const override { return title_; }
    int render(QPagedPaintDevice& device) const override;

    // The first data row of each page when printed on `device`.
    QList<int> pageStarts(const QPagedPaintDevice& device) const;

private:
    QString title_;
    GridTable table_;
};

} // namespace vd
