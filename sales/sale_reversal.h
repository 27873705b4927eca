#pragma once

#include "sales/posting.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace vd {

class Clock;
class Database;

// Where the paid amount of an undone order goes.
enum class RefundMethod { ToCard, Cash };

// "转到会员卡内余额" or "现金退还客户", as the undo dialog offers them and
// `undolog.backway` stores them.
QString refundLabel(RefundMethod method);

// An order that may be undone, as the undo dialog shows it.
struct UndoableOrder {
    QString serial;
    QString card;
    QDateTime bought;
    double refund = 0; // `dopay`, the amount paid
    double points = 0; // `getjifen`
};

// What the operator confirmed in the undo dialog.
struct SaleReversalRequest {
    QString serial;
    RefundMethod refund = RefundMethod::ToCard;
    QString remark;
    QString operatorName;
};

// Undoes a sale order as a whole, the reverse of SalePosting::post. In one
// transaction it reads the order and the buyer again and locks them, then:
// takes the order's points back from the buyer (`jifen` minus `getjifen`) and
// its amount off the spending total (`paycount` minus `dopay`); puts the amount
// on the balance when the refund goes to the card (a cash refund leaves the
// balance alone); takes the referrer's credit from that order back; deletes the
// order (`dindang`) and its lines (`buydemo`); appends to the points history a
// row per member whose points changed, "撤消订单:" + serial, so that each
// member's history still adds up to the points held; and records the undo in
// `undolog` with the order's amounts as they were.
//
// Refusals, with nothing written: no such order "没有找到该订单，无法撤消"; an
// order bought more than 7 days (7 x 24 hours) before now "只能撤消最近7天的订
// 单"; points earned by the order that the buyer or the referrer no longer
// holds "该订单获得的积分已被使用，无法撤消"; a buyer who is no longer a
// member "该订单的会员已不存在，无法撤消". A database failure throws DbError,
// and nothing is written either.
class SaleReversal {
public:
    static constexpr int kUndoDays = 7;

    explicit SaleReversal(Database& dm);

    // The order behind a serial number as it stands, for the undo dialog, or
    // the refusal when it cannot be undone now. Reads only.
    struct Check {
        UndoableOrder order;
        QString refusal; // empty when the order can be undone
        explicit operator bool() const { return refusal.isEmpty(); }
    };
    Check check(const QString& serial, const Clock& clock);

    // Undoes the order. The outcome carries the buyer's balance and points after it.
    PostingOutcome reverse(const SaleReversalRequest& request, const Clock& clock);

private:
    Database& dm_;
};

} // namespace vd
