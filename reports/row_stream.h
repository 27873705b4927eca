#pragma once

#include <QStringList>
#include <functional>

namespace vd {

struct GridTable;

// A table handed over one row at a time, so that a long list is written out
// without ever being held whole: the headings, then `next` until it reports
// that there are no more rows.
struct RowStream {
    QStringList headings;
    // Puts the next row's texts into `cells` and returns true, or returns false
    // after the last row. It may throw (a failed database read); a writer then
    // stops and leaves no file behind.
    std::function<bool(QStringList& cells)> next;
};

// The rows of a table in memory; the table must outlive the stream.
RowStream rowsOf(const GridTable& table);

} // namespace vd
