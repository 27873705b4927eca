#include "screen_catalog.h"

#include "ui/screen_registry.h"

#include "members/level_dialog.h"
#include "members/member_form.h"
#include "members/member_list_screen.h"
#include "sales/sales_screens.h"
#include "reminders/today_reminders_dialog.h"
#include "ui/session.h"

namespace vd {
namespace {

// The member form over `parent`, on one member, in mode 2 (change) or 4 (view).
void openMemberForm(const ScreenContext& c, QWidget* parent, const QString& card, int whatdo) {
    MemberFormDialog form(*c.dm, *c.prompter, *c.clock, parent);
    form.setWhatdo(whatdo);
    form.myiniform();
    if (form.readdate(card))
        form.exec();
}

} // namespace

// The screens built so far. Commands whose screen is not registered open the
// "功能建设中" placeholder.
void registerScreens(ScreenRegistry& registry) {
    registry.add(ScreenId::NewMember, [](QWidget* parent, const ScreenContext& c) -> QWidget* {
        auto* form = new MemberFormDialog(*c.dm, *c.prompter, *c.clock, parent);
        form->setWhatdo(kAddMember);
        form->myiniform();
        return form;
    });
    registry.add(ScreenId::MemberList, [](QWidget* parent, const ScreenContext& c) -> QWidget* {
        MemberListRights rights;
        rights.change = c.session->mypub.granted(kRightEditMember);
        rights.remove = c.session->mypub.granted(kRightDeleteMember);
        auto* list = new MemberListScreen(
            *c.dm, *c.prompter, *c.clock, rights,
            [c, parent](const QString& card, int whatdo) { openMemberForm(c, parent, card, whatdo); },
            parent);
        list->myini();
        return list;
    });
    registry.add(ScreenId::MemberLevels, [](QWidget* parent, const ScreenContext& c) -> QWidget* {
        auto* dialog = new LevelDialog(*c.dm, *c.prompter, parent);
        dialog->myini();
        dialog->listall();
        return dialog;
    });
    registerSalesScreens(registry);
    registerReminderScreens(registry);
}

} // namespace vd
