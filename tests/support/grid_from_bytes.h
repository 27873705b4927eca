#pragma once

#include "reports/grid_table.h"

#include <QByteArray>

namespace vd::test {

// A grid made from arbitrary bytes, shared by the spreadsheet fuzz harness and
// the check that reads its inputs back: the bytes as UTF-8 (invalid sequences
// become U+FFFD), rows separated by U+001E and cells by U+001F, the first row
// the headings. Any other character, line breaks and NUL included, is cell text.
inline GridTable gridFromBytes(const QByteArray& bytes) {
    GridTable table;
    const QStringList rows = QString::fromUtf8(bytes).split(QChar(0x1E));
    table.headings = rows.constFirst().split(QChar(0x1F));
    for (qsizetype r = 1; r < rows.size(); ++r)
        table.rows.append(rows[r].split(QChar(0x1F)));
    return table;
}

} // namespace vd::test
