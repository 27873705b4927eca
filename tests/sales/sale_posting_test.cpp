/*
 * Checks sale posting on both backends. It covers what a sale writes to the order, its lines, the
 * member and the points history, and when the card balance is charged. It also checks which
 * requests are refused without writing or taking a serial number, how a change from another
 * counter is seen, how money is rounded to cents, and the referral credit. The sell helper posts a
 * sale, cash by default, whose total equals the amount paid, through a new SalePosting on the
 * fixture connection. A last plain test checks saleAmounts, which derives paid and points from
 * total, coupon, discount and ratio.
 */
#include "posting_fixture.h"
#include "sales/sale_posting.h"
#include "util/values.h"

namespace vd::test {
namespace {

class SalePostingTest : public PostingTest {
protected:
    // Total and paid are set equal, no coupon is given, lines default to none, and points come
    // from salePoints at a ratio of 10.
    PostingOutcome sell(const QString& card, double paid, PaymentMethod payment = PaymentMethod::Cash,
                        std::vector<SaleLine> lines = {}) {
        SaleRequest request;
        request.card = card;
        request.total = paid;
        request.paid = paid;
        request.points = salePoints(paid, 10);
        request.payment = payment;
        request.lines = std::move(lines);
        return SalePosting(*dm, parameterSource()).post(request, clock);
    }
};
VD_ON_BOTH_BACKENDS(SalePostingTest);

TEST_P(SalePostingTest, WritesOrderLinesMemberAndPointsHistory) {
    // The member starts with a balance of 100, 7 points and 500.5 already spent.
    addMember(QStringLiteral("1001"), 100, 7, {{"memdeji", "银卡会员"}, {"paycount", 500.5}});
    SaleRequest request;
    // The card and remark carry spaces that the stored order shows trimmed.
    request.card = QStringLiteral(" 1001 ");
    request.total = 100;
    request.coupon = 5;
    // 100 less a 5 coupon after a 0.9 discount gives 85, with 9 points at ratio 10. The order
    // stores these figures as sent.
    request.paid = 85;
    request.points = 9;
    request.payment = PaymentMethod::CardBalance;
    request.remark = QStringLiteral(" 生日 ");
    // The fields of a line are code, name, unit price, quantity and remark, all as text.
    request.lines = {{"P001", "洗发护理", "38", "2", "加急"},
                     {" ", "空行", "1", "1", ""},
                     {"P002", "精剪造型", "25", "", ""}};

    const PostingOutcome outcome = SalePosting(*dm, parameterSource()).post(request, clock);

    ASSERT_TRUE(outcome.done) << outcome.message.toStdString();
    EXPECT_EQ(outcome.serial, QStringLiteral("20240305BH1"));
    // The balance of 100 less 85 paid by card leaves 15, and 7 points plus 9 make 16.
    EXPECT_EQ(outcome.balance, 15);
    EXPECT_EQ(outcome.points, 16);

    const auto orders = rows(QStringLiteral("dindang"));
    ASSERT_EQ(orders.size(), 1u);
    const Row& order = orders[0];
    EXPECT_EQ(order.text("lsh"), QStringLiteral("20240305BH1"));
    EXPECT_EQ(order.text("cardnum"), QStringLiteral("1001"));
    // The name, its initials and the level come from the member row, not from the request.
    EXPECT_EQ(order.text("memname"), QStringLiteral("王小明"));
    EXPECT_EQ(order.text("py"), QStringLiteral("wxm"));
    EXPECT_EQ(order.text("xflx"), QStringLiteral("银卡会员"));
    EXPECT_EQ(order.time("buytime"), clock.now());
    EXPECT_EQ(order.num("willpay"), 100);
    EXPECT_EQ(order.num("youhuiquan"), 5);
    EXPECT_EQ(order.num("dopay"), 85);
    EXPECT_EQ(order.num("getjifen"), 9);
    EXPECT_EQ(order.text("paywhat"), QStringLiteral("卡内余额支付"));
    EXPECT_EQ(order.text("dem"), QStringLiteral("生日"));

    // A line without a code is dropped; an empty quantity is kept as it was shown.
    const auto lines = rows(QStringLiteral("buydemo"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text("lsh"), QStringLiteral("20240305BH1"));
    EXPECT_EQ(QStringList({lines[0].text("bm"), lines[0].text("canping"), lines[0].text("danjia"),
                           lines[0].text("mynum"), lines[0].text("dem")}),
              QStringList({"P001", "洗发护理", "38", "2", "加急"}));
    EXPECT_EQ(lines[0].date("da"), clock.today());
    EXPECT_EQ(lines[1].text("bm"), QStringLiteral("P002"));
    EXPECT_EQ(lines[1].text("mynum"), QString());

    const Row m = member(QStringLiteral("1001"));
    EXPECT_EQ(m.num("yuer"), 15);
    // 500.5 spent before plus the 85 paid.
    EXPECT_EQ(m.num("paycount"), 585.5);
    EXPECT_EQ(m.num("jifen"), 16);

    const auto history = rows(QStringLiteral("mingxi"));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].text("cardnum"), QStringLiteral("1001"));
    EXPECT_EQ(history[0].text("lsh"), QStringLiteral("20240305BH1"));
    EXPECT_EQ(history[0].time("chgdate"), clock.now());
    EXPECT_EQ(history[0].num("oldnum"), 7);
    EXPECT_EQ(history[0].num("chgnum"), 9);
    EXPECT_EQ(history[0].num("endnum"), 16);
    EXPECT_EQ(history[0].text("dem"), QStringLiteral("订单号:20240305BH1 消费实付85元，获得积分9"));
    // Sale history rows store type 1.
    EXPECT_EQ(history[0].integer("type"), 1);

