/*
 * Turns a receipt request into output. The builder renders the bytes from stored rows, the bytes
 * are written to the receipt's file, and that file is read back and handed to the ReceiptOutput to
 * print or preview. drawerOpened_ is reset at each issue and is set only from what the output
 * reports.
 */
#include "sales/receipts.h"

#include "data/settings.h"
#include "sales/receipt_printing.h"

#include <QDir>
#include <QFile>

namespace vd {

Receipts::Receipts(Database& dm, const Clock& clock, ReceiptOutput& output)
    : builder_(dm, clock), output_(output) {}

bool Receipts::issue(ReceiptKind kind, ReceiptOccasion occasion, const QString& card, const QString& serial,
                     bool openDrawer) {
    drawerOpened_ = false;
    const std::optional<QByteArray> receipt = builder_.build(kind, occasion, card, serial);
    // An empty build writes no file and leaves drawerOpened_ false.
    if (!receipt)
        return false;
    if (const WriteResult written = writeReceiptFile(kind, *receipt); !written)
        throw ReceiptError(written.error());
    const bool alwaysPreview = kind == ReceiptKind::Sale && occasion == ReceiptOccasion::History;
    printFile(receiptFilePath(kind), !alwaysPreview && settings::SystemParameters::prtpos(), openDrawer);
    return true;
}

void Receipts::printFile(const QString& path, bool direct, bool openDrawer) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReceiptError(
            QStringLiteral("无法读取文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    const ReceiptDocument receipt = ReceiptDocument::fromFile(file.readAll(), ReceiptPage::fromSettings());
    // When printing directly, the drawer command travels with the receipt in one openDrawer call,
    // and print is not called as well.
    if (openDrawer && direct) {
        drawerOpened_ = output_.openDrawer(&receipt);
        return;
    }
    if (openDrawer)
        drawerOpened_ = output_.openDrawer(nullptr);
    if (direct)
        output_.print(receipt);
    else
        output_.preview(receipt);
}

} // namespace vd
