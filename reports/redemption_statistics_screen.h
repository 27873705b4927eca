#pragma once

#include "reports/period_list_screen.h"

namespace vd {

// The gift redemption lines of a period "Tmylpcount", one line a page, with
// the member's name and level.
class RedemptionStatisticsScreen final : public PeriodListScreen {
    Q_OBJECT
public:
    RedemptionStatisticsScreen(Database& dm, Prompter& prompter, const Clock& clock, DialogService& dialogs,
                               QWidget* parent = nullptr);

protected:
    PageSelection select(const StatisticsPeriod& period, const QString& card) override;
};

} // namespace vd
