/*
 * Each function checks the table name through dm.quote and discards the quoted text. It then runs
 * the dialect's catalogue query or statements with the plain name as a parameter. One call thus
 * reads or changes a table the same way on either backend.
 */
#include "data/table_catalogue.h"

#include "data/data_module.h"

namespace vd::catalogue {

std::vector<ColumnDeclaration> columnDeclarations(Database& dm, const QString& table) {
    // The quoted result is unused; the call is here only for its check, which rejects a name that
    // is not a plain identifier before the name reaches any SQL.
    dm.quote(table); // checks the name
    std::vector<ColumnDeclaration> out;
    for (const Row& row : dm.select(dm.dialect().columnDeclarationsQuery(), {table}))
        out.push_back({row.text(QStringLiteral("name")), row.text(QStringLiteral("type"))});
    return out;
}

QStringList indexStatements(Database& dm, const QString& table) {
    dm.quote(table);
    QStringList out;
    for (const Row& row : dm.select(dm.dialect().indexStatementsQuery(), {table}))
        out << row.value(0).toString();
    return out;
}

QVariant lastId(Database& dm, const QString& table) {
    dm.quote(table);
    return dm.scalar(dm.dialect().lastIdQuery(), {table});
}

void setLastId(Database& dm, const QString& table, qint64 id) {
    dm.quote(table);
    dm.exec(dm.dialect().setLastIdStatement(),
            Params::named({{QStringLiteral("table"), table}, {QStringLiteral("id"), id}}));
}

void renameTable(Database& dm, const QString& from, const QString& to) {
    dm.quote(from);
    dm.quote(to);
    // The statements run one at a time, in the order the dialect lists them.
    for (const QString& statement : dm.dialect().renameTableStatements(from, to))
        dm.exec(statement);
}

} // namespace vd::catalogue
