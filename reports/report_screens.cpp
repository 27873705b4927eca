#include "reports/report_screens.h"

#include "ui/screen_registry.h"

namespace vd {

// Screens without a maker are declared with their rights and kind; they open
// as the "功能建设中" placeholder until they are built.
void registerReportScreens(ScreenRegistry& registry) {
    registry.add(ScreenId::MemberStats, {});
    registry.add(ScreenId::ConsumptionStats, {});
    registry.add(ScreenId::RechargeStats, {});
    registry.add(ScreenId::RedemptionStats, {});
    registry.add(ScreenId::Summary, {});
}

} // namespace vd
