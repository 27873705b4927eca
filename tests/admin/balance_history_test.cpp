/*
 * Checks that each service changing a member balance (the member form, recharge, card-balance sale
 * and sale reversal) writes one row of the yuerminxi history with the before, change and after
 * figures, operator and remark, and that DataCheck finds no violation afterwards. Each test runs
 * on both backends against a fixed clock. rows() renders the history in id order as pipe-joined
 * text, so one string comparison checks both the content and the write order. The tests also cover
 * history clearing, balances edited by direct SQL, and the schema upgrade that opens the history.
 */
#include "admin/data_check.h"
#include "admin/database_maintenance.h"
#include "data/schema.h"
#include "db_fixture.h"
#include "members/member_store.h"
#include "sales/recharge_posting.h"
#include "sales/sale_posting.h"
#include "sales/sale_reversal.h"
#include "util/clock.h"
#include "util/values.h"

namespace vd::test {
namespace {

// Every change of a balance leaves a row of the balance history, written by
// the service that changes it, with its operator; the data check holds the
// history to the balances.
class BalanceHistoryTest : public DbFixture, public ::testing::WithParamInterface<Backend> {
protected:
    // The fixed date makes serials predictable: the recharge below gets 20240305CZ1.
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15))};

    void SetUp() override { open(GetParam()); }

    QString sale(double amount, PaymentMethod payment, const QString& per) {
        SaleRequest request;
        request.card = QStringLiteral("B");
        // Total, paid and points all equal the amount, so a card-balance sale takes exactly that
        // much from the balance: 50.05 gives a change of -50.05.
        request.total = request.paid = request.points = amount;
        request.payment = payment;
        request.operatorName = per;
        // The tests treat an empty serial as a failed post, which is checked after each call.
        return SalePosting(*dm, [] { return PostingParameters{}; }).post(request, clock).serial;
    }

    MemberValues member(const QString& card, double balance) {
        MemberValues m;
        m.cardnum = card;
        m.name = QStringLiteral("顾客");
        m.yuer = balance;
        return m;
    }

    // card|serial|before|change|after|kind|operator|remark, in the order written
    QStringList rows() {
        QStringList list;
        for (const Row& row : dm->select(QStringLiteral(
                 "SELECT cardnum, lsh, oldnum, chgnum, endnum, kind, per, dem FROM yuerminxi ORDER BY id")))
            list << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                        .arg(row.text("cardnum"), row.text("lsh"), plainNumber(row.num("oldnum")),
                             plainNumber(row.num("chgnum")), plainNumber(row.num("endnum")), row.text("kind"),
                             row.text("per"), row.text("dem"));
        return list;
    }

    std::string violations() {
        QStringList found;
        for (const DataViolation& v : DataCheck(*dm).run().violations)
            found << QStringLiteral("%1|%2|%3").arg(v.rule, v.card, v.serial);
        // An empty string means the check found nothing.
        return found.join('\n').toStdString();
    }
};
VD_ON_BOTH_BACKENDS(BalanceHistoryTest);

