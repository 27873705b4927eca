/*
 * Registers the five report screens. Each maker builds its screen on the given parent from the
 * context's services and calls prepare before handing it over. The four statistics lists share the
 * periodList template because their constructors take the same arguments; the summary screen takes
 * no dialog service and has its own lambda.
 */
#include "reports/report_screens.h"

#include "reports/member_statistics_screen.h"
#include "reports/recharge_statistics_screen.h"
#include "reports/redemption_statistics_screen.h"
#include "reports/sales_statistics_screen.h"
#include "reports/summary_screen.h"
#include "ui/screen_registry.h"

namespace vd {

namespace {

// A statistics list, prepared as it opens.
template <typename Screen> ScreenMaker periodList() {
    // The context's pointers are dereferenced unchecked, so each must be set before a maker runs.
    return [](QWidget* parent, const ScreenContext& c) -> QWidget* {
        auto* screen = new Screen(*c.dm, *c.prompter, *c.clock, *c.dialogs, parent);
        screen->prepare();
        return screen;
    };
}

} // namespace

void registerReportScreens(ScreenRegistry& registry) {
    registry.add(ScreenId::MemberStats, {}, periodList<MemberStatisticsScreen>());
    registry.add(ScreenId::ConsumptionStats, {}, periodList<SalesStatisticsScreen>());
    registry.add(ScreenId::RechargeStats, {}, periodList<RechargeStatisticsScreen>());
    registry.add(ScreenId::RedemptionStats, {}, periodList<RedemptionStatisticsScreen>());
    registry.add(ScreenId::Summary, {}, [](QWidget* parent, const ScreenContext& c) -> QWidget* {
        auto* screen = new SummaryScreen(*c.dm, *c.prompter, *c.clock, parent);
        screen->prepare();
        return screen;
    });
}

} // namespace vd
