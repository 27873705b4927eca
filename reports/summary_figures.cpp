/*
 * Gathers the figures of the summary screen for a period. New members come from the member table,
 * recharges and sales split by payment method come from the day totals, and the sum of card
 * balances comes from the member table. Each amount is rounded to two places. text gives figures 1
 * to 8 as display text, and summaryPeriodText gives the period caption.
 */
#include "reports/summary_figures.h"

#include "data/data_module.h"
#include "data/day_totals.h"
#include "util/values.h"

namespace vd {

// Figures are numbered from 1, and any other number, such as 0 or 9, gives an empty text. Figure 8
// is computed through cashIncome rather than stored.
QString SummaryFigures::text(int figure) const {
    switch (figure) {
    case 1:
        return QString::number(newMembers);
    case 2:
        return amountText(recharges);
    case 3:
        return amountText(sales);
    case 4:
        return amountText(fromBalance);
    case 5:
        return amountText(cash);
    case 6:
        return amountText(otherMethods);
    case 7:
        return amountText(cardBalances);
    case 8:
        return amountText(cashIncome());
    default:
        return {};
    }
}

SummaryFigures readSummaryFigures(Database& dm, const StatisticsPeriod& period) {
    SummaryFigures f;
    // The period's bounds always go after every other parameter, matching the condition placed at
    // the end of each WHERE.
    const QVariantList bounds = period.params();
    const QString recharges = dayTotals::kindName(dayTotals::Kind::Recharges);
    // The ten leading parameters pair in order: recharges for the first sum, sales for the total,
    // sales with each payment text for balance, cash and other, then both kinds for IN.
    const QString sales = dayTotals::kindName(dayTotals::Kind::Sales);
    f.newMembers = dm.scalar(QStringLiteral("SELECT count(*) FROM member WHERE %1")
                                 .arg(StatisticsPeriod::condition(QStringLiteral("regdate"))),
                             bounds)
                       .toLongLong();
    // Figures 2 to 6 from the day totals in one query: they describe one
    // moment while the counters go on selling, and read a row a day.
    const std::optional<Row> sums = dm.selectOne(
        QStringLiteral("SELECT sum(CASE WHEN kind = ? THEN amount ELSE 0 END) AS recharges, "
                       "sum(CASE WHEN kind = ? THEN amount ELSE 0 END) AS total, "
                       "sum(CASE WHEN kind = ? AND paywhat = ? THEN amount ELSE 0 END) AS balance, "
                       "sum(CASE WHEN kind = ? AND paywhat = ? THEN amount ELSE 0 END) AS cash, "
                       "sum(CASE WHEN kind = ? AND paywhat = ? THEN amount ELSE 0 END) AS other "
                       "FROM daytotal WHERE kind IN (?, ?) AND %1")
            .arg(StatisticsPeriod::condition(QStringLiteral("sumday"))),
        QVariantList{recharges, sales, sales, QStringLiteral("卡内余额支付"), sales,
                     QStringLiteral("现金支付"), sales, QStringLiteral("其它非现金支付方式"), recharges,
                     sales} +
            bounds);
    // With no row returned, the five amounts keep the values SummaryFigures starts with.
    if (sums) {
        f.recharges = roundHalfAway(sums->num(QStringLiteral("recharges")), 2);
        f.sales = roundHalfAway(sums->num(QStringLiteral("total")), 2);
        f.fromBalance = roundHalfAway(sums->num(QStringLiteral("balance")), 2);
        f.cash = roundHalfAway(sums->num(QStringLiteral("cash")), 2);
        f.otherMethods = roundHalfAway(sums->num(QStringLiteral("other")), 2);
    }
    // Card balances carry no period condition, so this figure is the total at the moment of
    // reading, whatever period is chosen.
    f.cardBalances = roundHalfAway(dm.scalar(QStringLiteral("SELECT sum(yuer) FROM member")).toDouble(), 2);
    return f;
}

QString summaryPeriodText(const StatisticsPeriod& period) {
    return QStringLiteral("统计时间段(%1---%2)").arg(formatDate(period.first), formatDate(period.last));
}

QString summaryNoPeriodText() {
    return QStringLiteral("统计时间段()");
}

} // namespace vd
