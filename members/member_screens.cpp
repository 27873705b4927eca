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
                     auto* form = new MemberFormDialog(*c.dm, *c.prompter, *c.clock, *c.dialogs, parent);
                     form->setMode(c.mode);
                     form->prepare();
                     return form;
                 });
    registry.add(ScreenId::MemberList, {}, [](QWidget* parent, const ScreenContext& c) -> QWidget* {
        MemberListRights rights;
        rights.change = c.session->rights.granted(kRightEditMember);
        rights.remove = c.session->rights.granted(kRightDeleteMember);
        auto* list = new MemberListScreen(*c.dm, *c.prompter, *c.clock, *c.dialogs, rights, parent);
        list->prepare();
        return list;
    });
    registry.add(ScreenId::MemberLevels, {.right = kRightLevels, .kind = ScreenKind::Dialog},
                 [](QWidget* parent, const ScreenContext& c) -> QWidget* {
                     auto* dialog = new LevelDialog(*c.dm, *c.prompter, parent);
                     dialog->startNewLevel();
                     dialog->reloadLevels();
                     return dialog;
                 });
    registry.add(ScreenId::FieldExtension, {.right = kRightFields, .kind = ScreenKind::Dialog});
    registry.add(ScreenId::Birthdays, {}, makeBirthdayScreen);
    registry.add(ScreenId::Referrals, {}, makeReferralReportScreen);
}

} // namespace vd
