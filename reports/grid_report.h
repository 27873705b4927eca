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
    // What some screens print around the table on every page instead of the
    // title and the usual footer.
    struct PageFrame {
        QStringList header;      // centred lines at the top of every page; the title then only captions
        qreal headerPoints = 12; // their font size
        QString footer;          // right-aligned at the foot; "&[Page]" becomes the page number
        qreal footerPoints = 10;

        QString footerOf(int page) const {
            return QString(footer).replace(QStringLiteral("&[Page]"), QString::number(page));
        }
    };

    GridReport(QString title, GridTable table);
    GridReport(QString title, GridTable table, PageFrame frame);

    const GridTable& table() const { return table_; }
    const PageFrame& frame() const { return frame_; }

    QString title() const override { return title_; }
    int render(QPagedPaintDevice& device) const override;

    // The first data row of each page when printed on `device`.
    QList<int> pageStarts(const QPagedPaintDevice& device) const;

private:
    // The title printed above the table: none when the page header stands in for it.
    QString printedTitle() const;

    QString title_;
    GridTable table_;
    PageFrame frame_;
};

} // namespace vd
