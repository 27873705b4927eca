/*
 * Undoes a settled sale order. readOrder gathers the order row and the points the order credited
 * to each member, taken from the points history the sale wrote. check runs the refusal tests
 * without locks so the undo dialog can show the order or the reason it cannot be undone. reverse
 * runs the same tests again on locked rows inside a transaction handed to retryWrites, and only
 * then writes anything. Its writes restore the members' points, spending and balance, add history
 * rows, delete the order and its lines, and log the undo.
 */
#include "sales/sale_reversal.h"

#include "data/balance_history.h"
#include "data/data_module.h"
#include "members/member_record.h"
#include "sales/posting_rows.h"
#include "util/clock.h"
#include "util/values.h"

#include <algorithm>
#include <map>
#include <vector>

namespace vd {

namespace {

using posting::appendPointsRow;
using posting::isStored;
using posting::lockMember;

// Rounds to cents, half away from zero, the same rounding the sale amounts use.
double cents(double amount) {
    return roundHalfAway(amount, 2);
}

QString notFoundText() {
    return QStringLiteral("没有找到该订单，无法撤消");
}

QString tooOldText() {
    return QStringLiteral("只能撤消最近7天的订单");
}

QString pointsSpentText() {
    return QStringLiteral("该订单获得的积分已被使用，无法撤消");
}

QString memberGoneText() {
    return QStringLiteral("该订单的会员已不存在，无法撤消");
}

// The order and what it gave whom, read inside the transaction.
struct OrderFacts {
    // The first `dindang` row with the serial, with every column as stored.
    Row order;
    // Points the order credited to each member: the buyer's `getjifen`, and
    // each referral credit, read from the points history the sale wrote.
    std::map<QString, double> credits;
    // Card of the last referral row seen; with several referral rows this is the last one's card.
    QString referrer;
    // Sum of every referral row's `chgnum`, stored as `tuijifen` in the undo log.
    double referrerPoints = 0;
};

// With lock set, the dialect's row-lock clause is appended so reverse holds the order row until
// commit; check passes false and only reads. Returns nullopt when no order carries the serial.
std::optional<OrderFacts> readOrder(Database& dm, const QString& serial, bool lock) {
    const auto order =
        dm.selectOne(QStringLiteral("SELECT * FROM dindang WHERE lsh = ? ORDER BY id LIMIT 1") +
                         (lock ? dm.dialect().forUpdate() : QString()),
                     {serial});
    if (!order)
        return std::nullopt;
    OrderFacts facts{*order, {}, {}, 0};
    // Trimmed so it compares equal to the trimmed cards of the history rows below.
    const QString buyer = trimmed(order->text("cardnum"));
    // The buyer's credit comes from the order's `getjifen`; the buyer's own history row is skipped
    // in the loop below.
    facts.credits[buyer] = order->num("getjifen");
    // The sale wrote the buyer's row first, then the referrer's: every row of
    // the serial after the buyer's first one is a referral credit.
    bool buyerSeen = false;
    // Example: rows (buyer, 10) then (B, 2) give credits {buyer: getjifen, B: 2}, referrer B and
    // referrerPoints 2. A later row for the buyer's card is counted as a referral credit and adds
    // to the buyer's entry.
    for (const Row& row : dm.select(QStringLiteral("SELECT cardnum, chgnum FROM mingxi WHERE lsh = ? AND "
                                                   "type = 1 ORDER BY id"),
                                    {serial})) {
        const QString card = trimmed(row.text("cardnum"));
        if (card == buyer && !buyerSeen) {
            buyerSeen = true;
            continue;
        }
        facts.credits[card] += row.num("chgnum");
        facts.referrer = card;
        facts.referrerPoints += row.num("chgnum");
    }
    return facts;
}

// A missing or invalid purchase time counts as too old. The cutoff is kUndoDays x 86400 seconds
// before now, worked in qint64. An order bought exactly at the cutoff still passes, because the
// test is strict.
bool tooOld(const Row& order, const Clock& clock) {
    const QDateTime bought = order.time("buytime");
    return !bought.isValid() || bought < clock.now().addSecs(-qint64(SaleReversal::kUndoDays) * 24 * 3600);
}

} // namespace

// Any method other than ToCard gives the cash label.
QString refundLabel(RefundMethod method) {
    return method == RefundMethod::ToCard ? QStringLiteral("转到会员卡内余额")
                                          : QStringLiteral("现金退还客户");
}

SaleReversal::SaleReversal(Database& dm) : dm_(dm) {}

SaleReversal::Check SaleReversal::check(const QString& serial, const Clock& clock) {
    // Reads without locks, so the answer can change before reverse runs; reverse repeats every
    // test.
    Check result;
    const auto facts = readOrder(dm_, trimmed(serial), false);
    if (!facts) {
        result.refusal = notFoundText();
        return result;
    }
    const Row& order = facts->order;
    // Filled before the time and member tests, so the dialog can still show the order when it is
    // refused.
    result.order = {trimmed(order.text("lsh")), trimmed(order.text("cardnum")), order.time("buytime"),
                    order.num("dopay"), order.num("getjifen")};
    if (tooOld(order, clock)) {
        result.refusal = tooOldText();
        return result;
    }
    // The same reasons in the same order as the undo gives them.
    const auto buyer = findMember(dm_, result.order.card);
    if (!buyer) {
        result.refusal = memberGoneText();
        return result;
    }
    for (const auto& [card, points] : facts->credits) {
        // The buyer found above is reused. A card with no member left, such as a departed
        // referrer, is skipped, as reverse does.
        const auto member = card == result.order.card ? buyer : findMember(dm_, card);
        if (!member)
            continue;
        // Points are spent when the member now holds fewer than the order credited.
        if (member->jifen < points) {
            result.refusal = pointsSpentText();
            return result;
        }
    }
    return result;
}

PostingOutcome SaleReversal::reverse(const SaleReversalRequest& request, const Clock& clock) {
    const QString serial = trimmed(request.serial);
    // An empty serial is refused before any transaction opens.
    if (serial.isEmpty())
        return PostingOutcome::refused(notFoundText());
    const bool toCard = request.refund == RefundMethod::ToCard;

    return retryWrites(dm_, [&]() -> PostingOutcome {
        Transaction tx(dm_);
        const auto facts = readOrder(dm_, serial, true);
        // Every refusal in this lambda returns before the first write.
        if (!facts)
            return PostingOutcome::refused(notFoundText());
        const Row& order = facts->order;
        if (tooOld(order, clock))
            return PostingOutcome::refused(tooOldText());
        const QString buyerCard = trimmed(order.text("cardnum"));
        const auto buyer = lockMember(dm_, buyerCard);
        if (!buyer)
            return PostingOutcome::refused(memberGoneText());

        // Every member whose points the order raised, locked, and checked that
        // the points are still there to take back. A referrer who has left
        // keeps nothing to take back.
        struct Reversal {
            Member member;
            double points;
        };
        std::vector<Reversal> reversals;
        // All members are locked and checked before anything is written, so one refusal leaves
        // every member untouched.
        for (const auto& [card, points] : facts->credits) {
            const auto member = card == buyerCard ? buyer : lockMember(dm_, card);
            if (!member)
                continue;
            if (member->jifen < points)
                return PostingOutcome::refused(pointsSpentText());
            reversals.push_back({*member, points});
        }

        const QDateTime now = clock.now();
        const double paid = order.num("dopay");
        // Card refund example: `yuer` 50 with `dopay` 30.5 gives 80.5. A cash refund reports the
        // balance unchanged.
        const double balance = toCard ? cents(buyer->yuer + paid) : buyer->yuer;
        // Clamped at zero: `paycount` 20 with `dopay` 30 gives 0 rather than -10.
        const double spending = std::max(0.0, cents(buyer->paycount - paid));
        // Starts as the buyer's current points and is replaced when the buyer's reversal runs
        // below.
        double buyerPoints = buyer->jifen;
        const QString text = QStringLiteral("撤消订单:") + serial;
        for (const Reversal& r : reversals) {
            const double after = r.member.jifen - r.points;
            if (r.member.id == buyer->id) {
                // The buyer gets one update covering points, spending and balance. For a cash
                // refund, the `yuer` value as read is written back.
                dm_.exec(QStringLiteral("UPDATE member SET jifen = ?, paycount = ?, yuer = ? WHERE id = ?"),
                         {after, spending,
                          toCard ? QVariant(balance) : buyer->columns.value(QStringLiteral("yuer")),
                          buyer->id});
                buyerPoints = after;
            } else {
                dm_.exec(QStringLiteral("UPDATE member SET jifen = ? WHERE id = ?"), {after, r.member.id});
            }
            appendPointsRow(
                dm_, {trimmed(r.member.cardnum), serial, now, r.member.jifen, 0.0 - r.points, text, 1});
        }

        // A balance-history row is written only when the money goes back onto the card.
        if (toCard)
            appendBalanceRow(dm_, {buyerCard, serial, now, buyer->yuer, paid, balanceKind::undoRefund,
                                   trimmed(request.operatorName), text});
        dm_.exec(QStringLiteral("DELETE FROM buydemo WHERE lsh = ?"), {serial});
        dm_.exec(QStringLiteral("DELETE FROM dindang WHERE lsh = ?"), {serial});
        // The order row is deleted in this same transaction, so its amounts, payment label,
        // referral and operator are copied from the row read earlier. Both `backpay` and `dopay`
        // receive the paid amount.
        dm_.exec(QStringLiteral(
                     "INSERT INTO undolog (lsh, cardnum, undotime, per, backway, backpay, dem, "
                     "buytime, willpay, dopay, youhuiquan, getjifen, paywhat, tuiper, tuijifen, buyper) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {serial, buyerCard, now, trimmed(request.operatorName), refundLabel(request.refund), paid,
                  trimmed(request.remark), order.value(QStringLiteral("buytime")), order.num("willpay"), paid,
                  order.num("youhuiquan"), order.num("getjifen"), trimmed(order.text("paywhat")),
                  facts->referrer, facts->referrerPoints, trimmed(order.text("per"))});
        // The commit is given a check that looks up the new undo-log row by serial, card and undo
        // time.
        tx.commit([&] { return isStored(dm_, "undolog", serial, buyerCard, "undotime", now); });
        return PostingOutcome::posted(serial, balance, buyerPoints);
    });
}

} // namespace vd
