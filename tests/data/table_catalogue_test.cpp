/*
 * Checks, on each backend the fixture runs, that the catalogue reports enough about a table to
 * rebuild it: column names and types, index statements and the last id handed out. The main test
 * copies the table into a work table, drops the original, renames the copy back, replays the
 * indexes and restores the id. It then expects the same schema shape, the same rows and the same
 * next id. Other tests cover the last id around empty tables, unknown tables, and names that are
 * refused with DbError.
 */
#include "data/data_module.h"
#include "data/table_catalogue.h"
#include "db_fixture.h"
#include "schema_shape.h"

namespace vd::test {
namespace {

using TableCatalogueTest = DbTest;
VD_ON_BOTH_BACKENDS(TableCatalogueTest);

// A table as the schema makes one: the automatic key, a column of each kind
// the field extension adds, an index and a unique index.
void createShelf(Database& dm, const QString& name = QStringLiteral("shelf")) {
    // Column types come from the dialect so the same statement builds an equal table on each
    // backend.
    const SqlDialect& d = dm.dialect();
    dm.exec(QStringLiteral("CREATE TABLE %1 (id %2, title %3, price %4, added %5)")
                .arg(name, d.autoKey(), d.columnType(ColumnKind::Text), d.columnType(ColumnKind::Double),
                     d.columnType(ColumnKind::DateTime)));
    dm.exec(QStringLiteral("CREATE INDEX %1_title ON %1 (title)").arg(name));
    // A unique index over two columns, so the index statements must keep the columns and their
    // order.
    dm.exec(QStringLiteral("CREATE UNIQUE INDEX %1_added ON %1 (added, price)").arg(name));
}

// Renders the table as one line per row in id order, fields joined by '|', so two states compare
// as plain strings.
QString rows(Database& dm) {
    QStringList out;
    for (const Row& row : dm.select(QStringLiteral("SELECT id, title, price, added FROM shelf ORDER BY id")))
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(row.text(QStringLiteral("id")), row.text(QStringLiteral("title")),
                        row.text(QStringLiteral("price")), row.text(QStringLiteral("added")));
    return out.join(QLatin1Char('\n'));
}

// A table made again from what the catalogue says of it (columns, indexes,
// the last id), under another name and renamed, is the table it was.
TEST_P(TableCatalogueTest, TableMadeAgainFromTheCatalogueIsTheSame) {
    createShelf(*dm);
    for (int i = 1; i <= 3; ++i)
        dm->insert(QStringLiteral("shelf"),
                   {{QStringLiteral("title"), QStringLiteral("b%1").arg(i)},
                    {QStringLiteral("price"), i + 0.5},
                    {QStringLiteral("added"), QDateTime(QDate(2024, 3, i), QTime(9, 0))}});
    // Removing the highest row leaves the last id at 3 while the largest stored id is 2, so an id
    // taken from the rows alone would reuse 3.
    dm->exec(QStringLiteral("DELETE FROM shelf WHERE id = 3"));
    const QStringList shape = schemaShape(*dm);
    const QString before = rows(*dm);

    const std::vector<catalogue::ColumnDeclaration> columns = catalogue::columnDeclarations(*dm, "shelf");
    QStringList names;
    // The key column is declared with the automatic key again and skipped in the loop, so the
    // rebuilt table still assigns ids itself.
    QStringList definitions{QStringLiteral("id ") + dm->dialect().autoKey()};
    for (const catalogue::ColumnDeclaration& column : columns) {
        names << column.name;
        if (column.name != QLatin1String("id"))
            definitions << column.name + QLatin1Char(' ') + column.type;
    }
    EXPECT_EQ(names, (QStringList{"id", "title", "price", "added"}));
    const QStringList indexes = catalogue::indexStatements(*dm, "shelf");
    EXPECT_EQ(indexes.size(), 2);
    EXPECT_EQ(catalogue::lastId(*dm, "shelf").toLongLong(), 3);

    {
        // Copy, drop, rename, indexes and id go into one transaction and take effect together at
        // commit.
        Transaction tx(*dm);
        dm->exec(QStringLiteral("CREATE TABLE shelfwork (%1)").arg(definitions.join(QStringLiteral(", "))));
        // SELECT * copies by position, which works only because the column names above came back
        // in table order.
        dm->exec(QStringLiteral("INSERT INTO shelfwork SELECT * FROM shelf"));
        dm->exec(QStringLiteral("DROP TABLE shelf"));
        catalogue::renameTable(*dm, "shelfwork", "shelf");
        for (const QString& index : indexes)
            dm->exec(index);
        // Copying rows with their ids does not carry the counter over, so it is set back to 3 and
        // the next insert gets 4.
        catalogue::setLastId(*dm, "shelf", 3);
        tx.commit();
    }
    EXPECT_TRUE(sameShape(schemaShape(*dm), shape));
    EXPECT_EQ(rows(*dm), before);
    // The deleted last row's id is not handed out again.
    EXPECT_EQ(dm->insert(QStringLiteral("shelf"), {{QStringLiteral("title"), QStringLiteral("b4")}}), 4);
    if (!isSqlite()) {
        // The id sequence took the new name too, as a table made under it has.
        EXPECT_TRUE(dm->scalar(QStringLiteral("SELECT pg_get_serial_sequence('shelf', 'id')"))
                        .toString()
                        .endsWith(QLatin1String(".shelf_id_seq")));
    }
}

TEST_P(TableCatalogueTest, LastIdIsNoneBeforeTheFirstRowAndCanBeMovedOn) {
    createShelf(*dm);
    // A table that never had a row reports no last id at all, not zero.
    EXPECT_TRUE(catalogue::lastId(*dm, "shelf").isNull());
    dm->insert(QStringLiteral("shelf"), {{QStringLiteral("title"), QStringLiteral("a")}});
    dm->insert(QStringLiteral("shelf"), {{QStringLiteral("title"), QStringLiteral("b")}});
    dm->exec(QStringLiteral("DELETE FROM shelf"));
    // Deleting every row keeps the last id at 2 rather than resetting it.
    EXPECT_EQ(catalogue::lastId(*dm, "shelf").toLongLong(), 2);
    catalogue::setLastId(*dm, "shelf", 40);
    EXPECT_EQ(catalogue::lastId(*dm, "shelf").toLongLong(), 40);
    // After the counter is moved to 40, the next insert gets 41.
    EXPECT_EQ(dm->insert(QStringLiteral("shelf"), {{QStringLiteral("title"), QStringLiteral("c")}}), 41);
}

TEST_P(TableCatalogueTest, UnknownTableHasNoColumnsAndNoIndexes) {
    EXPECT_TRUE(catalogue::columnDeclarations(*dm, "nosuchtable").empty());
    EXPECT_TRUE(catalogue::indexStatements(*dm, "nosuchtable").isEmpty());
}

TEST_P(TableCatalogueTest, NamesThatAreNotPlainAreRefused) {
    createShelf(*dm);
    const QString bad = QStringLiteral("shelf; DROP TABLE shelf");
    EXPECT_THROW(catalogue::columnDeclarations(*dm, bad), DbError);
    EXPECT_THROW(catalogue::indexStatements(*dm, bad), DbError);
    EXPECT_THROW(catalogue::lastId(*dm, bad), DbError);
    EXPECT_THROW(catalogue::setLastId(*dm, bad, 1), DbError);
    EXPECT_THROW(catalogue::renameTable(*dm, "shelf", bad), DbError);
    EXPECT_THROW(catalogue::renameTable(*dm, bad, "shelf2"), DbError);
    // The refused calls leave the table in place, including the rename with a bad target name.
    EXPECT_TRUE(dm->tables().contains("shelf"));
}

} // namespace
} // namespace vd::test
