/*
 * Posts a recharge. The amounts are rounded and checked first. Then, inside retryWrites, one
 * transaction takes the serial, locks and rechecks the member, writes the new balance, the inpay
 * row and a balance-history row, and commits once the inpay row is found stored. The outcome
 * carries the serial, the new balance and the member's points as read.
 */
#include "sales/recharge_posting.h"

#include "data/balance_history.h"
#include "data/data_module.h"
#include "data/serial_numbers.h"
#include "members/card_status.h"
#include "sales/posting_rows.h"
#include "util/clock.h"
#include "util/values.h"

namespace vd {

QString rechargeText(double amount, double bonus, const QString& remark) {
    // With no bonus, the remark is stored untrimmed. For example, amount 100, bonus 20 and remark
    // " vip" give "充100, 送 20,vip".
    if (bonus <= 0)
        return remark;
    return QStringLiteral("充%1, 送 %2,%3").arg(plainNumber(amount), plainNumber(bonus), trimmed(remark));
}

RechargePosting::RechargePosting(Database& dm) : dm_(dm) {}

PostingOutcome RechargePosting::post(const RechargeRequest& request, const Clock& clock) {
    // The values are rounded before the checks, so the checked and stored values are the same
    // two-place numbers; 0.004 rounds to 0 and is refused.
    const double amount = roundHalfAway(request.amount, 2);
    const double bonus = roundHalfAway(request.bonus, 2);
    if (amount <= 0)
        return PostingOutcome::refused(QStringLiteral("充值金额不能小于0"));
    if (bonus < 0)
        return PostingOutcome::refused(QStringLiteral("赠送金额不能小于0"));
    const QString card = trimmed(request.card);

    return retryWrites(dm_, [&]() -> PostingOutcome {
        Transaction tx(dm_);
        // The serial and the member are read inside the transaction, so the balance added to is
        // the one stored under the lock.
        const QString serial = getautonumcz(dm_, clock);
        const auto member = posting::lockMember(dm_, card);
        if (!member)
            return PostingOutcome::refused(QStringLiteral("充值失败，无法找到该会员卡号"));
        if (!usableCard(*member, clock))
            return PostingOutcome::refused(unusableCardText());

        const double before = member->yuer;
        // The new balance is rounded to two places, while the history row gets the old balance and
        // the rounded amount plus bonus as the change.
        const double after = roundHalfAway(before + amount + bonus, 2);
        const QDateTime now = clock.now();
        dm_.exec(QStringLiteral("UPDATE member SET yuer = ? WHERE id = ?"), {after, member->id});
        dm_.exec(
            QStringLiteral("INSERT INTO inpay (lsh, cardnum, pay, pay2, oldhave, nowhave, mytime, per, dem) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {serial, card, amount, bonus, before, after, now, request.operatorName,
             rechargeText(amount, bonus, request.remark)});
        appendBalanceRow(dm_, {card, serial, now, before, amount + bonus, balanceKind::recharge,
                               request.operatorName, rechargeText(amount, bonus, request.remark)});
        // commit is given a check that an inpay row with this serial, card and time exists.
        tx.commit([&] { return posting::isStored(dm_, "inpay", serial, card, "mytime", now); });
        return PostingOutcome::posted(serial, after, member->jifen);
    });
}

} // namespace vd
