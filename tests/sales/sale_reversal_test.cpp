/*
 * Exercises SaleReversal against a database filled through the real posting classes:
 * RechargePosting funds the buyer, SalePosting makes the orders, and the tests undo them by
 * serial, moving the fixture's clock to probe the age limit. Most tests that change data end in
 * expectHistoryAddsUp, which rebuilds each member's balance, spending and points from the
 * recharge, order, undo-log and points-history tables and compares them with the member row. The
 * refusal and failure tests also compare a database snapshot taken before and after, so a refused
 * or interrupted undo must leave no trace.
 */
#include "posting_fixture.h"
#include "sales/recharge_posting.h"
#include "sales/redemption_posting.h"
#include "sales/sale_posting.h"
#include "sales/sale_reversal.h"

#include <QHash>

namespace vd::test {
namespace {

// These texts are compared verbatim with both check().refusal and the undo's message, so they must
// match SaleReversal's wording exactly.
const QString kTooOld = QStringLiteral("只能撤消最近7天的订单");
const QString kPointsSpent = QStringLiteral("该订单获得的积分已被使用，无法撤消");
const QString kNotFound = QStringLiteral("没有找到该订单，无法撤消");
const QString kMemberGone = QStringLiteral("该订单的会员已不存在，无法撤消");

// A buyer B referred by R; both start empty and B is recharged through the
// counter, so that every balance and point has its history row.
class SaleReversalTest : public PostingTest {
protected:
    void SetUp() override {
        PostingTest::SetUp();
        if (IsSkipped())
            return;
        addMember(QStringLiteral("R"), 0, 0);
        // B's referrer is R, so each sale to B also credits R with points, and each undo must take
        // them back from both members.
        addMember(QStringLiteral("B"), 0, 0, {{"tuiper", "R"}});
        parameters.addnum = 10;
        // Gives B a balance of 200. The first test sees exactly four history rows after one sale
        // and its undo, so this recharge adds no points-history row.
        ASSERT_TRUE(RechargePosting(*dm).post({QStringLiteral("B"), 200, 0, QString(), QString()}, clock));
    }

    // Sells one line priced at the paid amount, with total equal to paid, so the order carries no
    // coupon. A failed post is reported but not fatal, and the serial returned is then whatever
    // the outcome holds.
    QString sell(double paid, double points, PaymentMethod payment = PaymentMethod::CardBalance,
                 const QString& card = QStringLiteral("B")) {
        SaleRequest request;
        request.card = card;
        request.total = request.paid = paid;
        request.points = points;
        request.payment = payment;
        request.lines = {{"P1", "洗发", QString::number(paid), "1", ""}};
        const PostingOutcome outcome = SalePosting(*dm, parameterSource()).post(request, clock);
        EXPECT_TRUE(outcome.done) << outcome.message.toStdString();
        return outcome.serial;
    }

    // The db argument lets an undo run through a second connection, as the failure test does once
    // its fault is lifted. The reason and operator strings land in undolog's dem and per columns.
    PostingOutcome undo(const QString& serial, RefundMethod refund = RefundMethod::ToCard,
                        Database* db = nullptr) {
        return SaleReversal(db ? *db : *dm)
            .reverse({serial, refund, QStringLiteral("顾客退货"), QStringLiteral("收银员")}, clock);
    }

