#include "schema_shape.h"

#include "data/data_module.h"

#include <QRegularExpression>
#include <QSet>

namespace vd::test {
namespace {

// SQLite keeps an index's CREATE statement as it was written: quotes, spacing,
// case and IF NOT EXISTS say nothing about the index.
QString normalisedSql(QString sql) {
    // The steps run in this order. Example: `CREATE INDEX "ix" ON t ( a,  b )` is lower-cased,
    // loses its quotes, has its runs of spaces collapsed to single spaces, and then loses the
    // spaces around the brackets and commas, giving `create index ix on t(a,b)`. Lower-casing also
    // changes identifiers and literals.
    sql = sql.toLower();
    sql.remove(QLatin1Char('"'));
    // Removing the phrase leaves its surrounding spaces behind. The collapse on the next line
    // merges them, which is why it comes before the bracket step, since that step removes only a
    // single space.
    sql.remove(QStringLiteral("if not exists"));
    sql.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    sql.remove(QRegularExpression(QStringLiteral(" (?=[(),])|(?<=[(,]) ")));
    return sql.trimmed();
}

void sqliteShape(Database& dm, Db db, const QString& part, QStringList& out) {
    // Names starting with sqlite_ belong to SQLite itself. ESCAPE makes the underscore literal,
    // because in LIKE an underscore matches any character. The automatic indexes skipped here are
    // listed separately at the end.
    const auto objects =
        dm.select(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                 "WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"),
                  {}, db);
    for (const Row& object : objects) {
        const QString name = object.text(QStringLiteral("name"));
        const QString sql = object.text(QStringLiteral("sql"));
        // Index and trigger lines carry their table and the normalised SQL, so two indexes with
        // the same name but different columns differ.
        if (object.text(QStringLiteral("type")) == QLatin1String("index")) {
            out << QStringLiteral("%1 index %2 on %3: %4")
                       .arg(part, name, object.text(QStringLiteral("tbl_name")), normalisedSql(sql));
            continue;
        }
        if (object.text(QStringLiteral("type")) == QLatin1String("trigger")) {
            out << QStringLiteral("%1 trigger %2 on %3: %4")
                       .arg(part, name, object.text(QStringLiteral("tbl_name")), normalisedSql(sql));
            continue;
        }
        // Views and any other object types are left out of the shape.
        if (object.text(QStringLiteral("type")) != QLatin1String("table"))
            continue;
        // AUTOINCREMENT shows only in the CREATE TABLE text, so it is found by a case-insensitive
        // substring search.
        out << QStringLiteral("%1 table %2%3")
                   .arg(part, name,
                        sql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive)
                            ? QStringLiteral(" autoincrement")
                            : QString());
        const auto columns = dm.select(
            QStringLiteral(
                "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_xinfo(?) ORDER BY cid"),
            {name}, db);
        // Positions count from 1 in cid order, so moving a column changes its line even when
        // nothing else about it changes.
        int position = 0;
        for (const Row& column : columns)
            out << QStringLiteral("%1 column %2 #%3 %4 %5 notnull=%6 default=%7 pk=%8")
                       .arg(part, name)
                       .arg(++position)
                       .arg(column.text(QStringLiteral("name")),
                            column.text(QStringLiteral("type")).toUpper(),
                            column.text(QStringLiteral("notnull")), column.text(QStringLiteral("dflt_value")),
                            column.text(QStringLiteral("pk")));
    }
    // Automatic indexes (a PRIMARY KEY or UNIQUE that is not the rowid) have no SQL.
    for (const Row& index :
         dm.select(QStringLiteral("SELECT name, tbl_name FROM sqlite_master "
                                  "WHERE type = 'index' AND name LIKE 'sqlite\\_%' ESCAPE '\\'"),
                   {}, db))
        out << QStringLiteral("%1 automatic index on %2").arg(part, index.text(QStringLiteral("tbl_name")));
}

