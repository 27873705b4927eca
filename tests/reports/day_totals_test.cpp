#include "admin/database_maintenance.h"
#include "data/day_totals.h"
#include "data/paged_list.h"
#include "members/member_delete.h"
#include "posting_fixture.h"
#include "reports/period_statistics.h"
#include "reports/summary_figures.h"
#include "sales/recharge_posting.h"
#include "sales/redemption_posting.h"
#include "sales/sale_posting.h"
#include "sales/sale_reversal.h"
#include "util/values.h"

#include <cmath>

namespace vd::test {
namespace {

const QDate kFirst(2024, 2, 27); // the history runs over the end of a leap February

// A shop whose statistics come from the day totals, checked against the
// same figures summed from the rows themselves.
class DayTotalsTest : public PostingTest {
protected:
    void SetUp() override {
        PostingTest::SetUp();
        if (IsSkipped())
            return;
        addMember(QStringLiteral("A"), 0, 0);
        addMember(QStringLiteral("B"), 0, 0);
        addGift(QStringLiteral("G1"), QStringLiteral("毛巾"), 3, 100);
    }

    void at(const QDate& day, int h, int m, int s = 0) { clock.set(QDateTime(day, QTime(h, m, s))); }

    QString sell(const QString& card, double paid, PaymentMethod payment) {
        SaleRequest request;
        request.card = card;
        request.total = request.paid = paid;
        request.points = std::round(paid);
        request.payment = payment;
        request.lines = {{"P1", "洗发", QString::number(paid), "1", ""}};
        const PostingOutcome outcome = SalePosting(*dm, parameterSource()).post(request, clock);
        EXPECT_TRUE(outcome.done) << outcome.message.toStdString();
        return outcome.serial;
    }

    void recharge(const QString& card, double amount) {
        const PostingOutcome outcome =
            RechargePosting(*dm).post({card, amount, 0, QString(), QString()}, clock);
        EXPECT_TRUE(outcome.done) << outcome.message.toStdString();
    }

    void redeem(const QString& card, int pieces) {
        const PostingOutcome outcome =
            RedemptionPosting(*dm, parameterSource())
                .post({card, {{QStringLiteral("G1"), QStringLiteral("毛巾"), 3, pieces}}, QString()}, clock);
        EXPECT_TRUE(outcome.done) << outcome.message.toStdString();
    }

    void undo(const QString& serial, RefundMethod refund) {
        const PostingOutcome outcome =
            SaleReversal(*dm).reverse({serial, refund, QString(), QString()}, clock);
        EXPECT_TRUE(outcome.done) << outcome.message.toStdString();
    }

    double rowSum(const QString& sql, const StatisticsPeriod& p, const QVariantList& extra = {}) {
        return roundHalfAway(dm->scalar(sql, extra + p.params()).toDouble(), 2);
    }

