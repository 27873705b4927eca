#include "reports/summary_figures.h"

#include "data/data_module.h"
#include "util/values.h"

namespace vd {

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
    const QVariantList bounds = period.params();
    f.newMembers = dm.scalar(QStringLiteral("SELECT count(*) FROM member WHERE %1")
                                 .arg(StatisticsPeriod::condition(QStringLiteral("regdate"))),
                             bounds)
                       .toLongLong();
    f.recharges = roundHalfAway(dm.scalar(QStringLiteral("SELECT sum(pay) FROM inpay WHERE %1")
                                              .arg(StatisticsPeriod::condition(QStringLiteral("mytime"))),
                                          bounds)
                                    .toDouble(),
                                2);
    const std::optional<Row> sales =
        dm.selectOne(QStringLiteral("SELECT sum(dopay) AS total, "
                                    "sum(CASE WHEN paywhat = ? THEN dopay ELSE 0 END) AS balance, "
                                    "sum(CASE WHEN paywhat = ? THEN dopay ELSE 0 END) AS cash, "
                                    "sum(CASE WHEN paywhat = ? THEN dopay ELSE 0 END) AS other "
                                    "FROM dindang WHERE %1")
                         .arg(StatisticsPeriod::condition(QStringLiteral("buytime"))),
                     QVariantList{QStringLiteral("卡内余额支付"), QStringLiteral("现金支付"),
                                  QStringLiteral("其它非现金支付方式")} +
                         bounds);
    if (sales) {
        f.sales = roundHalfAway(sales->num(QStringLiteral("total")), 2);
        f.fromBalance = roundHalfAway(sales->num(QStringLiteral("balance")), 2);
        f.cash = roundHalfAway(sales->num(QStringLiteral("cash")), 2);
        f.otherMethods = roundHalfAway(sales->num(QStringLiteral("other")), 2);
    }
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