// Only ordinary tables (relkind 'r') in current_schema() are read. No line carries the schema
// name, so databases in two schemas compare equal.
void postgresShape(Database& dm, QStringList& out) {
    for (const Row& table :
         dm.select(QStringLiteral("SELECT c.relname FROM pg_class c "
                                  "JOIN pg_namespace n ON n.oid = c.relnamespace "
                                  "WHERE n.nspname = current_schema() AND c.relkind = 'r'")))
        out << QStringLiteral("table %1").arg(table.text(QStringLiteral("relname")));

    // attnum > 0 leaves out the system columns, and attisdropped leaves out dropped columns that
    // stay in the catalogue. format_type keeps type modifiers, and pg_get_expr renders the default
    // as text.
    const auto columns = dm.select(QStringLiteral(
        "SELECT c.relname AS tab, a.attname AS col, format_type(a.atttypid, a.atttypmod) AS type, "
        "a.attnotnull AS notnull, a.attidentity AS identity, pg_get_expr(d.adbin, d.adrelid) AS dflt, "
        "coalesce(k.collname, '') AS coll "
        "FROM pg_attribute a "
        "JOIN pg_class c ON c.oid = a.attrelid "
        "JOIN pg_namespace n ON n.oid = c.relnamespace "
        "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
        "LEFT JOIN pg_collation k ON k.oid = a.attcollation "
        "WHERE n.nspname = current_schema() AND c.relkind = 'r' AND a.attnum > 0 AND NOT a.attisdropped "
        "ORDER BY c.relname, a.attnum"));
    QString table;
    int position = 0;
    // Rows arrive ordered by table and attnum, and the count restarts at each new table. Counting
    // is used instead of attnum because attnum keeps gaps after a column is dropped.
    for (const Row& column : columns) {
        if (column.text(QStringLiteral("tab")) != table) {
            table = column.text(QStringLiteral("tab"));
            position = 0;
        }
        out << QStringLiteral("column %1 #%2 %3 %4 collate=%5 notnull=%6 identity=%7 default=%8")
                   .arg(table)
                   .arg(++position)
                   .arg(column.text(QStringLiteral("col")), column.text(QStringLiteral("type")),
                        column.text(QStringLiteral("coll")), column.text(QStringLiteral("notnull")),
                        column.text(QStringLiteral("identity")), column.text(QStringLiteral("dflt")));
    }

    // pg_indexes gives each index's definition as PostgreSQL reads it back,
    // with the test's schema as prefix of the table.
    const auto indexes = dm.select(
        QStringLiteral("SELECT indexname, replace(indexdef, quote_ident(current_schema()) || '.', '') AS def "
                       "FROM pg_indexes WHERE schemaname = current_schema()"));
    // Each definition has the schema prefix stripped by the query, so it matches the same index in
    // another schema.
    for (const Row& index : indexes)
        out << QStringLiteral("index %1: %2")
                   .arg(index.text(QStringLiteral("indexname")), index.text(QStringLiteral("def")));

    // Triggers and the functions they run, with their whole text.
    const auto triggers = dm.select(QStringLiteral(
        "SELECT t.tgname, replace(pg_get_triggerdef(t.oid), quote_ident(current_schema()) || '.', '') AS def "
        "FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
        "JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = current_schema() AND NOT t.tgisinternal"));
    for (const Row& trigger : triggers)
        out << QStringLiteral("trigger %1: %2")
                   .arg(trigger.text(QStringLiteral("tgname")), trigger.text(QStringLiteral("def")));
    // Every function in the schema is listed, not only trigger functions. Their bodies pass
    // through normalisedSql, so case and spacing differences vanish.
    const auto functions = dm.select(
        QStringLiteral("SELECT p.proname, p.prosrc FROM pg_proc p "
                       "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = current_schema()"));
    for (const Row& function : functions)
        out << QStringLiteral("function %1: %2")
                   .arg(function.text(QStringLiteral("proname")),
                        normalisedSql(function.text(QStringLiteral("prosrc"))));
}

} // namespace

// Sorting makes the result independent of the order the catalogue returns rows in, so equal
// schemas give equal lists.
QStringList schemaShape(Database& dm) {
    QStringList out;
    if (dm.dialect().isSqlite()) {
        sqliteShape(dm, Db::Main, QStringLiteral("main"), out);
        sqliteShape(dm, Db::Pic, QStringLiteral("pic"), out);
    } else {
        postgresShape(dm, out);
    }
    out.sort();
    return out;
}

::testing::AssertionResult sameShape(const QStringList& actual, const QStringList& expected) {
    // The sets answer membership only, so a line repeated in one list looks present either way.
    // The size check below catches a difference in count, for example [a, a, b] against [a, b].
    const QSet<QString> have(actual.cbegin(), actual.cend());
    const QSet<QString> want(expected.cbegin(), expected.cend());
    QStringList missing, extra;
    for (const QString& line : expected)
        if (!have.contains(line))
            missing << line;
    for (const QString& line : actual)
        if (!want.contains(line))
            extra << line;
    if (missing.isEmpty() && extra.isEmpty() && actual.size() == expected.size())
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    for (const QString& line : missing)
        failure << "\n  missing: " << line.toStdString();
    for (const QString& line : extra)
        failure << "\n  extra:   " << line.toStdString();
    // This note explains a failure that has no missing or extra lines to list.
    if (missing.isEmpty() && extra.isEmpty())
        failure << "\n  the same lines, a different number of times";
    return failure;
}

} // namespace vd::test
