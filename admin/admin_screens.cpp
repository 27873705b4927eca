/*
 * Registers seven administration screens with the screen registry. Each entry pairs a ScreenId
 * with options naming the right it needs and whether it opens as a dialog. It also supplies a
 * factory lambda that builds the widget from the shared ScreenContext when the registry calls it
 * with a parent. The factories dereference the context's database, prompter, session or clock, so
 * those pointers must be set by the time a screen is built. Several factories call prepare() or
 * load() before returning, so the widget arrives already filled.
 */
#include "admin/admin_screens.h"

#include "admin/data_check_dialog.h"
#include "admin/field_extension_screen.h"
#include "admin/maintenance_dialogs.h"
#include "admin/settings_screens.h"
#include "admin/users_dialog.h"
#include "data/data_module.h"
#include "ui/screen_registry.h"

namespace vd {

void registerAdminScreens(ScreenRegistry& registry) {
    // Users and ShopInfo name no right in their options, unlike the other five entries.
    registry.add(ScreenId::Users, {.kind = ScreenKind::Dialog},
                 [](QWidget* parent, const ScreenContext& c) -> QWidget* {
                     auto* dialog = new UsersDialog(*c.dm, *c.prompter, *c.session, parent);
                     dialog->prepare();
                     return dialog;
                 });
    // Clearing data and the data check below ask for the same right, kRightClearData.
    registry.add(ScreenId::ClearData, {.right = kRightClearData, .kind = ScreenKind::Dialog},
                 [](QWidget* parent, const ScreenContext& c) -> QWidget* {
                     return new ClearDataDialog(*c.dm, *c.prompter, *c.clock, parent);
                 });
    // Parameters sets no kind, so it takes the options' default kind rather than
    // ScreenKind::Dialog.
    registry.add(ScreenId::Parameters, {.right = kRightParameters},
                 [](QWidget* parent, const ScreenContext& c) -> QWidget* {
                     auto* screen =
                         new ParametersScreen(*c.prompter, !c.dm->dialect().hasDatabaseFiles(), parent);
                     screen->load();
                     return screen;
                 });
    registry.add(ScreenId::ShopInfo, {.kind = ScreenKind::Dialog},
                 [](QWidget* parent, const ScreenContext& c) -> QWidget* {
                     auto* dialog = new ShopInfoDialog(*c.prompter, parent);
                     dialog->load();
                     return dialog;
                 });
    registry.add(ScreenId::FieldExtension, {.right = kRightFields, .kind = ScreenKind::Dialog},
                 [](QWidget* parent, const ScreenContext& c) -> QWidget* {
                     auto* dialog = new FieldExtensionScreen(*c.dm, *c.prompter, parent);
                     dialog->prepare();
                     return dialog;
                 });
    // Backup is gated by kRightRestore.
    registry.add(ScreenId::Backup, {.right = kRightRestore, .kind = ScreenKind::Dialog},
                 [](QWidget* parent, const ScreenContext& c) -> QWidget* {
                     return new BackupDialog(*c.dm, *c.prompter, *c.clock, parent);
                 });
    registry.add(ScreenId::DataCheck, {.right = kRightClearData, .kind = ScreenKind::Dialog},
                 [](QWidget* parent, const ScreenContext& c) -> QWidget* {
                     return new DataCheckDialog(*c.dm, *c.prompter, parent);
                 });
}

} // namespace vd
