#pragma once

#include "reports/period_list_screen.h"

namespace vd {

// The recharges of a period "Tmypaycount": card, name and level of the member,
// amount, time and remark, with the page's or the list's total.
class RechargeStatisticsScreen final : public PeriodListScreen {
    Q_OBJECT
public:
    RechargeStatisticsScreen(Database& dm, Prompter& prompter, const Clock& clock, DialogService& dialogs,
                             QWidget* parent = nullptr);

protected:
    PageSelection select(const StatisticsPeriod& period, const QString& card) override;
};

} // namespace vd
