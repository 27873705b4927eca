#include "reminders/reminder_screens.h"

#include "ui/screen_registry.h"

namespace vd {

// Screens without a maker are declared with their rights and kind; they open
// as the "功能建设中" placeholder until they are built.
void registerReminderScreens(ScreenRegistry& registry) {
    registry.add(ScreenId::TodayReminders, {.kind = ScreenKind::Dialog});
}

} // namespace vd
