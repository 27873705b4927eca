#pragma once

#include "sales/receipt_builder.h"

#include <QString>
#include <stdexcept>

namespace vd {

class Clock;
class Database;
class ReceiptOutput;

// A receipt file that could not be written or read; what() is the text the
// operator is shown (UTF-8).
class ReceiptError : public std::runtime_error {
public:
    explicit ReceiptError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// What the counter and the history screens call to give the customer a receipt:
// build it from the stored rows, write its file (pr.txt or prchong.txt) and print
// it. Printing goes straight to the default printer when the parameter `prtpos`
// is on and to the preview otherwise; a sale receipt reprinted from the
// consumption history always opens the preview.
class Receipts {
public:
    Receipts(Database& dm, const Clock& clock, ReceiptOutput& output);

    // False when there was nothing to print (a recharge receipt without a card
    // number). Throws ReceiptError when the file cannot be written, DbError when
    // the rows cannot be read.
    // With `openDrawer`, the cash drawer opens too: in the same go as the
    // receipt when it prints at once, before the preview otherwise.
    bool issue(ReceiptKind kind, ReceiptOccasion occasion, const QString& card, const QString& serial,
               bool openDrawer = false);

    // Prints a receipt file as it is, with the margins and the font size of
    // mypos.ini: at once when `direct`, else in the preview. Throws ReceiptError
    // when the file cannot be read.
    void printFile(const QString& path, bool direct, bool openDrawer = false);

    // Whether the last issue() opened the cash drawer.
    bool drawerOpened() const { return drawerOpened_; }

private:
    ReceiptBuilder builder_;
    ReceiptOutput& output_;
    bool drawerOpened_ = false;
};

} // namespace vd
