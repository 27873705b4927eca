#pragma once

#include "sales/receipt_files.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace vd {

class Clock;
class Database;
class ReceiptText;

// When a receipt is made: at the counter right after the transaction, or again
// from a history list. Only the sale receipt tells them apart ("打印时间" or
// "重打时间"); a redemption receipt always says "重打时间".
enum class ReceiptOccasion { Counter, History };

// Builds the receipts of sales, recharges and redemptions from the stored rows
// of one serial number, as they are at the moment of building: a reprint shows
// the member's current name, points and level. Returns the receipt file's bytes
// (code page 936, CR LF line ends). Reads the receipt title from mypos.ini and
// the footer from posdem.txt. Database failures throw DbError.
class ReceiptBuilder {
public:
    ReceiptBuilder(Database& dm, const Clock& clock);

    // The receipt of `kind`; nothing when there is nothing to print (a recharge
    // receipt without a card number).
    std::optional<QByteArray> build(ReceiptKind kind, ReceiptOccasion occasion, const QString& card,
                                    const QString& serial) const;

    QByteArray sale(const QString& card, const QString& serial, ReceiptOccasion occasion) const;
    std::optional<QByteArray> recharge(const QString& card, const QString& serial) const;
    QByteArray redemption(const QString& card, const QString& serial) const;

private:
    void memberBlock(ReceiptText& text, const QString& card) const;
    void footer(ReceiptText& text) const;
    QString now() const;

    Database& dm_;
    const Clock& clock_;
};

} // namespace vd
