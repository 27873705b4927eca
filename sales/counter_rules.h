#pragma once

#include "sales/counter_catalogue.h"
#include "sales/redemption_posting.h"
#include "sales/sale_posting.h"

#include <QString>
#include <functional>
#include <vector>

// The counter's rules without its widgets: the checks the sale page makes
// before it hands a settlement to SalePosting, and the redemption basket with
// the checks before RedemptionPosting. The postings check the stored values
// again when they write; these checks tell the operator early, in the order
// and with the words the counter has always used.
namespace vd {

// The question before a sale is settled: "确定要结算吗？ 结算方式 " and the label.
QString settleQuestion(PaymentMethod payment);

// The checks before the confirmation, in order: a negative amount, no member
// looked up, a card not in use (`cardUsable` is asked only when the first two
// pass). Empty when they pass.
QString saleRefusalBeforeConfirm(double paid, const QString& card, const std::function<bool()>& cardUsable);

// The checks after the confirmation: a card payment above the balance read at
// the lookup, then nothing to pay. Empty when they pass.
QString saleRefusalAfterConfirm(PaymentMethod payment, double paid, double balanceAtLookup);

// One basket line, every cell as shown.
struct BasketLine {
    QString gift;
    QString name;
    QString points;
    QString quantity;

    bool blank() const;
};

// The gifts collected for a redemption. It always holds at least one line; a
// fresh or emptied basket holds one blank line, which the next gift fills.
class RedemptionBasket {
public:
    RedemptionBasket() { clear(); }

    const std::vector<BasketLine>& lines() const { return lines_; }
    void clear();

    // Whether a line holds this gift (numbers compared trimmed).
    bool contains(const QString& gift) const;
    // Puts the gift, one piece, into the blank last line or a new one. False,
    // with nothing changed, when the gift is already in the basket or has no
    // number.
    bool add(const GiftItem& gift);
    // Removes a line; the only line is emptied instead.
    void remove(int row);
    // The refusal of a typed quantity for a gift with `stock` pieces left, or
    // empty when it may be taken.
    static QString quantityRefusal(const QString& answer, qint64 stock);
    // Sets a line's quantity to the trimmed answer (checked with quantityRefusal).
    void setQuantity(int row, const QString& answer);

    // Points per piece times pieces over the lines; a cell that is not a whole
    // number counts as 0.
    qint64 total() const;
    // The lines with a gift number, for the posting.
    std::vector<RedemptionLine> requestLines() const;

private:
    std::vector<BasketLine> lines_;
};

// The pieces left of a gift as the gift list shows them: the "剩余数量" of the
// row with this number as a whole number; 0 when it is not listed or not a
// whole number.
qint64 listedStock(const std::vector<GiftItem>& listed, const QString& gift);

// The checks before the redemption question, in order: an empty basket, no
// card typed, too few points, a card not in use. `points` and `cardUsable` are
// asked only when the checks before them pass. Empty when they pass.
QString redemptionRefusal(qint64 total, const QString& card, const std::function<qint64()>& points,
                          const std::function<bool()>& cardUsable);

} // namespace vd