    // The next sale of the day takes the next number.
    EXPECT_EQ(sell(QStringLiteral("1001"), 10).serial, QStringLiteral("20240305BH2"));
}

// The balance is checked against what is stored when the sale is written, and
// only a card payment touches it.
TEST_P(SalePostingTest, CardBalanceDecidesOnlyCardPayments) {
    struct Case {
        PaymentMethod payment;
        double paid;
        bool done;
        double balanceAfter;
        const char* label;
    };
    // Each case starts from a balance of 100. A card payment of 120 is refused. Cash and other
    // payments of 120 pass and leave the balance alone. Card payments of 80 and of exactly 100
    // leave 20 and 0.
    const Case cases[] = {
        {PaymentMethod::CardBalance, 120, false, 100, ""},
        {PaymentMethod::Cash, 120, true, 100, "现金支付"},
        {PaymentMethod::Other, 120, true, 100, "其它非现金支付方式"},
        {PaymentMethod::CardBalance, 80, true, 20, "卡内余额支付"},
        {PaymentMethod::CardBalance, 100, true, 0, "卡内余额支付"},
    };
    int card = 1;
    for (const Case& c : cases) {
        const QString number = QString::number(card++);
        addMember(number, 100, 0);
        const PostingOutcome outcome = sell(number, c.paid, c.payment);
        SCOPED_TRACE(number.toStdString());
        EXPECT_EQ(outcome.done, c.done);
        EXPECT_EQ(member(number).num("yuer"), c.balanceAfter);
        // paycount grows by the amount paid whatever the payment method, and not at all on a
        // refusal.
        EXPECT_EQ(member(number).num("paycount"), c.done ? c.paid : 0);
        if (c.done) {
            EXPECT_EQ(outcome.balance, c.balanceAfter);
            EXPECT_EQ(dm->scalar(QStringLiteral("SELECT paywhat FROM dindang WHERE cardnum = ?"), {number}),
                      QString::fromUtf8(c.label));
        } else {
            EXPECT_EQ(outcome.message, QStringLiteral("账户余额不够支付当前消费，请先充值或使用现金支付吧!"));
        }
    }
}

TEST_P(SalePostingTest, RefusalsWriteNothingAndTakeNoNumber) {
    addMember(QStringLiteral("ok"), 50, 0);
    addMember(QStringLiteral("locked"), 50, 0, {{"statu", 1}});
    addMember(QStringLiteral("lost"), 50, 0, {{"statu", 2}});
    // isen 1 with an outdate the day before the clock's date makes this card expired.
    addMember(QStringLiteral("expired"), 50, 0, {{"isen", 1}, {"outdate", QDate(2024, 3, 4)}});
    struct Case {
        const char* card;
        double paid;
        const char* message;
    };
    // 0.004 is under a cent and is refused like 0, while -0.01 gets its own message.
    const Case cases[] = {
        {"ok", -0.01, "实付金额不能小于0"},
        {"  ", 10, "您还没有输入正确的会员卡号"},
        {"9999", 10, "您还没有输入正确的会员卡号"},
        {"locked", 10, "该会员卡处于非正常状态，已无法使用"},
        {"lost", 10, "该会员卡处于非正常状态，已无法使用"},
        {"expired", 10, "该会员卡处于非正常状态，已无法使用"},
        {"ok", 0, "消费金额必需大于0哦"},
        {"ok", 0.004, "消费金额必需大于0哦"},
    };
    const QString before = snapshot();
    for (const Case& c : cases) {
        const PostingOutcome outcome = sell(QString::fromUtf8(c.card), c.paid, PaymentMethod::Cash);
        EXPECT_FALSE(outcome.done) << c.card;
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.message)) << c.card;
        // A refused sale returns no serial.
        EXPECT_TRUE(outcome.serial.isEmpty());
    }
    EXPECT_EQ(snapshot(), before);
    // A card expiring today is still in use, and no number was used up.
    addMember(QStringLiteral("today"), 0, 0, {{"isen", 1}, {"outdate", QDate(2024, 3, 5)}});
    // isen 1 with an outdate equal to the clock's date still sells. It gets serial number 1, so
    // none of the refusals used up a number.
    EXPECT_EQ(sell(QStringLiteral("today"), 10).serial, QStringLiteral("20240305BH1"));
}

