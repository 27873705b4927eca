/*
 * Tests RechargePosting::post on both backends. A posting adds the amount and bonus to the
 * member's yuer, writes one inpay row with both balances, the clock's time and a serial made of
 * the date, CZ and a running number, and leaves points, visit count and mingxi alone. Every
 * refusal leaves the database as it was.
 */
#include "posting_fixture.h"
#include "sales/recharge_posting.h"

namespace vd::test {
namespace {

class RechargePostingTest : public PostingTest {
protected:
    // Posts with the operator fixed as the shop manager and the fixture's clock.
    PostingOutcome recharge(const QString& card, double amount, double bonus, const QString& remark = {}) {
        return RechargePosting(*dm).post({card, amount, bonus, remark, QStringLiteral("店长")}, clock);
    }
};
VD_ON_BOTH_BACKENDS(RechargePostingTest);

// 50 + 100 + 20 gives 170 as both the outcome's balance and the stored nowhave.
TEST_P(RechargePostingTest, AddsAmountAndBonusAndRecordsBothBalances) {
    addMember(QStringLiteral("1001"), 50, 33, {{"paycount", 12}});
    const PostingOutcome outcome = recharge(QStringLiteral("1001"), 100, 20, QStringLiteral(" 开业活动 "));
    ASSERT_TRUE(outcome.done) << outcome.message.toStdString();
    EXPECT_EQ(outcome.serial, QStringLiteral("20240305CZ1"));
    EXPECT_EQ(outcome.balance, 170);

    const auto recharges = rows(QStringLiteral("inpay"));
    ASSERT_EQ(recharges.size(), 1u);
    const Row& r = recharges[0];
    EXPECT_EQ(r.text("lsh"), QStringLiteral("20240305CZ1"));
    EXPECT_EQ(r.text("cardnum"), QStringLiteral("1001"));
    EXPECT_EQ(r.num("pay"), 100);
    EXPECT_EQ(r.num("pay2"), 20);
    EXPECT_EQ(r.num("oldhave"), 50);
    EXPECT_EQ(r.num("nowhave"), 170);
    EXPECT_EQ(r.time("mytime"), clock.now());
    EXPECT_EQ(r.text("per"), QStringLiteral("店长"));
    // With a bonus, the description names the amount and bonus and then adds the remark with its
    // spaces trimmed.
    EXPECT_EQ(r.text("dem"), QStringLiteral("充100, 送 20,开业活动"));

    // Only the balance moves.
    const Row m = member(QStringLiteral("1001"));
    EXPECT_EQ(m.num("yuer"), 170);
    EXPECT_EQ(m.num("jifen"), 33);
    EXPECT_EQ(m.num("paycount"), 12);
    EXPECT_EQ(count(QStringLiteral("mingxi")), 0);
}

// With no bonus, rechargeText returns the remark unchanged, spaces included, and an empty one
// stays empty; with a bonus and no remark the text ends in a comma.
TEST_P(RechargePostingTest, DescriptionNamesTheBonusOnlyWhenThereIsOne) {
    EXPECT_EQ(rechargeText(100, 0, QStringLiteral(" 老客户 ")), QStringLiteral(" 老客户 "));
    EXPECT_EQ(rechargeText(100, 0, {}), QString());
    EXPECT_EQ(rechargeText(99.5, 0.5, {}), QStringLiteral("充99.5, 送 0.5,"));

    addMember(QStringLiteral("1001"), 0, 0);
    ASSERT_TRUE(recharge(QStringLiteral("1001"), 100, 0, QStringLiteral(" 老客户 ")).done);
    EXPECT_EQ(rows(QStringLiteral("inpay"))[0].text("dem"), QStringLiteral(" 老客户 "));
}

TEST_P(RechargePostingTest, RefusalsWriteNothing) {
    addMember(QStringLiteral("ok"), 50, 0);
    addMember(QStringLiteral("locked"), 50, 0, {{"statu", 1}});
    addMember(QStringLiteral("expired"), 50, 0, {{"isen", 1}, {"outdate", QDate(2024, 1, 1)}});
    struct Case {
        const char* card;
        double amount, bonus;
        const char* message;
    };
    // Refusals come in the order amount, then bonus, then card state (locked, or expired by isen
    // and outdate), then card not found, which includes an empty card.
    const Case cases[] = {
        {"ok", 0, 20, "充值金额不能小于0"},
        {"ok", -5, 0, "充值金额不能小于0"},
        {"ok", 100, -20, "赠送金额不能小于0"},
        {"locked", 100, 0, "该会员卡处于非正常状态，已无法使用"},
        {"expired", 100, 0, "该会员卡处于非正常状态，已无法使用"},
        {"9999", 100, 0, "充值失败，无法找到该会员卡号"},
        {"", 100, 0, "充值失败，无法找到该会员卡号"},
    };
    // The snapshot taken before the refusals must be identical afterwards.
    const QString before = snapshot();
    for (const Case& c : cases) {
        const PostingOutcome outcome = recharge(QString::fromUtf8(c.card), c.amount, c.bonus);
        EXPECT_FALSE(outcome.done) << c.card;
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.message)) << c.card;
    }
    EXPECT_EQ(snapshot(), before);
    // The first successful posting still gets serial CZ1, so refusals use up no serial number.
    EXPECT_EQ(recharge(QStringLiteral("ok"), 1, 0).serial, QStringLiteral("20240305CZ1"));
}

// 0.1 + 0.2 is stored as exactly 0.3, on the member and on the inpay row.
TEST_P(RechargePostingTest, BalanceIsStoredInWholeCents) {
    addMember(QStringLiteral("1001"), 0.1, 0);
    ASSERT_TRUE(recharge(QStringLiteral("1001"), 0.2, 0).done);
    EXPECT_EQ(member(QStringLiteral("1001")).num("yuer"), 0.3);
    EXPECT_EQ(rows(QStringLiteral("inpay"))[0].num("nowhave"), 0.3);
}

} // namespace
} // namespace vd::test