    // Every figure and count of the statistics over `p`, read as the program
    // reads them and summed from the rows, must be the same.
    void expectFiguresMatchRows(const StatisticsPeriod& p) {
        SCOPED_TRACE(summaryPeriodText(p).toStdString());
        const SummaryFigures f = readSummaryFigures(*dm, p);
        const QString sales = QStringLiteral("SELECT sum(dopay) FROM dindang WHERE %1")
                                  .arg(StatisticsPeriod::condition(QStringLiteral("buytime")));
        const QString byMethod = QStringLiteral("SELECT sum(dopay) FROM dindang WHERE paywhat = ? AND %1")
                                     .arg(StatisticsPeriod::condition(QStringLiteral("buytime")));
        const QString recharges = QStringLiteral("SELECT sum(pay) FROM inpay WHERE %1")
                                      .arg(StatisticsPeriod::condition(QStringLiteral("mytime")));
        EXPECT_EQ(f.sales, rowSum(sales, p));
        EXPECT_EQ(f.fromBalance, rowSum(byMethod, p, {paymentLabel(PaymentMethod::CardBalance)}));
        EXPECT_EQ(f.cash, rowSum(byMethod, p, {paymentLabel(PaymentMethod::Cash)}));
        EXPECT_EQ(f.otherMethods, rowSum(byMethod, p, {paymentLabel(PaymentMethod::Other)}));
        EXPECT_EQ(f.recharges, rowSum(recharges, p));

        const struct {
            const char* table;
            const char* time;
            PageSelection selection;
            const char* amount; // summed by the whole list; empty for none
        } lists[] = {
            {"dindang", "buytime", statistics::sales(*dm, p, {}), "dopay"},
            {"inpay", "mytime", statistics::recharges(*dm, p, {}), "pay"},
            {"getlpminxi", "gettime", statistics::redemptions(*dm, p, {}), ""},
        };
        for (const auto& list : lists) {
            SCOPED_TRACE(list.table);
            const QString where = StatisticsPeriod::condition(QString::fromLatin1(list.time));
            EXPECT_FALSE(list.selection.countSql.isEmpty()); // the count comes from the day totals
            EXPECT_EQ(SelectionQuery(*dm, list.selection).count(),
                      dm->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(list.table, where),
                                 p.params())
                          .toLongLong());
            if (*list.amount) {
                EXPECT_EQ(
                    roundHalfAway(statistics::sumOver(*dm, list.selection, list.amount), 2),
                    rowSum(
                        QStringLiteral("SELECT sum(%1) FROM %2 WHERE %3").arg(list.amount, list.table, where),
                        p));
            }
        }
    }

    // The periods checked: single days (the first, a leap day, one without
    // rows), a day's edge, and the whole history.
    void expectEveryPeriodMatchesRows() {
        EXPECT_TRUE(dayTotals::check(*dm).empty());
        for (const StatisticsPeriod& p :
             {StatisticsPeriod{kFirst, kFirst}, StatisticsPeriod{kFirst.addDays(2), kFirst.addDays(2)},
              StatisticsPeriod{kFirst.addDays(1), kFirst.addDays(3)},
              StatisticsPeriod{kFirst.addDays(9), kFirst.addDays(9)},
              StatisticsPeriod{kFirst.addDays(-30), kFirst.addDays(30)}})
            expectFiguresMatchRows(p);
    }
};
VD_ON_BOTH_BACKENDS(DayTotalsTest);

// Sales of each payment method (amounts that do not add up exactly in binary),
// recharges, redemptions, undos both ways, deleting a member, clearing the
// history part way into a day and rows changed in place: after each, every figure and count over every
// period equals what the rows give.
TEST_P(DayTotalsTest, EveryFigureStaysEqualToTheRowsThroughEveryKindOfWrite) {
    at(kFirst, 0, 0);
    recharge(QStringLiteral("A"), 100.1);
    recharge(QStringLiteral("B"), 50);
    sell(QStringLiteral("A"), 0.1, PaymentMethod::CardBalance);
    sell(QStringLiteral("A"), 0.2, PaymentMethod::Cash);
    at(kFirst, 23, 59, 59);
    sell(QStringLiteral("B"), 12.35, PaymentMethod::Other);
    const QString lateOnFirst = sell(QStringLiteral("A"), 7.77, PaymentMethod::Cash);
    sell(QStringLiteral("A"), 3.5, PaymentMethod::Other);
    at(kFirst.addDays(1), 0, 0);
    sell(QStringLiteral("B"), 20.05, PaymentMethod::CardBalance);
    redeem(QStringLiteral("A"), 1);
    at(kFirst.addDays(2), 12, 0); // 29 February
    const QString leapDay = sell(QStringLiteral("A"), 33.33, PaymentMethod::CardBalance);
    sell(QStringLiteral("B"), 1.01, PaymentMethod::Cash);
    recharge(QStringLiteral("A"), 0.3);
    redeem(QStringLiteral("B"), 1);
    at(kFirst.addDays(3), 9, 30);
    sell(QStringLiteral("A"), 5, PaymentMethod::Other);
    expectEveryPeriodMatchesRows();

    undo(leapDay, RefundMethod::ToCard);
    undo(lateOnFirst, RefundMethod::Cash);
    expectEveryPeriodMatchesRows();

    deleteMember(*dm, QStringLiteral("B"));
    expectEveryPeriodMatchesRows();

    HistoryClearing(*dm).clear(QDateTime(kFirst, QTime(12, 0)));
    expectEveryPeriodMatchesRows();
    // A row changed in place moves to its new day and method, and one that
    // loses its time leaves every day.
    dm->exec(QStringLiteral("UPDATE dindang SET buytime = ?, paywhat = ?, dopay = dopay + 1 WHERE dopay = ?"),
             {QDateTime(kFirst.addDays(9), QTime(8, 0)), paymentLabel(PaymentMethod::Cash), 5.0});
    dm->exec(QStringLiteral("UPDATE inpay SET mytime = NULL WHERE pay = ?"), {0.3});
    expectEveryPeriodMatchesRows();
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT amount FROM daytotal WHERE sumday = ?"),
                         {kFirst.addDays(9).startOfDay()})
                  .toDouble(),
              6.0);

    // Of the first day only A's sale in its last second is left.
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT sum(num) FROM daytotal WHERE kind = ? AND sumday < ?"),
                         {QStringLiteral("dindang"), kFirst.addDays(1).startOfDay()})
                  .toInt(),
              1);
}

