/*
 * Checks on both backends that upgrading from every older version of the main and picture schemas
 * ends with the same catalogue shape and field-dictionary rows as a newly created database. It
 * also checks that the upgrade past version 6 seeds the daytotal table from the rows already
 * there. SetUp records the fresh shape and the ddfiled rows once. Each test reopens an empty
 * database, lowers it to an older version with upgradeTo, and then calls upgrade.
 */
#include "data/data_module.h"
#include "data/schema.h"
#include "db_fixture.h"
#include "schema_shape.h"
#include "util/values.h"

namespace vd::test {
namespace {

// A new database is created from the current description; an older one is
// brought up by the migration steps. Both roads must end in the same schema.
class SchemaUpgradeTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // If the base SetUp failed, the database may be unusable, so nothing is recorded and the
        // test body must not rely on fresh.
        if (IsSkipped() || HasFatalFailure())
            return;
        fresh = schemaShape(*dm);
        dictionary = fieldDictionary();
    }

    // Rows are ordered by fiel_name and joined with '|'. The id column is left out, so rows
    // compare by content only.
    QStringList fieldDictionary() {
        QStringList rows;
        for (const Row& row : dm->select(QStringLiteral("SELECT * FROM ddfiled ORDER BY fiel_name"))) {
            QStringList values;
            for (const QString& column : row.columns())
                if (column.compare(QLatin1String("id"), Qt::CaseInsensitive) != 0)
                    values << row.text(column);
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }

    QStringList fresh;
    QStringList dictionary;
};
VD_ON_BOTH_BACKENDS(SchemaUpgradeTest);

TEST_P(SchemaUpgradeTest, EveryOlderVersionEndsLikeANewDatabase) {
    // Guards against an empty or trivial shape, which would make every later comparison pass.
    ASSERT_GT(fresh.size(), 100);
    for (const Db db : {Db::Main, Db::Pic}) {
        const int latest = db == Db::Main ? schema::kMainVersion : schema::kPicVersion;
        // from runs from 1 to latest − 1. At latest the database would already equal fresh, and
        // the expectation that the shapes differ would fail.
        for (int from = 1; from < latest; ++from) {
            SCOPED_TRACE(QStringLiteral("%1 database from version %2")
                             .arg(db == Db::Main ? QStringLiteral("main") : QStringLiteral("picture"))
                             .arg(from)
                             .toStdString());
            // A new empty database for each version keeps the steps of earlier iterations from
            // adding up.
            reopenEmpty();
            ASSERT_FALSE(HasFatalFailure());
            schema::upgradeTo(*dm, db, from);
            // Each step changes something the comparison can see.
            EXPECT_FALSE(sameShape(schemaShape(*dm), fresh));

            // upgrade brings both databases to their latest versions, which the two version checks
            // confirm.
            schema::upgrade(*dm);
            EXPECT_EQ(schema::version(*dm, Db::Main), schema::kMainVersion);
            EXPECT_EQ(schema::version(*dm, Db::Pic), schema::kPicVersion);
            EXPECT_TRUE(sameShape(schemaShape(*dm), fresh));
            EXPECT_EQ(fieldDictionary(), dictionary);
        }
    }
}

// Builds made before version 4 existed created its indexes in version 1 already
// and kept the plain period indexes out; such databases at version 2 and 3
// upgrade too.
TEST_P(SchemaUpgradeTest, DatabaseWhoseFirstVersionHadTheNewerIndexesUpgrades) {
    // At versions 2 and 3 the test rewrites the indexes to match those builds: it drops the plain
    // period indexes and adds the combined and serial indexes before upgrading.
    for (const int at : {2, 3}) {
        SCOPED_TRACE(at);
        reopenEmpty();
        ASSERT_FALSE(HasFatalFailure());
        schema::upgradeTo(*dm, Db::Main, at);
        const SqlDialect& d = dm->dialect();
        dm->exec(QStringLiteral("DROP INDEX ix_dindang_buytime"));
        dm->exec(QStringLiteral("DROP INDEX ix_inpay_mytime"));
        dm->exec(QStringLiteral(
            "CREATE INDEX ix_dindang_buytime_willpay_dopay ON dindang (buytime, willpay, dopay)"));
        dm->exec(QStringLiteral("CREATE INDEX ix_inpay_mytime_pay_pay2 ON inpay (mytime, pay, pay2)"));
        // The serial indexes use the dialect's serialDay() and serialCounter() texts as their
        // first two key columns and id as the third, so one statement serves both backends.
        for (const char* table : {"dindang", "inpay", "getliping"})
            dm->exec(QStringLiteral("CREATE INDEX ix_%1_serial ON %1 (%2, %3, id)")
                         .arg(QString::fromLatin1(table), d.serialDay(), d.serialCounter()));

        schema::upgrade(*dm);
        EXPECT_EQ(schema::version(*dm, Db::Main), schema::kMainVersion);
        EXPECT_TRUE(sameShape(schemaShape(*dm), fresh));
    }
}

// The day totals start from the rows a version 6 database already holds:
// per day and payment method, with a sale of no method under "", and rows
// without a time in no day.
TEST_P(SchemaUpgradeTest, DayTotalsAreSummedFromTheRowsAlreadyThere) {
    reopenEmpty();
    ASSERT_FALSE(HasFatalFailure());
    schema::upgradeTo(*dm, Db::Main, 6);
    // 2024-02-29 is a leap day, so day.addDays(1) is 2024-03-01.
    const QDate day(2024, 2, 29);
    const auto sale = [&](const QDateTime& time, double paid, const QVariant& method) {
        dm->insert(QStringLiteral("dindang"), {{"buytime", time}, {"dopay", paid}, {"paywhat", method}});
    };
    // The sales at 00:00 and 23:59:59 both fall on Feb 29, giving cash 2 sales totalling 10.1 +
    // 20.2 = 30.3. The midnight sale the next day goes to Mar 1 with 5. The noon sale with a null
    // method becomes [] 1 7. The sale with a null time appears in no row.
    sale(QDateTime(day, QTime(0, 0)), 10.1, QStringLiteral("现金支付"));
    sale(QDateTime(day, QTime(23, 59, 59)), 20.2, QStringLiteral("现金支付"));
    sale(QDateTime(day.addDays(1), QTime(0, 0)), 5, QStringLiteral("现金支付"));
    sale(QDateTime(day, QTime(12, 0)), 7, QVariant());
    sale(QDateTime(), 99, QStringLiteral("现金支付"));
    dm->insert(QStringLiteral("inpay"), {{"mytime", QDateTime(day, QTime(9, 0))}, {"pay", 100.0}});
    // The expected line for getlpminxi shows num 1 and amount 0, so its getnum of 2 appears in
    // neither column.
    dm->insert(QStringLiteral("getlpminxi"), {{"gettime", QDateTime(day, QTime(9, 0))}, {"getnum", 2}});

    schema::upgrade(*dm);
    ASSERT_EQ(schema::version(*dm, Db::Main), schema::kMainVersion);
    QStringList totals;
    for (const Row& row : dm->select(QStringLiteral("SELECT sumday, kind, paywhat, num, amount FROM daytotal "
                                                    "ORDER BY sumday, kind, paywhat")))
        totals << QStringLiteral("%1 %2 [%3] %4 %5")
                      .arg(storedDateTime(row.time(QStringLiteral("sumday"))),
                           row.text(QStringLiteral("kind")), row.text(QStringLiteral("paywhat")),
                           row.text(QStringLiteral("num")),
                           plainNumber(roundHalfAway(row.num(QStringLiteral("amount")), 2)));
    // Ordered by sumday, kind and paywhat, so on Feb 29 the empty method sorts before the cash
    // method.
    EXPECT_EQ(totals, (QStringList{QStringLiteral("2024-02-29 00:00:00 dindang [] 1 7"),
                                   QStringLiteral("2024-02-29 00:00:00 dindang [现金支付] 2 30.3"),
                                   QStringLiteral("2024-02-29 00:00:00 getlpminxi [] 1 0"),
                                   QStringLiteral("2024-02-29 00:00:00 inpay [] 1 100"),
                                   QStringLiteral("2024-03-01 00:00:00 dindang [现金支付] 1 5")}));
    // And the triggers keep them from here on.
    dm->exec(QStringLiteral("DELETE FROM dindang WHERE dopay = ?"), {20.2});
    // After the 20.2 sale is deleted, the Feb 29 cash total should drop from 30.3 to 10.1. The
    // condition sumday < Mar 1 picks only that day's row.
    const double left =
        dm->scalar(QStringLiteral("SELECT amount FROM daytotal WHERE paywhat = ? AND sumday < ?"),
                   {QStringLiteral("现金支付"), QDateTime(day.addDays(1), QTime(0, 0))})
            .toDouble();
    // The total is rounded to two places because 30.3 − 20.2 in floating point is not exactly
    // 10.1.
    EXPECT_EQ(roundHalfAway(left, 2), 10.1);
}

} // namespace
} // namespace vd::test
