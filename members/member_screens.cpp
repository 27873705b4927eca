/*
 * Registers the member screens. Each one comes with the right it needs, its mode or kind, and a
 * factory that builds the widget from the services in ScreenContext.
 */
#include "members/member_screens.h"

#include "members/care_screens.h"
#include "members/level_dialog.h"
#include "members/member_form.h"
#include "members/member_list_screen.h"
#include "ui/screen_registry.h"

namespace vd {

void registerMemberScreens(ScreenRegistry& registry) {
    registry.add(ScreenId::NewMember, {.right = kRightAddMember, .mode = kAddMember},
                 [](QWidget* parent, const ScreenContext& c) -> QWidget* {
                     auto* form =
                         new MemberFormDialog(*c.dm, *c.prompter, *c.clock, *c.dialogs, c.session, parent);
                     // The mode is set before prepare, so preparation already sees it.
                     form->setMode(c.mode);
                     form->prepare();
                     return form;
                 });
    registry.add(ScreenId::MemberList, {}, [](QWidget* parent, const ScreenContext& c) -> QWidget* {
        auto* list = new MemberListScreen(*c.dm, *c.prompter, *c.clock, *c.dialogs, c.session, parent);
        list->prepare();
        return list;
    });
    registry.add(ScreenId::MemberLevels, {.right = LevelDialog::kRight, .kind = ScreenKind::Dialog},
                 [](QWidget* parent, const ScreenContext& c) -> QWidget* {
                     auto* dialog = new LevelDialog(*c.dm, *c.prompter, parent);
                     // A new level is started before the list of levels is loaded.
                     dialog->startNewLevel();
                     dialog->reloadLevels();
                     return dialog;
                 });
    // These two pass ready factory functions with default options, so no right is set for them
    // here.
    registry.add(ScreenId::Birthdays, {}, makeBirthdayScreen);
    registry.add(ScreenId::Referrals, {}, makeReferralReportScreen);
}

} // namespace vd
