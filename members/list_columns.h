#pragma once

#include "data/settings.h"

#include <QString>
#include <vector>

namespace vd {

class Database;

// A column the field dictionary `ddfiled` describes: its name, caption and type.
struct DescribedColumn {
    QString name;    // as the table reports it
    QString caption; // `fiel_cname`, trimmed
    QString type;    // `fiel_type`: "C", "N", "D" or "M"
};

// The columns of `table` after the record number, in table order, that the
// dictionary describes (names compared ignoring letter case, the first row
// counts). Columns without a dictionary row are left out.
std::vector<DescribedColumn> describedColumns(Database& dm, const QString& table);

// The grid columns of a list screen: the stored list of `list`, kept to the
// names `table` really has. A stored name the table lacks (a hand-edited
// mysys.ini, an extension column removed since) is left out, so it never
// reaches a query and the grid shows only columns that can be filled. The
// caption is empty for a column the dictionary does not describe.
std::vector<DescribedColumn> readListColumns(Database& dm, settings::DisplayedColumns::List list,
                                             const QString& table);

// The names of the columns, for a page query.
QStringList columnNames(const std::vector<DescribedColumn>& columns);

} // namespace vd
