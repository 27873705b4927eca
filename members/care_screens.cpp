/*
 * Builds the birthday list and referral report screens from the services in the shared
 * ScreenContext, calling prepare() on each before handing it to the caller, which becomes
 * responsible for it through the parent.
 */
#include "members/care_screens.h"

#include "members/birthday_screen.h"
#include "members/referral_report_screen.h"
#include "ui/screen_registry.h"

namespace vd {

QWidget* makeBirthdayScreen(QWidget* parent, const ScreenContext& context) {
    auto* screen = new BirthdayScreen(*context.dm, *context.prompter, *context.clock, parent);
    screen->prepare();
    return screen;
}

QWidget* makeReferralReportScreen(QWidget* parent, const ScreenContext& context) {
    auto* screen = new ReferralReportScreen(*context.dm, *context.prompter, *context.dialogs, parent);
    screen->prepare();
    return screen;
}

} // namespace vd
