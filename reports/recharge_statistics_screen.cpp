/*
 * Sets up the shared period list for recharges with the table name, caption and period prompt,
 * seven columns with their widths, the amount column from statistics::rechargeAmountColumn and a
 * false flag. The rows for a period and card text come from statistics::recharges.
 */
#include "reports/recharge_statistics_screen.h"

#include <QString>

namespace vd {

RechargeStatisticsScreen::RechargeStatisticsScreen(Database& dm, Prompter& prompter, const Clock& clock,
                                                   DialogService& dialogs, QWidget* parent)
    : PeriodListScreen(
          dm, prompter, clock, dialogs,
          {QStringLiteral("Tmypaycount"),
           QStringLiteral("会员充值统计"),
           QStringLiteral("请选择会员充值统计时间（说明：如果不输入会员卡号则是统计所有会员的充值记录)"),
           {{QStringLiteral("序号"), 40},
            {QStringLiteral("会员卡号"), 120},
            {QStringLiteral("姓名"), 80},
            {QStringLiteral("会员等级"), 80},
            {QStringLiteral("支付金额"), 150},
            {QStringLiteral("充值时间"), 160},
            {QStringLiteral("备注"), 200}},
           statistics::rechargeAmountColumn(),
           false},
          parent) {
    // build is given the base's list_ directly, since this screen has no page besides the list.
    build(list_);
}

PageSelection RechargeStatisticsScreen::select(const StatisticsPeriod& period, const QString& card) {
    return statistics::recharges(dm_, period, card);
}

} // namespace vd
