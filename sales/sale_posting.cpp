/*
 * Computes the amounts a sale shows and posts a sale against a member card. saleAmounts derives
 * the amount paid from the total, discount and coupon, rounded to cents, and the points from it.
 * SalePosting::post checks the paid amount and card first, then inside retryWrites opens a
 * transaction and takes a serial number. It locks the member, checks the card and balance, and
 * writes the order, its lines, the member's totals and the balance and points history. It also
 * credits any referrer before committing.
 */
#include "sales/sale_posting.h"

#include "data/balance_history.h"
#include "data/data_module.h"
#include "data/serial_numbers.h"
#include "members/card_status.h"
#include "sales/posting_rows.h"
#include "util/clock.h"
#include "util/pinyin.h"
#include "util/values.h"

#include <cmath>

namespace vd {

namespace {

using posting::appendPointsRow;
using posting::lockMember;
using posting::PointsChange;

// Half away from zero to two decimals.
double cents(double amount) {
    return roundHalfAway(amount, 2);
}

} // namespace

// The text stored in the order's paywhat column; a value outside the three cases gives an empty
// string.
QString paymentLabel(PaymentMethod method) {
    switch (method) {
    case PaymentMethod::CardBalance:
        return QStringLiteral("卡内余额支付");
    case PaymentMethod::Cash:
        return QStringLiteral("现金支付");
    case PaymentMethod::Other:
        return QStringLiteral("其它非现金支付方式");
    }
    return {};
}

// A zero, infinite or NaN ratio gives 0 points, as does a non-finite quotient. Example: 100 paid
// at ratio 4 gives 25.
double salePoints(double paid, double ratio) {
    if (ratio == 0 || !std::isfinite(ratio))
        return 0;
    const double points = roundHalfAway(cents(paid) / ratio);
    return std::isfinite(points) ? points : 0;
}

SaleAmounts saleAmounts(double total, double coupon, double discount, double ratio) {
    // The discount multiplies and the coupon is subtracted. Example: total 200, discount 0.9 and
    // coupon 20 give 160.00. The result can be negative; post refuses that.
    const double paid = cents(total * discount - coupon);
    return {paid, salePoints(paid, ratio)};
}

SalePosting::SalePosting(Database& dm, ParameterSource parameters)
    : dm_(dm), parameters_(std::move(parameters)) {}

PostingOutcome SalePosting::post(const SaleRequest& request, const Clock& clock) {
    const double paid = cents(request.paid);
    // The caller's points are only rounded, never recomputed from a ratio here.
    const double points = roundHalfAway(request.points);
    const QString card = trimmed(request.card);
    // These two refusals come before any database work. A paid amount of 0 passes here and is
    // refused only after the member checks.
    if (paid < 0)
        return PostingOutcome::refused(QStringLiteral("实付金额不能小于0"));
    if (card.isEmpty())
        return PostingOutcome::refused(QStringLiteral("您还没有输入正确的会员卡号"));
    // Read once outside the retried part. 0, also used when there is no parameter source, turns
    // off referrer credit.
    const int addnum = parameters_ ? parameters_().addnum : 0;
    const QString label = paymentLabel(request.payment);
    const bool fromCard = request.payment == PaymentMethod::CardBalance;

    return retryWrites(dm_, [&]() -> PostingOutcome {
        Transaction tx(dm_);
        const QString serial = getautonum(dm_, clock);
        const auto member = lockMember(dm_, card);
        if (!member)
            return PostingOutcome::refused(QStringLiteral("您还没有输入正确的会员卡号"));
        if (!usableCard(*member, clock))
            return PostingOutcome::refused(unusableCardText());
        const double balance = member->yuer;
        // The balance is checked only for card payment; paying exactly the balance is allowed.
        if (fromCard && paid > balance)
            return PostingOutcome::refused(
                QStringLiteral("账户余额不够支付当前消费，请先充值或使用现金支付吧!"));
        if (paid <= 0)
            return PostingOutcome::refused(QStringLiteral("消费金额必需大于0哦"));

        const QDateTime now = clock.now();
        const QString name = trimmed(member->name);
        // The name's pinyin initials go into dindang.py.
        const QString py = pinyinInitials(name);
        dm_.exec(
            QStringLiteral(
                "INSERT INTO dindang (lsh, cardnum, memname, py, xflx, buytime, willpay, dopay, "
                "youhuiquan, getjifen, paywhat, dem, per) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {serial, card, name, py, trimmed(member->memdeji), now, cents(request.total), paid,
             cents(request.coupon), points, label, trimmed(request.remark), trimmed(request.operatorName)});
        for (const SaleLine& line : request.lines) {
            // Lines with a blank code are not stored; other cells are stored as shown in the grid.
            if (trimmed(line.code).isEmpty())
                continue;
            dm_.exec(
                QStringLiteral("INSERT INTO buydemo (lsh, bm, canping, danjia, mynum, dem, da) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {serial, line.code, line.product, line.unitPrice, line.quantity, line.remark, now.date()});
        }

        const qint64 id = member->id;
        const double before = member->jifen;
        // Cash and other payments leave the balance unchanged and return the stored value.
        const double newBalance = fromCard ? cents(balance - paid) : balance;
        dm_.exec(QStringLiteral("UPDATE member SET jifen = ?, paycount = ?, yuer = ? WHERE id = ?"),
                 {before + points, cents(member->paycount + paid),
                  fromCard ? QVariant(newBalance) : member->columns.value(QStringLiteral("yuer")), id});
        // Only card payments get a balance-history row, with a change of minus the amount paid.
        if (fromCard)
            appendBalanceRow(dm_,
                             {card, serial, now, balance, 0.0 - paid, balanceKind::cardPayment,
                              trimmed(request.operatorName),
                              QStringLiteral("订单号:%1 卡内余额支付%2元").arg(serial, plainNumber(paid))});
        // A points row is written for every sale, even when it earns 0 points.
        appendPointsRow(dm_, {card, serial, now, before, points,
                              QStringLiteral("订单号:%1 消费实付%2元，获得积分%3")
                                  .arg(serial, plainNumber(paid), plainNumber(points)),
                              1});

        double pointsAfter = before + points;

        // The referrer earns one point per `addnum` yuan paid, a partial step
        // none; a credit of 0 is still recorded. The row carries the order's
        // serial number, so that undoing the order finds it.
        const QString referrer = trimmed(member->tuiper);
        if (!referrer.isEmpty() && addnum > 0) {
            // The referrer is found by card number; when no member has it, no credit and no row
            // are written.
            if (const auto credited = lockMember(dm_, referrer)) {
                // Example: 250 paid with addnum 100 earns the referrer 2 points.
                const double bonus = std::trunc(paid / addnum);
                const double had = credited->jifen;
                dm_.exec(QStringLiteral("UPDATE member SET jifen = ? WHERE id = ?"),
                         {had + bonus, credited->id});
                appendPointsRow(dm_, {referrer, serial, now, had, bonus,
                                      QStringLiteral("下线会员:%1 消费实付%2元，获得积分%3")
                                          .arg(card, plainNumber(paid), plainNumber(bonus)),
                                      1});
                // The member row was reread by lockMember after the first update, so the reported
                // points take the later value.
                if (credited->id == id) // the member referred itself
                    pointsAfter = had + bonus;
            }
        }
        // An order undone meanwhile by another counter has moved to undolog.
        tx.commit([&] {
            return posting::isStored(dm_, "dindang", serial, card, "buytime", now) ||
                   posting::isStored(dm_, "undolog", serial, card, "buytime", now);
        });
        // Returns the balance after the sale and the member's points, including any self-referral
        // credit.
        return PostingOutcome::posted(serial, newBalance, pointsAfter);
    });
}

} // namespace vd
