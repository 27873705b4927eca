/*
 * Opens the cash drawer attached to the receipt printer and records each opening in the audit log.
 */
#include "sales/cash_drawer.h"

#include "data/audit_log.h"
#include "data/settings.h"
#include "sales/receipt_printing.h"
#include "util/clock.h"
#include "util/prompter.h"

namespace vd::cash_drawer {

bool opensAfterPayment() {
    const settings::ReceiptPrinter::Values printer = settings::ReceiptPrinter::read();
    // Opening after payment needs both an ESC/POS printer and its drawer setting turned on.
    return printer.escpos() && printer.drawer;
}

void recordOpening(Database& dm, const Clock& clock, const QString& operatorName, const QString& serial) {
    // An empty serial marks an opening without a sale and chooses the other audit text.
    recordAudit(dm, {kAuditDrawer, operatorName, clock.now(), serial,
                     serial.isEmpty() ? QStringLiteral("无交易开钱箱") : QStringLiteral("收款后开钱箱"),
                     QString(), QString(), QString(), QString()});
}

void openWithoutSale(Database& dm, const Clock& clock, Prompter& prompter, ReceiptOutput& output,
                     const QString& operatorName) {
    if (!settings::ReceiptPrinter::read().escpos()) {
        prompter.warn(QStringLiteral("钱箱接在小票打印机上：请先在“POS小票设定”中选择ESC/POS小票打印机"));
        return;
    }
    // The opening is logged only when openDrawer reports success.
    if (output.openDrawer(nullptr))
        recordOpening(dm, clock, operatorName, QString());
}

} // namespace vd::cash_drawer
