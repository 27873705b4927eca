/*
 * Checks the generated demo shop against itself. fillDemoData runs with a fixed clock at noon on 5
 * March 2024 and a 40-member plan, once posting each event and once writing in bulk. The stored
 * rows are then cross-checked. Balances, amounts spent and points must match per-card sums of
 * recharges, sales and points rows. Points and balance chains must be unbroken, every sale must
 * have lines, and serials must restart daily. Gift stock must match its redemption lines, each
 * gift must have a JPEG picture, and day totals must agree. A further test shows the generator
 * refuses a shop that already has members.
 */
#include "data/day_totals.h"
#include "data/serial_numbers.h"
#include "db_fixture.h"
#include "demo/demo_data.h"
#include "sales/catalog_store.h"
#include "util/clock.h"
#include "util/pinyin.h"

#include <QHash>
#include <QImage>
#include <cmath>

namespace vd::test {
namespace {

using DemoDataTest = DbTest;
// Each test below runs once on each backend.
VD_ON_BOTH_BACKENDS(DemoDataTest);

// Sums of one column per card.
QHash<QString, double> perCard(Database& dm, const QString& sql, const Params& params = {}) {
    QHash<QString, double> sums;
    for (const Row& row : dm.select(sql, params))
        sums.insert(row.text("cardnum"), row.num("total"));
    return sums;
}

// The demo shop posts its history; the large shop writes the same kind of
// history in bulk. Both must agree with themselves.
void checkHistoryAgrees(Database& dmRef, bool bulk) {
    Database* dm = &dmRef;
    DemoPlan plan;
    plan.bulk = bulk;
    plan.members = 40;
    plan.sales = 500;
    plan.recharges = 150;
    plan.redemptions = 80;
    plan.days = 30;
    // Fixing the clock makes dates and serials predictable: the history must end on 4 March and
    // today's serials carry 20240305.
    const FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    const DemoSummary summary = fillDemoData(*dm, clock, plan);
    EXPECT_EQ(summary.members, 40);
    EXPECT_EQ(summary.sales, 500);
    EXPECT_EQ(summary.recharges, 150);
    // Redemptions are checked only as being present, not against the planned 80.
    EXPECT_GT(summary.redemptions, 0);

    const auto recharged =
        perCard(*dm, QStringLiteral("SELECT cardnum, sum(pay + pay2) AS total FROM inpay GROUP BY cardnum"));
    const auto cardPaid = perCard(
        *dm,
        QStringLiteral("SELECT cardnum, sum(dopay) AS total FROM dindang WHERE paywhat = ? GROUP BY cardnum"),
        {QStringLiteral("卡内余额支付")});
    const auto spent =
        perCard(*dm, QStringLiteral("SELECT cardnum, sum(dopay) AS total FROM dindang GROUP BY cardnum"));
    const auto points =
        perCard(*dm, QStringLiteral("SELECT cardnum, sum(chgnum) AS total FROM mingxi GROUP BY cardnum"));
    const auto members = dm->select(QStringLiteral("SELECT * FROM member ORDER BY id"));
    ASSERT_EQ(members.size(), 40u);
    for (const Row& m : members) {
        const QString card = m.text("cardnum");
        // The balance must equal what was recharged (pay plus bonus pay2) minus what was paid from
        // the card. For example, 110 recharged and 30 card-paid leaves yuer 80. A card never
        // recharged reads 0 from value().
        EXPECT_NEAR(m.num("yuer"), recharged.value(card) - cardPaid.value(card), 0.005) << card.toStdString();
        EXPECT_GE(m.num("yuer"), 0.0);
        // paycount counts every sale, whatever the way of paying, unlike the balance check above.
        EXPECT_NEAR(m.num("paycount"), spent.value(card), 0.005);
        EXPECT_NEAR(m.num("jifen"), points.value(card), 0.005);
        EXPECT_GE(m.num("jifen"), 0.0);
        EXPECT_EQ(m.text("py"), pinyinInitials(m.text("name")));
        // A referrer, when there is one, must be a card that sorts before the member's own card.
        EXPECT_TRUE(m.text("tuiper").isEmpty() || m.text("tuiper") < card);
    }

    // Each member's points history is an unbroken chain.
    QHash<QString, double> last;
    // Rows are walked in id order. Each card's first oldnum must be 0, the default from
    // last.value(), and each later oldnum must equal that card's previous endnum.
    for (const Row& row : dm->select(QStringLiteral("SELECT * FROM mingxi ORDER BY id"))) {
        const QString card = row.text("cardnum");
        EXPECT_NEAR(row.num("oldnum"), last.value(card), 0.005);
        EXPECT_NEAR(row.num("endnum"), row.num("oldnum") + row.num("chgnum"), 0.005);
        last.insert(card, row.num("endnum"));
    }
    // Every recharge row must carry its own arithmetic: nowhave = oldhave + pay + pay2.
    for (const Row& row : dm->select(QStringLiteral("SELECT * FROM inpay")))
        EXPECT_NEAR(row.num("nowhave"), row.num("oldhave") + row.num("pay") + row.num("pay2"), 0.005);

    // Every sale has its lines and one points row; numbers restart daily at 1.
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT count(*) FROM dindang d WHERE NOT EXISTS "
                                        "(SELECT 1 FROM buydemo b WHERE b.lsh = d.lsh)"))
                  .toInt(),
              0);
    // Exactly one type-1 points row per sale, matching the 500 planned sales.
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT count(*) FROM mingxi WHERE type = 1")).toInt(), 500);
    // The day before the clock's day has a sale numbered 1, showing that numbering restarts each
    // day.
    EXPECT_EQ(
        dm->scalar(QStringLiteral("SELECT count(*) FROM dindang WHERE lsh = ?"), {"20240304BH1"}).toInt(), 1);
    // Nothing is dated on or after midnight of the clock's day.
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT count(*) FROM dindang WHERE buytime >= ?"),
                         {QDateTime(QDate(2024, 3, 5), QTime(0, 0))})
                  .toInt(),
              0);

    // Gift stock: redeemed pieces match the redemption lines.
    for (const Row& gift : dm->select(QStringLiteral("SELECT * FROM huliping"))) {
        // coalesce makes a gift that was never redeemed count 0 instead of NULL.
        const double redeemed =
            dm->scalar(QStringLiteral("SELECT coalesce(sum(getnum), 0) FROM getlpminxi WHERE sid = ?"),
                       {gift.text("sid")})
                .toDouble();
        EXPECT_EQ(gift.num("outhave"), redeemed);
        // Stock is conserved: pieces out plus pieces on hand equal the total.
        EXPECT_EQ(gift.num("outhave") + gift.num("nowhave"), gift.num("tnum"));
        // Each gift shows a picture of its own, a JPEG stored as the gift dialog stores one.
        const std::optional<GiftPicture> picture = CatalogStore(*dm).giftPicture(gift.text("sid"));
        ASSERT_TRUE(picture) << gift.text("sid").toStdString();
        EXPECT_EQ(picture->ext, ".jpg");
        EXPECT_FALSE(QImage::fromData(picture->bytes, "JPG").isNull()) << gift.text("sid").toStdString();
    }

    // The day totals agree with the rows, posted or written in bulk.
    for (const dayTotals::Difference& d : dayTotals::check(*dm))
        ADD_FAILURE() << d.text().toStdString();
    // The dindang day totals must add up to the 500 sales.
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT sum(num) FROM daytotal WHERE kind = ?"), {"dindang"}).toInt(),
              500);

    // The history ends yesterday: today's first sale is number 1.
    Transaction tx(*dm);
    // No sale exists for 5 March, so the next serial number is 1.
    EXPECT_EQ(getautonum(*dm, clock), QStringLiteral("20240305BH1"));
}

TEST_P(DemoDataTest, PostedHistoryAgreesWithBalancesPointsAndStock) {
    // The posting path: each demo event is written as the program posts it.
    checkHistoryAgrees(*dm, false);
}

TEST_P(DemoDataTest, BulkHistoryAgreesWithBalancesPointsAndStock) {
    // The bulk path must produce history that passes the same checks.
    checkHistoryAgrees(*dm, true);
}

// A single existing member is enough to make fillDemoData throw DbError. The member stays, and no
// product rows appear, showing nothing was written.
TEST_P(DemoDataTest, ShopWithMembersIsLeftAlone) {
    dm->insert(QStringLiteral("member"), {{"cardnum", "1"}});
    const FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    EXPECT_THROW(fillDemoData(*dm, clock, demoPlan()), DbError);
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT count(*) FROM member")).toInt(), 1);
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT count(*) FROM myproduce")).toInt(), 0);
}

} // namespace
} // namespace vd::test
