/*
 * Fills the registry by calling each feature folder's registration function in a fixed order.
 */
#include "screen_catalog.h"

#include "admin/admin_screens.h"
#include "members/member_screens.h"
#include "reminders/reminder_screens.h"
#include "reports/report_screens.h"
#include "sales/sales_screens.h"
#include "ui/screen_registry.h"

namespace vd {

void registerScreens(ScreenRegistry& registry) {
    registerMemberScreens(registry);
    registerSalesScreens(registry);
    registerReportScreens(registry);
    registerAdminScreens(registry);
    registerReminderScreens(registry);
}

} // namespace vd
