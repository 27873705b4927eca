/*
 * Joins a table's real columns with the field dictionary `ddfiled`, which gives each column its
 * caption and type. Each public builder reads the whole dictionary once per call. It looks names
 * up with a linear, case-insensitive scan over rows in id order, so the first matching row wins.
 * describedColumns follows the table's own column order and drops columns the dictionary lacks.
 * readListColumns follows a stored list and drops names that are not identifiers or not in the
 * table.
 */
#include "members/list_columns.h"

#include "data/data_module.h"
#include "util/values.h"

#include <optional>

namespace vd {

namespace {

struct Dictionary {
    std::vector<DescribedColumn> rows;

    std::optional<DescribedColumn> find(const QString& name) const {
        for (const DescribedColumn& row : rows)
            if (row.name.compare(name, Qt::CaseInsensitive) == 0)
                return row;
        return std::nullopt;
    }
};

Dictionary readDictionary(Database& dm) {
    Dictionary dictionary;
    for (const Row& row :
         dm.select(QStringLiteral("SELECT fiel_name, fiel_cname, fiel_type FROM ddfiled ORDER BY id")))
        dictionary.rows.push_back({trimmed(row.text(QStringLiteral("fiel_name"))),
                                   trimmed(row.text(QStringLiteral("fiel_cname"))),
                                   trimmed(row.text(QStringLiteral("fiel_type")))});
    return dictionary;
}

} // namespace

std::vector<DescribedColumn> describedColumns(Database& dm, const QString& table) {
    const Dictionary dictionary = readDictionary(dm);
    const QStringList names = dm.columns(table);
    std::vector<DescribedColumn> described;
    // Starts at 1 to pass over the record number, the first column; a table with one column or
    // none gives an empty result.
    for (qsizetype i = 1; i < names.size(); ++i) {
        const QString name = trimmed(names.at(i));
        if (const auto row = dictionary.find(name))
            described.push_back({name, row->caption, row->type});
    }
    return described;
}

std::vector<DescribedColumn> readListColumns(Database& dm, settings::DisplayedColumns::List list,
                                             const QString& table) {
    const Dictionary dictionary = readDictionary(dm);
    const QStringList existing = dm.columns(table);
    std::vector<DescribedColumn> columns;
    for (const QString& name : settings::DisplayedColumns::columns(list)) {
        // The identifier test runs before the table lookup, so a stored name that is not a plain
        // identifier is dropped whatever the table holds.
        if (!Database::isIdentifier(name) || !existing.contains(name, Qt::CaseInsensitive))
            continue;
        const auto row = dictionary.find(name);
        // Unlike describedColumns, a listed column without a dictionary row stays, with an empty
        // caption and type.
        columns.push_back({name, row ? row->caption : QString(), row ? row->type : QString()});
    }
    return columns;
}

QStringList columnNames(const std::vector<DescribedColumn>& columns) {
    QStringList names;
    for (const DescribedColumn& column : columns)
        names << column.name;
    return names;
}

} // namespace vd
