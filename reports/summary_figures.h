#pragma once

#include "reports/period_statistics.h"

#include <QString>

namespace vd {

class Database;

// The eight figures of the summary report over a statistics period.
struct SummaryFigures {
    qint64 newMembers = 0;   // members registered in the period
    double recharges = 0;    // recharge total
    double sales = 0;        // paid for sales, every payment method
    double fromBalance = 0;  // "卡内余额支付"
    double cash = 0;         // "现金支付"
    double otherMethods = 0; // "其它非现金支付方式"
    double cardBalances = 0; // every member's balance, whatever the period
    // Recharges plus sales: the shop's own sum, kept as it has always been
    // shown, although a sale paid from the card balance was already paid for
    // by its recharge.
    double cashIncome() const { return recharges + sales; }

    // Each figure as the summary writes it: the count whole, amounts rounded
    // to cents in their shortest decimal text.
    QString text(int figure) const;
};

// Reads the figures: the recharges, the sales and their split by payment
// method from the day totals in one query, so that they describe the same
// moment while the counters go on selling. Amounts are rounded to cents.
SummaryFigures readSummaryFigures(Database& dm, const StatisticsPeriod& period);

// The period as row 1 of the summary shows it: "统计时间段(2024-01-01---2024-12-31)",
// and "统计时间段()" before a run.
QString summaryPeriodText(const StatisticsPeriod& period);
QString summaryNoPeriodText();

} // namespace vd
