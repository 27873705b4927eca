/*
 * Registers each sales screen maker with the shell's registry, where the recharge and till screens
 * carry their rights and the receipt settings open as a dialog. It also gives the member form its
 * opener for the balance history.
 */
#include "sales/sales_screens.h"

#include "members/member_form.h"
#include "sales/catalog_screens.h"
#include "sales/history_screens.h"
#include "sales/receipt_settings_dialog.h"
#include "sales/recharge_screen.h"
#include "sales/sale_screen.h"
#include "sales/till_screen.h"
#include "ui/screen_registry.h"

namespace vd {

void registerSalesScreens(ScreenRegistry& registry) {
    registry.add(ScreenId::Sale, {}, makeSaleScreen);
    registry.add(ScreenId::Recharge, {.right = kRightRecharge}, makeRechargeScreen);
    registry.add(ScreenId::PointsHistory, {}, makePointsHistoryScreen);
    registry.add(ScreenId::BalanceHistory, {}, makeBalanceHistoryScreen);
    MemberFormDialog::setBalanceHistoryOpener(openBalanceHistory);
    registry.add(ScreenId::RechargeHistory, {}, makeRechargeHistoryScreen);
    registry.add(ScreenId::ConsumptionHistory, {}, makeConsumptionHistoryScreen);
    registry.add(ScreenId::RedemptionHistory, {}, makeRedemptionHistoryScreen);
    registry.add(ScreenId::Till, {.right = kRightTill}, makeTillScreen);
    registerCatalogScreens(registry);
    // The maker dereferences the context's prompter, so a receipt settings request needs a context
    // that carries one. It calls readbase on the new dialog before the registry gets it.
    registry.add(ScreenId::ReceiptSettings, {.kind = ScreenKind::Dialog},
                 [](QWidget* parent, const ScreenContext& c) -> QWidget* {
                     auto* dialog = new ReceiptSettingsDialog(*c.prompter, parent);
                     dialog->readbase();
                     return dialog;
                 });
}

} // namespace vd