// Another counter spent the balance after this one looked the member up: the
// stored balance decides, and no update is lost.
TEST_P(SalePostingTest, SecondCounterSeesTheBalanceTheFirstLeft) {
    addMember(QStringLiteral("1001"), 100, 0);
    auto otherCounter = another();
    SaleRequest request;
    request.card = QStringLiteral("1001");
    request.total = request.paid = 80;
    request.payment = PaymentMethod::CardBalance;
    // The other counter pays 80 of the 100 balance by card.
    ASSERT_TRUE(SalePosting(*otherCounter, parameterSource()).post(request, clock).done);

    request.total = request.paid = 50;
    // The stored 20 decides, not the 100 seen earlier, so 50 is refused.
    const PostingOutcome outcome = SalePosting(*dm, parameterSource()).post(request, clock);
    EXPECT_FALSE(outcome.done);
    EXPECT_EQ(outcome.message, QStringLiteral("账户余额不够支付当前消费，请先充值或使用现金支付吧!"));
    request.total = request.paid = 20;
    // 20 is exactly what is left and is accepted, taking serial 2 after the other counter's 1.
    EXPECT_EQ(SalePosting(*dm, parameterSource()).post(request, clock).serial, QStringLiteral("20240305BH2"));
    EXPECT_EQ(member(QStringLiteral("1001")).num("yuer"), 0);
    // 80 plus 20; the refused 50 is not counted.
    EXPECT_EQ(member(QStringLiteral("1001")).num("paycount"), 100);
}

// Repeated sales never leave binary fractions in the stored money.
TEST_P(SalePostingTest, MoneyIsStoredInWholeCents) {
    // Ten card payments of 0.1 from a balance of 1 must end at exactly 0.0, and paycount at
    // exactly 1.2. Plain repeated double arithmetic would leave a small remainder in both.
    addMember(QStringLiteral("1001"), 1, 0, {{"paycount", 0.2}});
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(sell(QStringLiteral("1001"), 0.1, PaymentMethod::CardBalance).done);
    EXPECT_EQ(member(QStringLiteral("1001")).num("yuer"), 0.0);
    EXPECT_EQ(member(QStringLiteral("1001")).num("paycount"), 1.2);
    // Half a cent rounds away from zero before it is stored.
    addMember(QStringLiteral("1002"), 0, 0);
    // 10.005 is stored as 10.01, both on the order and in paycount.
    ASSERT_TRUE(sell(QStringLiteral("1002"), 10.005).done);
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT dopay FROM dindang WHERE cardnum = '1002'")).toDouble(),
              10.01);
    EXPECT_EQ(member(QStringLiteral("1002")).num("paycount"), 10.01);
}