    // Every member's balance, spending and points are what the history says:
    // the balance is the recharges, less every card payment ever made (undone
    // orders included, from `undolog`), plus the refunds made to the card; the
    // points history is an unbroken chain ending at the points held.
    void expectHistoryAddsUp() {
        // Maps each card to its summed column. A card with no rows is absent, and value() yields 0
        // for it.
        const auto sums = [&](const QString& sql) {
            QHash<QString, double> byCard;
            for (const Row& row : dm->select(sql))
                byCard.insert(row.text("cardnum"), row.num("total"));
            return byCard;
        };
        const auto recharged = sums("SELECT cardnum, sum(pay + pay2) AS total FROM inpay GROUP BY cardnum");
        const auto cardPaid =
            sums("SELECT cardnum, sum(dopay) AS total FROM dindang WHERE paywhat = '卡内余额支付' "
                 "GROUP BY cardnum");
        // Undone card payments still count as money spent, because the undo deletes the order from
        // dindang; a refund to the card comes back through refunded. In the first test this gives
        // 200 recharged − 0 open − 50 undone + 50 refunded = 200.
        const auto undoneCardPaid = sums("SELECT cardnum, sum(dopay) AS total FROM undolog WHERE paywhat = "
                                         "'卡内余额支付' GROUP BY cardnum");
        const auto refunded = sums("SELECT cardnum, sum(backpay) AS total FROM undolog WHERE backway = "
                                   "'转到会员卡内余额' GROUP BY cardnum");
        const auto spent = sums("SELECT cardnum, sum(dopay) AS total FROM dindang GROUP BY cardnum");
        QHash<QString, double> chainEnd;
        // Rows are walked in id order, so each card's first row must start at 0 points and every
        // later row at the previous row's end.
        for (const Row& row : dm->select("SELECT * FROM mingxi ORDER BY id")) {
            const QString card = row.text("cardnum");
            EXPECT_EQ(row.num("oldnum"), chainEnd.value(card))
                << "broken points chain of " << card.toStdString();
            EXPECT_EQ(row.num("endnum"), row.num("oldnum") + row.num("chgnum"));
            chainEnd.insert(card, row.num("endnum"));
        }
        for (const Row& m : dm->select("SELECT * FROM member")) {
            const QString card = m.text("cardnum");
            SCOPED_TRACE(card.toStdString());
            EXPECT_NEAR(m.num("yuer"),
                        recharged.value(card) - cardPaid.value(card) - undoneCardPaid.value(card) +
                            refunded.value(card),
                        0.001);
            // Spending counts only orders still in dindang, so an undo has to lower paycount by
            // the order's amount.
            EXPECT_NEAR(m.num("paycount"), spent.value(card), 0.001);
            EXPECT_EQ(m.num("jifen"), chainEnd.value(card));
            EXPECT_GE(m.num("yuer"), 0);
            EXPECT_GE(m.num("jifen"), 0);
        }
    }
};
VD_ON_BOTH_BACKENDS(SaleReversalTest);

TEST_P(SaleReversalTest, UndoToTheCardPutsTheShopBackAndKeepsTheHistory) {
    const Row buyerBefore = member("B");
    const QString serial = sell(50, 5);
    // R holds the 5 points credited for B's 5-point sale.
    ASSERT_EQ(member("R").num("jifen"), 5);

    // Six days later is still inside the window.
    clock.set(clock.now().addDays(6));
    const PostingOutcome outcome = undo(serial);
    ASSERT_TRUE(outcome.done) << outcome.message.toStdString();
    EXPECT_EQ(outcome.serial, serial);
    EXPECT_EQ(outcome.balance, 200);
    EXPECT_EQ(outcome.points, 0);

    const Row buyer = member("B");
    for (const char* column : {"yuer", "paycount", "jifen"})
        EXPECT_EQ(buyer.num(column), buyerBefore.num(column)) << column;
    EXPECT_EQ(member("R").num("jifen"), 0);
    EXPECT_EQ(count("dindang"), 0);
    EXPECT_EQ(count("buydemo"), 0);

    // The sale's two rows stay; each gains its reversal, dated now.
    const std::vector<Row> history = rows("mingxi");
    // Rows 0 and 1 are the sale's credits to B and R; rows 2 and 3 are their reversals, each
    // taking 5 back to 0.
    ASSERT_EQ(history.size(), 4u);
    for (std::size_t i : {2u, 3u}) {
        EXPECT_EQ(history[i].text("lsh"), serial);
        EXPECT_EQ(history[i].text("dem"), QStringLiteral("撤消订单:") + serial);
        EXPECT_EQ(history[i].num("chgnum"), -5);
        EXPECT_EQ(history[i].num("endnum"), 0);
        EXPECT_EQ(history[i].time("chgdate"), clock.now());
    }

    const std::vector<Row> log = rows("undolog");
    ASSERT_EQ(log.size(), 1u);
    const Row& entry = log.front();
    EXPECT_EQ(entry.text("lsh"), serial);
    EXPECT_EQ(entry.text("cardnum"), QStringLiteral("B"));
    EXPECT_EQ(entry.time("undotime"), clock.now());
    EXPECT_EQ(entry.text("per"), QStringLiteral("收银员"));
    EXPECT_EQ(entry.text("backway"), QStringLiteral("转到会员卡内余额"));
    EXPECT_EQ(entry.num("backpay"), 50);
    EXPECT_EQ(entry.text("dem"), QStringLiteral("顾客退货"));
    // buytime is the sale's time, six days before the undo.
    EXPECT_EQ(entry.time("buytime"), clock.now().addDays(-6));
    EXPECT_EQ(entry.num("willpay"), 50);
    EXPECT_EQ(entry.num("getjifen"), 5);
    EXPECT_EQ(entry.text("paywhat"), QStringLiteral("卡内余额支付"));
    EXPECT_EQ(entry.text("tuiper"), QStringLiteral("R"));
    EXPECT_EQ(entry.num("tuijifen"), 5);
    expectHistoryAddsUp();
}

// Where the money goes follows the refund method, not how the order was paid.
TEST_P(SaleReversalTest, RefundMethodDecidesTheBalance) {
    struct Case {
        PaymentMethod paid;
        RefundMethod refund;
        double balance;
    };
    const Case cases[] = {
        {PaymentMethod::CardBalance, RefundMethod::ToCard, 200},
        {PaymentMethod::CardBalance, RefundMethod::Cash, 170},
        {PaymentMethod::Cash, RefundMethod::ToCard, 230},
        {PaymentMethod::Cash, RefundMethod::Cash, 200},
    };
    double balance = 200;
    for (const Case& c : cases) {
        const QString serial = sell(30, 3, c.paid);
        ASSERT_TRUE(undo(serial, c.refund).done);
        // Each case's balance is relative to 200, so the running expectation goes 200, 170, 200,
        // 200. A card-paid order refunded in cash loses 30, and a cash-paid order refunded to the
        // card gains 30.
        balance += c.balance - 200;
        EXPECT_NEAR(member("B").num("yuer"), balance, 0.001) << int(c.paid) << "/" << int(c.refund);
        EXPECT_EQ(member("B").num("paycount"), 0);
    }
    expectHistoryAddsUp();
}

TEST_P(SaleReversalTest, RefusalsChangeNothing) {
    struct Case {
        const char* what;
        std::function<QString()> arrange; // the serial to undo
        QString refusal;
    };
    const Case cases[] = {
        {"eight days old",
         [&] {
             const QString serial = sell(20, 2);
             clock.set(clock.now().addDays(8));
             return serial;
         },
         kTooOld},
        {"a second past seven days",
         [&] {
             const QString serial = sell(20, 2);
             // Exactly seven days is still accepted, as CheckShowsTheOrderTheDialogOffers shows;
             // one second more is refused.
             clock.set(clock.now().addDays(7).addSecs(1));
             return serial;
         },
         kTooOld},
        {"the buyer spent the points",
         [&] {
             const QString serial = sell(20, 2);
             // B holds the 2 points from this sale; lowering them to 1 leaves too few to take
             // back.
             dm->exec("UPDATE member SET jifen = 1 WHERE cardnum = 'B'");
             return serial;
         },
         kPointsSpent},
        {"the referrer spent the credit",
         [&] {
             const QString serial = sell(20, 2);
             dm->exec("UPDATE member SET jifen = 1 WHERE cardnum = 'R'");
             return serial;
         },
         kPointsSpent},
        {"no such order", [&] { return QStringLiteral("2024-03-05 10:30:15"); }, kNotFound},
        {"already undone",
         [&] {
             const QString serial = sell(20, 2);
             // The first undo removes the order from dindang, so the second finds no order.
             EXPECT_TRUE(undo(serial).done);
             return serial;
         },
         kNotFound},
        // The check before the dialog and the undo itself give the same reason,
        // even when the referrer's card sorts before the buyer's.
        {"the buyer has left and the referrer spent the credit",
         [&] {
             addMember(QStringLiteral("Z"), 0, 0, {{"tuiper", "R"}});
             // Z pays cash, so B's balance plays no part. With R's points also gone, the
             // missing-member refusal has to win over the spent-points one.
             const QString serial = sell(20, 2, PaymentMethod::Cash, QStringLiteral("Z"));
             dm->exec("DELETE FROM member WHERE cardnum = 'Z'");
             dm->exec("UPDATE member SET jifen = 0 WHERE cardnum = 'R'");
             return serial;
         },
         kMemberGone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString serial = c.arrange();
        const QString before = snapshot();
        EXPECT_EQ(SaleReversal(*dm).check(serial, clock).refusal, c.refusal);
        const PostingOutcome outcome = undo(serial);
        EXPECT_FALSE(outcome.done);
        EXPECT_EQ(outcome.message, c.refusal);
        // An equal snapshot shows that the refused undo wrote nothing.
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_P(SaleReversalTest, CheckShowsTheOrderTheDialogOffers) {
    const QString serial = sell(42.5, 4);
    clock.set(clock.now().addDays(7));
    // The serial is padded with spaces, which check has to trim; seven full days have passed and
    // the order is still offered.
    const SaleReversal::Check check = SaleReversal(*dm).check(QStringLiteral(" %1 ").arg(serial), clock);
    ASSERT_TRUE(check) << check.refusal.toStdString();
    EXPECT_EQ(check.order.serial, serial);
    EXPECT_EQ(check.order.card, QStringLiteral("B"));
    // The refund offered is the 42.5 actually paid.
    EXPECT_EQ(check.order.refund, 42.5);
    EXPECT_EQ(check.order.points, 4);
}

// A member who referred itself earned both credits; the undo takes both back in one row.
TEST_P(SaleReversalTest, SelfReferralIsTakenBackWhole) {
    dm->exec("UPDATE member SET tuiper = 'B' WHERE cardnum = 'B'");
    const QString serial = sell(50, 5);
    // B gets 5 points as the buyer and 5 more as its own referrer.
    ASSERT_EQ(member("B").num("jifen"), 10);
    ASSERT_TRUE(undo(serial).done);
    EXPECT_EQ(member("B").num("jifen"), 0);
    expectHistoryAddsUp();
}

TEST_P(SaleReversalTest, AnySequenceOfSalesAndUndosAddsUp) {
    ASSERT_TRUE(RechargePosting(*dm).post({QStringLiteral("R"), 100, 10, QString(), QString()}, clock));
    QStringList open;
    // Sales alternate between card balance (odd i) and cash (even i), go to R when i is a multiple
    // of 3, and carry i % 4 points. After sales 1, 4, 7 and 10 the oldest open order is undone:
    // refunded in cash after odd sales and to the card after even ones. At i = 4 the open list
    // holds sales 2, 3 and 4, so sale 2 is undone.
    for (int i = 1; i <= 12; ++i) {
        const QString card = i % 3 == 0 ? QStringLiteral("R") : QStringLiteral("B");
        open << sell(5 + i, i % 4, i % 2 ? PaymentMethod::CardBalance : PaymentMethod::Cash, card);
        clock.set(clock.now().addSecs(60));
        if (i % 3 == 1) {
            const PostingOutcome outcome =
                undo(open.takeFirst(), i % 2 ? RefundMethod::Cash : RefundMethod::ToCard);
            // An undo may be refused when the referrer's credit is spent; never half-done.
            EXPECT_TRUE(outcome.done || outcome.message == kPointsSpent);
        }
    }
    // At least one undo has to go through for the history check to cover reversals.
    EXPECT_GT(count("undolog"), 0);
    expectHistoryAddsUp();
}

using SaleReversalFailureTest = SaleReversalTest;
VD_ON_BOTH_BACKENDS(SaleReversalFailureTest);

// A failure at any write of the undo leaves the order, the members and the
// history as they were; without the fault the same undo goes through.
TEST_P(SaleReversalFailureTest, FailureHalfWayLeavesEverythingAsItWas) {
    struct Case {
        const char* event;
        const char* table;
        const char* when;
    };
    // Each case makes a different write of the undo fail: the buyer's or referrer's member update,
    // the referrer's history row, deleting the order lines or the order, or writing the undo log.
    const Case cases[] = {
        {"UPDATE", "member", "OLD.cardnum = 'B'"},
        {"UPDATE", "member", "OLD.cardnum = 'R'"},
        {"INSERT", "mingxi", "NEW.cardnum = 'R'"},
        {"DELETE", "buydemo", "1 = 1"},
        {"DELETE", "dindang", "1 = 1"},
        {"INSERT", "undolog", "1 = 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " " + c.table + " " + c.when);
        // Each case sells afresh; earlier cases' orders are already undone, so the final history
        // check covers them all.
        const QString serial = sell(50, 5);
        const QString table = QString::fromLatin1(c.table);
        failOn(QString::fromLatin1(c.event), table, QString::fromLatin1(c.when));
        const QString before = snapshot();
        try {
            // A fault surfaces as a thrown DbError, not as a refusal in the outcome.
            undo(serial);
            ADD_FAILURE() << "the undo did not fail";
        } catch (const DbError& error) {
            EXPECT_TRUE(error.detail().contains(QLatin1String("injected failure")));
        }
        // No transaction may be left open on the connection after the failure.
        EXPECT_FALSE(dm->inTransaction());
        EXPECT_EQ(snapshot(), before);
        stopFailing(table);

        auto again = another();
        // The same serial then undoes through a second connection, which shows the order survived
        // the failed attempt intact.
        EXPECT_TRUE(undo(serial, RefundMethod::ToCard, again.get()).done);
        again.reset();
        expectHistoryAddsUp();
    }
}

} // namespace
} // namespace vd::test
