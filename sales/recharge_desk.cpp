/*
 * Holds the recharge screen's rules without widgets. It reads a card's latest inpay rows into
 * display strings, checks the amount and the card before the screen asks to confirm, and formats
 * the question and the running total. Queries go through the shared Database, and the card check
 * also uses the clock.
 */
#include "sales/recharge_desk.h"

#include "data/data_module.h"
#include "members/card_status.h"
#include "util/values.h"

#include <cmath>
#include <limits>

namespace vd {

namespace {

// A stored amount as plain decimal text; empty when it is missing or not a number.
QString amountText(const Row& row, const QString& column) {
    // A NaN default fails isfinite, unlike 0, so a value that num cannot supply becomes an empty
    // cell rather than a 0.
    const double value = row.num(column, std::numeric_limits<double>::quiet_NaN());
    return std::isfinite(value) ? plainNumber(value) : QString();
}

} // namespace

QStringList RecentRecharge::cells() const {
    return {amount, bonus, before, after, operatorName, time, remark, serial};
}

RechargeDesk::RechargeDesk(Database& dm, const Clock& clock) : dm_(dm), clock_(clock) {}

std::vector<RecentRecharge> RechargeDesk::recentRecharges(const QString& card) const {
    const std::vector<Row> rows =
        dm_.select(QStringLiteral("SELECT pay, pay2, oldhave, nowhave, per, mytime, dem, lsh FROM inpay "
                                  "WHERE cardnum = ? ORDER BY mytime DESC, id DESC LIMIT %1")
                       .arg(kRecentRechargeCount),
                   {trimmed(card)});
    std::vector<RecentRecharge> recharges;
    recharges.reserve(rows.size());
    for (const Row& row : rows) {
        RecentRecharge r;
        r.amount = amountText(row, QStringLiteral("pay"));
        r.bonus = amountText(row, QStringLiteral("pay2"));
        r.before = amountText(row, QStringLiteral("oldhave"));
        r.after = amountText(row, QStringLiteral("nowhave"));
        r.operatorName = row.text(QStringLiteral("per"));
        const QDateTime time = row.time(QStringLiteral("mytime"));
        // An invalid time gives an empty cell rather than formatted text.
        r.time = time.isValid() ? formatDateTime(time) : QString();
        r.remark = row.text(QStringLiteral("dem"));
        r.serial = row.text(QStringLiteral("lsh"));
        recharges.push_back(std::move(r));
    }
    return recharges;
}

RechargeCheck RechargeDesk::check(double amount, const QString& typedCard) const {
    // Written as !(amount > 0) so that NaN is refused along with 0 and negative amounts.
    if (!(amount > 0))
        return {RechargeCheck::Problem::Amount, QStringLiteral("充值金额不能小于0")};
    // The card is checked only after the amount passes, so an amount problem is reported first.
    if (!isCardUsable(dm_, clock_, trimmed(typedCard)))
        return {RechargeCheck::Problem::Card, unusableCardText()};
    return {};
}

QString RechargeDesk::confirmation(const QString& card) {
    return QStringLiteral("确定要对会员卡号") + card + QStringLiteral(" 进行充值操作吗?");
}

QString RechargeDesk::totalText(std::optional<double> amount, std::optional<double> bonus) {
    if (!amount || !bonus)
        return QStringLiteral("0");
    // The sum is rounded to two places, so 50 and 10 give 60. When either box holds unreadable
    // text, the result is "0" rather than a partial sum.
    return plainNumber(roundHalfAway(*amount + *bonus, 2));
}

} // namespace vd
