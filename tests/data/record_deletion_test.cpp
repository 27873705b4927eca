/*
 * Checks deleteRecordsWithLines on both backends. A bill table and a billline table share the lsh
 * column. Deleting the bills that meet a condition must also take exactly the lines with the same
 * lsh, report both counts, and throw DbError when a table name is not plain.
 */
#include "data/data_module.h"
#include "data/record_deletion.h"
#include "db_fixture.h"

namespace vd::test {
namespace {

class RecordDeletionTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        const SqlDialect& d = dm->dialect();
        const QString text = d.columnType(ColumnKind::Text);
        // amount is a Double column, so the condition "amount < 2" picks A (1.0) and B (1.5) but
        // not C (9.0).
        dm->exec(QStringLiteral("CREATE TABLE bill (id %1, lsh %2, amount %3)")
                     .arg(d.autoKey(), text, d.columnType(ColumnKind::Double)));
        dm->exec(QStringLiteral("CREATE TABLE billline (id %1, lsh %2, item %2)").arg(d.autoKey(), text));
        // Bills A and B are cheap, C is dear; a line of no bill is there too.
        for (const auto& [lsh, amount] : {std::pair{"A", 1.0}, {"B", 1.5}, {"C", 9.0}})
            dm->exec(QStringLiteral("INSERT INTO bill (lsh, amount) VALUES (?, ?)"), {lsh, amount});
        // Seven lines: two for A and one for B, so deleting A and B removes 3 lines. The Z line
        // has no bill and must survive.
        for (const char* lsh : {"A", "A", "B", "C", "C", "C", "Z"})
            dm->exec(QStringLiteral("INSERT INTO billline (lsh, item) VALUES (?, 'x')"), {lsh});
    }
    QStringList lineBills() {
        QStringList out;
        for (const Row& row : dm->select(QStringLiteral("SELECT lsh FROM billline ORDER BY id")))
            out << row.text(QStringLiteral("lsh"));
        return out;
    }
};
VD_ON_BOTH_BACKENDS(RecordDeletionTest);

TEST_P(RecordDeletionTest, RecordsGoWithExactlyTheirLines) {
    DeletedRows deleted;
    {
        Transaction tx(*dm);
        // The deletion runs inside a transaction that is committed before the counts and the
        // remaining rows are checked.
        deleted = deleteRecordsWithLines(*dm, "bill", "billline", QStringLiteral("amount < ?"), {2});
        tx.commit();
    }
    EXPECT_EQ(deleted.records, 2);
    EXPECT_EQ(deleted.lines, 3);
    EXPECT_EQ(lineBills(), (QStringList{"C", "C", "C", "Z"}));
    // Only bill C is left, so a plain scalar over the whole table can check it.
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT lsh FROM bill")).toString(), QStringLiteral("C"));

    // Nothing left that meets the condition: nothing more goes.
    const DeletedRows none =
        deleteRecordsWithLines(*dm, "bill", "billline", QStringLiteral("amount < ?"), {2});
    EXPECT_EQ(none.records, 0);
    EXPECT_EQ(none.lines, 0);
    EXPECT_EQ(lineBills().size(), 4);
}

TEST_P(RecordDeletionTest, TableNamesThatAreNotPlainAreRefused) {
    EXPECT_THROW(deleteRecordsWithLines(*dm, "bill; DROP TABLE bill", "billline", "1 = 1", {}), DbError);
    EXPECT_THROW(deleteRecordsWithLines(*dm, "bill", "billline x", "1 = 1", {}), DbError);
    EXPECT_EQ(lineBills().size(), 7);
}

} // namespace
} // namespace vd::test
