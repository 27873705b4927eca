/*
 * Tests RechargeDesk on both backends. addRecharge inserts inpay rows directly, each paying 99.5
 * with a 0.5 bonus, at times from day(). recentRecharges picks a card's rows and orders them,
 * check validates the amount before the card, and totalText formats a sum of two optional numbers.
 */
#include "sales/recharge_desk.h"

#include "posting_fixture.h"

namespace vd::test {
namespace {

class RechargeDeskTest : public PostingTest {
protected:
    // Returns a new desk on each call, over the fixture's dm and clock.
    RechargeDesk desk() { return RechargeDesk(*dm, clock); }

    // The balances are QVariants so that a test can store null before and after values.
    void addRecharge(const QString& card, const QString& serial, const QDateTime& time, QVariant before = 0.0,
                     QVariant after = 100.0) {
        dm->insert(QStringLiteral("inpay"), {{QStringLiteral("lsh"), serial},
                                             {QStringLiteral("cardnum"), card},
                                             {QStringLiteral("pay"), 99.5},
                                             {QStringLiteral("pay2"), 0.5},
                                             {QStringLiteral("oldhave"), before},
                                             {QStringLiteral("nowhave"), after},
                                             {QStringLiteral("mytime"), time},
                                             {QStringLiteral("per"), QStringLiteral("店长")},
                                             {QStringLiteral("dem"), QStringLiteral("充99.5, 送 0.5,")}});
    }
    // Counts days from 2024-01-01 at 9:30, so day(30) is 2024-01-31 9:30, the time in the expected
    // cells.
    static QDateTime day(int n) { return QDateTime(QDate(2024, 1, 1).addDays(n), QTime(9, 30)); }
};
VD_ON_BOTH_BACKENDS(RechargeDeskTest);

// The last 30 of the card, newest first: records written out of time order
// still list by time, two at the same second by record number, and other
// cards' recharges stay out.
TEST_P(RechargeDeskTest, ListsTheCardsLatestThirtyNewestFirst) {
    // A1 to A30 fall on days 1 to 30, and A31 is written last but dated day 0.
    for (int n = 1; n <= 31; ++n)
        addRecharge(QStringLiteral("1001"), QStringLiteral("A%1").arg(n), day(n == 31 ? 0 : n));
    addRecharge(QStringLiteral("1001"), QStringLiteral("same-second"), day(30));
    addRecharge(QStringLiteral("1002"), QStringLiteral("other"), day(40));

    // Card 1001 has 32 rows; the 30 newest are same-second (the same time as A30 but a later
    // record), then A30 down to A2, so A1 and A31 are dropped. The spaces around the card are
    // trimmed.
    const std::vector<RecentRecharge> recharges = desk().recentRecharges(QStringLiteral(" 1001 "));
    ASSERT_EQ(recharges.size(), 30u);
    EXPECT_EQ(recharges[0].serial, QStringLiteral("same-second"));
    EXPECT_EQ(recharges[1].serial, QStringLiteral("A30"));
    EXPECT_EQ(recharges[29].serial, QStringLiteral("A2"));
    // The cells are amount, bonus, before, after, operator, time (hour without a leading zero),
    // remark and serial.
    EXPECT_EQ(recharges[0].cells(), QStringList({"99.5", "0.5", "0", "100", "店长", "2024-01-31 9:30:00",
                                                 "充99.5, 送 0.5,", "same-second"}));

    EXPECT_TRUE(desk().recentRecharges(QStringLiteral("9999")).empty());
}

TEST_P(RechargeDeskTest, MissingBalancesShowEmptyCells) {
    // Null balances become empty strings, not "0".
    addRecharge(QStringLiteral("1001"), QStringLiteral("A1"), day(1), QVariant(), QVariant());
    const std::vector<RecentRecharge> recharges = desk().recentRecharges(QStringLiteral("1001"));
    ASSERT_EQ(recharges.size(), 1u);
    EXPECT_EQ(recharges[0].before, QString());
    EXPECT_EQ(recharges[0].after, QString());
    EXPECT_EQ(recharges[0].amount, QStringLiteral("99.5"));
}

// The amount is checked before the card; a card that is not on file passes
// here, the posting refuses it later.
TEST_P(RechargeDeskTest, ChecksTheAmountThenTheTypedCard) {
    addMember(QStringLiteral("ok"), 0, 0);
    addMember(QStringLiteral("locked"), 0, 0, {{"statu", 1}});
    struct Case {
        double amount;
        const char* card;
        RechargeCheck::Problem problem;
        const char* message;
    };
    using P = RechargeCheck::Problem;
    // A zero or negative amount is refused even for a locked card, because the amount is checked
    // first; a locked card with spaces is still found, and an unknown card passes.
    const Case cases[] = {
        {0, "ok", P::Amount, "充值金额不能小于0"},
        {-10, "ok", P::Amount, "充值金额不能小于0"},
        {0, "locked", P::Amount, "充值金额不能小于0"},
        {100, " locked ", P::Card, "该会员卡处于非正常状态，已无法使用"},
        {100, "ok", P::None, ""},
        {0.1, "not-on-file", P::None, ""},
    };
    for (const Case& c : cases) {
        const RechargeCheck check = desk().check(c.amount, QString::fromUtf8(c.card));
        EXPECT_EQ(check.problem, c.problem) << c.amount << " " << c.card;
        EXPECT_EQ(check.message, QString::fromUtf8(c.message)) << c.amount << " " << c.card;
    }
}

// 0.1 + 0.2 comes out as "0.3" and a large sum with no exponent; a missing value on either side
// gives "0".
TEST(RechargeTotal, SumsAsPlainDecimalTextOrZeroWhenUnreadable) {
    EXPECT_EQ(RechargeDesk::totalText(100, 20), QStringLiteral("120"));
    EXPECT_EQ(RechargeDesk::totalText(0.1, 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(RechargeDesk::totalText(1234567.5, 0), QStringLiteral("1234567.5"));
    EXPECT_EQ(RechargeDesk::totalText(std::nullopt, 20), QStringLiteral("0"));
    EXPECT_EQ(RechargeDesk::totalText(100, std::nullopt), QStringLiteral("0"));
}

} // namespace
} // namespace vd::test