// A selection counts the rows that existed when it was made: a sale of the
// period posted afterwards leaves its count alone, an undone one leaves it,
// and the count always equals the rows its pages list.
TEST_P(DayTotalsTest, FrozenSelectionCountsWhatItsPagesList) {
    at(kFirst, 10, 0);
    recharge(QStringLiteral("A"), 500);
    const QString first = sell(QStringLiteral("A"), 10, PaymentMethod::CardBalance);
    sell(QStringLiteral("A"), 20, PaymentMethod::Cash);
    const StatisticsPeriod day{kFirst, kFirst};
    const PageSelection frozen = statistics::sales(*dm, day, {});

    sell(QStringLiteral("A"), 40, PaymentMethod::Cash);
    undo(first, RefundMethod::ToCard);
    SelectionQuery query(*dm, frozen);
    EXPECT_EQ(query.count(), 1);
    EXPECT_EQ(query.rows({}, {}, true, -1).size(), 1u);
    EXPECT_EQ(statistics::sumOver(*dm, frozen, statistics::salesAmountColumn()), 20);
    // A new selection takes the later sale in.
    EXPECT_EQ(SelectionQuery(*dm, statistics::sales(*dm, day, {})).count(), 2);
}

// The check finds a day total that no longer agrees with its rows, and a
// rebuild puts it right.
TEST_P(DayTotalsTest, CheckFindsADayTotalThatDisagreesAndRebuildMendsIt) {
    at(kFirst, 10, 0);
    recharge(QStringLiteral("A"), 100);
    sell(QStringLiteral("A"), 10, PaymentMethod::CardBalance);
    ASSERT_TRUE(dayTotals::check(*dm).empty());

    dm->exec(QStringLiteral("UPDATE daytotal SET num = num + 1, amount = amount + 5 WHERE kind = ?"),
             {QStringLiteral("dindang")});
    dm->exec(QStringLiteral("DELETE FROM daytotal WHERE kind = ?"), {QStringLiteral("inpay")});
    const std::vector<dayTotals::Difference> found = dayTotals::check(*dm);
    ASSERT_EQ(found.size(), 2u);
    QStringList texts;
    for (const dayTotals::Difference& d : found)
        texts << d.text();
    texts.sort();
    EXPECT_EQ(texts,
              (QStringList{
                  QStringLiteral("每日汇总与明细不符：2024-02-27 充值，汇总 0 笔 金额 0，明细 1 笔 金额 100"),
                  QStringLiteral("每日汇总与明细不符：2024-02-27 消费 卡内余额支付，汇总 2 笔 金额 15，"
                                 "明细 1 笔 金额 10")}));

    dayTotals::rebuild(*dm);
    EXPECT_TRUE(dayTotals::check(*dm).empty());
}

} // namespace
} // namespace vd::test
