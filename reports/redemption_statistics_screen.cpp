/*
 * Sets up the shared period list for gift redemptions with the table name, caption and period
 * prompt, and nine columns with their widths. It gives no amount column and passes a true flag.
 * The rows for a period and card text come from statistics::redemptions.
 */
#include "reports/redemption_statistics_screen.h"

#include <QString>

namespace vd {

RedemptionStatisticsScreen::RedemptionStatisticsScreen(Database& dm, Prompter& prompter, const Clock& clock,
                                                       DialogService& dialogs, QWidget* parent)
    : PeriodListScreen(
          dm, prompter, clock, dialogs,
          {QStringLiteral("Tmylpcount"),
           QStringLiteral("会员礼品兑换统计"),
           QStringLiteral("请选择会员兑换礼品统计时间（说明：如果不输入会员卡号则是统计所有会员的竞换记录)"),
           {{QStringLiteral("序号"), 40},
            {QStringLiteral("会员卡号"), 120},
            {QStringLiteral("姓名"), 100},
            {QStringLiteral("会员等级"), 80},
            {QStringLiteral("礼品编号"), 80},
            {QStringLiteral("礼品名称"), 80},
            {QStringLiteral("兑换数量"), 120},
            {QStringLiteral("积分数量"), 80},
            {QStringLiteral("兑换时间"), 150}},
           {},
           true},
          parent) {
    // build is given the base's list_ directly, as this screen shows only the list.
    build(list_);
}

PageSelection RedemptionStatisticsScreen::select(const StatisticsPeriod& period, const QString& card) {
    return statistics::redemptions(dm_, period, card);
}

} // namespace vd
