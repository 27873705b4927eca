#include "sales/sales_screens.h"

#include "sales/receipt_settings_dialog.h"
#include "ui/screen_registry.h"

namespace vd {

void registerSalesScreens(ScreenRegistry& registry) {
    registry.add(ScreenId::ReceiptSettings, [](QWidget* parent, const ScreenContext& c) -> QWidget* {
        auto* dialog = new ReceiptSettingsDialog(*c.prompter, parent);
        dialog->readbase();
        return dialog;
    });
}

} // namespace vd