// With addnum as the step, the referrer gains one point per whole step in the amount paid. 120/50
// gives 2, 30/50 gives 0 but still writes a row, and 100/50 gives exactly 2. An addnum of 0 writes
// nothing.
TEST_P(SalePostingTest, ReferrerEarnsOnePointPerStep) {
    enum Referrer { Member, None, Unknown };
    struct Case {
        int addnum;
        double paid;
        Referrer referrer;
        int rows;        // referral rows written
        double credited; // the referrer's points afterwards (it starts with 5)
    };
    const Case cases[] = {
        {50, 120, Member, 1, 7},  // two whole steps of 50
        {50, 30, Member, 1, 5},   // no whole step: 0 points, still recorded
        {50, 100, Member, 1, 7},  // exactly two steps
        {0, 120, Member, 0, 5},   // credit switched off
        {50, 120, None, 0, 5},    // no referrer
        {50, 120, Unknown, 0, 5}, // a referrer card that matches no member
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const QString buyer = QStringLiteral("B%1").arg(n);
        const QString referrer = QStringLiteral("R%1").arg(n);
        addMember(referrer, 0, 5);
        // The buyer's tuiper names the referrer card, an empty string, or a card that no member
        // holds.
        const QString named = c.referrer == Member ? referrer : c.referrer == None ? "" : "nobody";
        addMember(buyer, 0, 0, {{"tuiper", named}});
        parameters.addnum = c.addnum;
        const PostingOutcome outcome = sell(buyer, c.paid);
        ASSERT_TRUE(outcome.done);
        EXPECT_EQ(member(referrer).num("jifen"), c.credited);
        // History rows of this sale for any card other than the buyer's are the referral credits.
        const auto credit = dm->select(QStringLiteral("SELECT * FROM mingxi WHERE lsh = ? AND cardnum <> ?"),
                                       {outcome.serial, buyer});
        ASSERT_EQ(int(credit.size()), c.rows);
        if (c.rows == 1) {
            EXPECT_EQ(credit[0].text("cardnum"), referrer);
            EXPECT_EQ(credit[0].num("oldnum"), 5);
            EXPECT_EQ(credit[0].num("chgnum"), c.credited - 5);
            EXPECT_EQ(credit[0].num("endnum"), c.credited);
            EXPECT_EQ(credit[0].text("dem"),
                      QStringLiteral("下线会员:%1 消费实付%2元，获得积分%3")
                          .arg(buyer, plainNumber(c.paid), plainNumber(c.credited - 5)));
            EXPECT_EQ(credit[0].integer("type"), 1);
        }
        ++n;
    }
}

TEST(SaleAmountsTest, DiscountCouponAndPoints) {
    struct Case {
        double total, coupon, discount, ratio;
        double paid, points;
    };
    // paid is total × discount − coupon, and points are paid / ratio rounded to the nearest whole.
    // For example 100 × 0.9 − 5 = 85, and 85 / 10 = 8.5 gives 9. Likewise 58 × 0.85 = 49.3 gives
    // 49, and 33.34 gives 33.
    const Case cases[] = {
        {100, 5, 0.9, 10, 85, 9},     // 8.5 points round up
        {58, 0, 0.85, 1, 49.3, 49},   //
        {10, 20, 1, 1, -10, -10},     // a coupon above the total leaves a negative amount
        {100, 0, 1, 0, 100, 0},       // a ratio of 0 gives no points
        {0.1, 0, 3, 1, 0.3, 0},       // 0.30000000000000004 is stored as 0.3
        {33.335, 0, 1, 1, 33.34, 33}, // half a cent away from zero
    };
    for (const Case& c : cases) {
        // saleAmounts takes total, coupon, discount and ratio in that order.
        const SaleAmounts amounts = saleAmounts(c.total, c.coupon, c.discount, c.ratio);
        EXPECT_EQ(amounts.paid, c.paid) << c.total;
        EXPECT_EQ(amounts.points, c.points) << c.total;
    }
}

} // namespace
} // namespace vd::test
