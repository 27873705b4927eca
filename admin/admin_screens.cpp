#include "admin/admin_screens.h"

#include "ui/screen_registry.h"

namespace vd {

// Screens without a maker are declared with their rights and kind; they open
// as the "功能建设中" placeholder until they are built.
void registerAdminScreens(ScreenRegistry& registry) {
    registry.add(ScreenId::Users, {.kind = ScreenKind::Dialog});
    registry.add(ScreenId::ClearData, {.right = kRightClearData, .kind = ScreenKind::Dialog});
    registry.add(ScreenId::Parameters, {.right = kRightParameters});
    registry.add(ScreenId::ShopInfo, {.kind = ScreenKind::Dialog});
    registry.add(ScreenId::Backup, {.right = kRightRestore, .kind = ScreenKind::Dialog});
}

} // namespace vd
