/*
 * Registers the today-reminders screen as a dialog whose factory builds it on the program folder
 * and fills it before returning it.
 */
#include "reminders/reminder_screens.h"

#include "reminders/today_reminders_dialog.h"
#include "ui/screen_registry.h"
#include "util/program_folder.h"

namespace vd {

void registerReminderScreens(ScreenRegistry& registry) {
    registry.add(ScreenId::TodayReminders, {.kind = ScreenKind::Dialog},
                 [](QWidget* parent, const ScreenContext& c) -> QWidget* {
                     auto* dialog = new TodayRemindersDialog(*c.prompter, *c.clock, programFolder(), parent);
                     // The dialog is filled before the registry gets it, so it already shows its
                     // reminders when first displayed.
                     dialog->fill();
                     return dialog;
                 });
}

} // namespace vd
