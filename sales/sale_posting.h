#pragma once

#include "sales/posting.h"

#include <QString>
#include <vector>

namespace vd {

class Clock;
class Database;

// How the customer pays a sale.
enum class PaymentMethod { CardBalance, Cash, Other };

// The label stored in `dindang.paywhat` and shown in the confirmation:
// "卡内余额支付", "现金支付", "其它非现金支付方式".
QString paymentLabel(PaymentMethod method);

// One line of the item grid, every cell as shown.
struct SaleLine {
    QString code; // `bm`; a line whose code is blank is not saved
    QString product;
    QString unitPrice;
    QString quantity;
    QString remark;
};

// One settlement as the sale screen holds it when the operator settles.
struct SaleRequest {
    QString card;
    double total = 0;  // before the discount
    double coupon = 0; // deducted after the discount
    double paid = 0;   // the amount paid, as computed or typed
    double points = 0; // points earned, as computed from the paid amount
    PaymentMethod payment = PaymentMethod::Cash;
    QString remark;
    std::vector<SaleLine> lines;
    QString operatorName; // who posts it (`dindang.per`)
};

// The discount and points of a sale at a level: paid = total x discount -
// coupon, rounded to cents; points = paid / ratio, rounded to a whole number
// (0 when the ratio is 0). Rounding is half away from zero.
struct SaleAmounts {
    double paid = 0;
    double points = 0;
};
SaleAmounts saleAmounts(double total, double coupon, double discount, double ratio);
// The points of a paid amount that the operator typed.
double salePoints(double paid, double ratio);

// Settles a sale: in one transaction it takes the serial number, reads the
// member again and checks the card and, for a card payment, the balance
// against the stored values, then writes the order (`dindang`) and its lines
// (`buydemo`), adds the points and the amount to the member and debits the
// balance when paid from the card, writes the points-history row, and credits
// the referrer (`tuiper`) one point per `addnum` yuan paid, with a history row
// of its own. Every row it writes carries the order's serial number (the
// referrer's history row too) and what it changed, so that an undo of the
// order can find and reverse all of it.
//
// Refusals, in this order: a negative amount "实付金额不能小于0"; no card "您还
// 没有输入正确的会员卡号" (also when the member has gone since the lookup); a
// card not in use (locked, lost, expired); a card payment above the balance
// "账户余额不够支付当前消费，请先充值或使用现金支付吧!"; nothing to pay "消费
// 金额必需大于0哦".
class SalePosting {
public:
    explicit SalePosting(Database& dm, ParameterSource parameters = PostingParameters::fromSettings);

    PostingOutcome post(const SaleRequest& request, const Clock& clock);

private:
    Database& dm_;
    ParameterSource parameters_;
};

} // namespace vd