TEST_P(BalanceHistoryTest, EveryWriterRecordsTheChangeWithItsOperator) {
    // Card B is inserted by plain SQL at balance 0, so it starts without a history row; only N,
    // added through MemberStore, gets an opening row.
    dm->exec(QStringLiteral("INSERT INTO member (cardnum, name, statu, isen, yuer, paycount, jifen) "
                            "VALUES ('B', '顾客', 0, 0, 0, 0, 0)"));
    const QString boss = QStringLiteral("店长"), cashier = QStringLiteral("收银员");
    ASSERT_EQ(
        MemberStore(*dm, clock, boss).add(member(QStringLiteral("N"), 30), std::nullopt, 0, Rights::all()),
        MemberStore::Outcome::Saved);
    // A recharge of 100.1 with 20 given writes one row of 120.1, taking the balance from 0 to
    // 120.1.
    ASSERT_TRUE(RechargePosting(*dm).post({QStringLiteral("B"), 100.1, 20, {}, cashier}, clock));
    const QString cardSale = sale(50.05, PaymentMethod::CardBalance, cashier);
    // A cash sale touches no balance, so neither it nor its cash reversal writes a history row.
    const QString cashSale = sale(30, PaymentMethod::Cash, cashier);
    ASSERT_FALSE(cardSale.isEmpty() || cashSale.isEmpty());
    // Refunding to the card reverses the 50.05, taking 70.05 back to 120.1, under the operator who
    // undid the sale.
    ASSERT_TRUE(SaleReversal(*dm).reverse({cardSale, RefundMethod::ToCard, {}, boss}, clock));
    ASSERT_TRUE(SaleReversal(*dm).reverse({cashSale, RefundMethod::Cash, {}, boss}, clock));
    // The form: a balance set with the recharge right, one left as shown, and
    // one refused without the right.
    ASSERT_EQ(MemberStore(*dm, clock, boss)
                  .change(member(QStringLiteral("B"), 100), std::nullopt, Rights::all(),
                          MemberStore::Figures{120.1, 0, 0}),
              MemberStore::Outcome::Saved);
    // Without the right, a balance equal to the figures shown (30 = 30) is saved and writes no
    // row.
    ASSERT_EQ(
        MemberStore(*dm, clock, boss)
            .change(member(QStringLiteral("N"), 30), std::nullopt, Rights{}, MemberStore::Figures{30, 0, 0}),
        MemberStore::Outcome::Saved);
    // Asking for 99 while the figures show 30, without the right, is refused and writes nothing.
    ASSERT_EQ(
        MemberStore(*dm, clock, cashier)
            .change(member(QStringLiteral("N"), 99), std::nullopt, Rights{}, MemberStore::Figures{30, 0, 0}),
        MemberStore::Outcome::BalanceRefused);

    const QString undone = QStringLiteral("撤消订单:") + cardSale;
    EXPECT_EQ(rows().join('\n').toStdString(),
              QStringList({"N||0|30|30|修改会员资料|店长|修改会员资料：余额由0改为30",
                           "B|20240305CZ1|0|120.1|120.1|充值|收银员|充100.1, 送 20,",
                           "B|" + cardSale + "|120.1|-50.05|70.05|余额消费|收银员|订单号:" + cardSale +
                               " 卡内余额支付50.05元",
                           "B|" + cardSale + "|70.05|50.05|120.1|撤消退款|店长|" + undone,
                           "B||120.1|-20.1|100|修改会员资料|店长|修改会员资料：余额由120.1改为100"})
                  .join('\n')
                  .toStdString());
    // Who posted the sale stays with the order and, once undone, with its undo record.
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT per FROM undolog WHERE lsh = ?"), {cardSale}).toString(),
              boss);
    // The cash sale's undo record keeps the cashier who posted it.
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT buyper FROM undolog WHERE lsh = ?"), {cashSale}).toString(),
              cashier);
    EXPECT_EQ(violations(), "");

    // The clearing keeps each card's latest row as a carry-forward from 0.
    clock.set(clock.now().addSecs(60));
    // Clearing runs one minute later. B's last balance, 100, becomes a row 0→100, and N's becomes
    // 0→30.
    HistoryClearing(*dm).clear(clock.now());
    EXPECT_EQ(rows().join('\n').toStdString(), "N||0|30|30|清理前余额结转|店长|\n"
                                               "B||0|100|100|清理前余额结转|店长|");
    EXPECT_EQ(violations(), "");
    // A sale after the clearing must chain onto the carry-forward row, taking B from 100 to 60,
    // for the check to pass.
    ASSERT_FALSE(sale(40, PaymentMethod::CardBalance, cashier).isEmpty());
    EXPECT_EQ(violations(), "");
}

TEST_P(BalanceHistoryTest, BalanceChangedBehindTheProgramIsFound) {
    dm->exec(QStringLiteral("INSERT INTO member (cardnum, name, statu, isen, yuer, paycount, jifen) "
                            "VALUES ('B', '顾客', 0, 0, 0, 0, 0), ('C', '顾客', 0, 0, 0, 0, 0)"));
    ASSERT_TRUE(RechargePosting(*dm).post({QStringLiteral("B"), 100, 0, {}, {}}, clock));
    ASSERT_EQ(violations(), "");
    // Adding 10 by SQL leaves B's balance ahead of its last history row, so the violation names
    // that row's serial.
    dm->exec(QStringLiteral("UPDATE member SET yuer = yuer + 10 WHERE cardnum = 'B'"));
    // C has no history at all, so its violation carries an empty serial.
    dm->exec(QStringLiteral("UPDATE member SET yuer = 5 WHERE cardnum = 'C'")); // a card without history
    EXPECT_EQ(violations(), "余额与余额记录不符|B|20240305CZ1\n余额与余额记录不符|C|");
}

// The upgrade that begins the history gives every member an opening row at
// its balance then, so an upgraded shop passes the check at once.
TEST_P(BalanceHistoryTest, UpgradeOpensTheHistoryOfEveryMember) {
    reopenEmpty();
    // Version 10 is the schema before the history exists.
    schema::upgradeTo(*dm, Db::Main, 10);
    schema::upgradeTo(*dm, Db::Pic, schema::kPicVersion);
    dm->exec(
        QStringLiteral("INSERT INTO member (cardnum, name, yuer) VALUES ('A', 'x', 12.5), ('B', 'y', NULL)"));
    schema::upgradeTo(*dm, Db::Main, 11);
    QStringList opened = rows();
    for (QString& row : opened)
        row = row.section(QLatin1Char('|'), 0, 6);
    EXPECT_EQ(opened.join('\n').toStdString(), "A||0|12.5|12.5|导入|\nB||0|0|0|导入|");
    // The remaining upgrades must keep the opened history consistent with the balances.
    schema::upgrade(*dm);
    EXPECT_EQ(violations(), "");
    ASSERT_TRUE(RechargePosting(*dm).post({QStringLiteral("A"), 10, 0, {}, {}}, clock));
    EXPECT_EQ(violations(), "");
}

} // namespace
} // namespace vd::test
