#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vd {

class Clock;
class Database;

// How many of a member's recharges the recharge screen lists.
inline constexpr int kRecentRechargeCount = 30;

// One recharge as the recharge screen lists it, every cell as shown: amounts as
// plain decimal text (empty when the stored value cannot be read), the time as
// "yyyy-MM-dd HH:mm:ss".
struct RecentRecharge {
    QString amount; // pay
    QString bonus;  // pay2
    QString before; // oldhave
    QString after;  // nowhave
    QString operatorName;
    QString time;
    QString remark; // dem
    QString serial; // lsh

    // The cells in the order of the grid's columns after "序号".
    QStringList cells() const;
};

// What the recharge screen checks before it asks the operator to confirm.
struct RechargeCheck {
    enum class Problem { None, Amount, Card };

    Problem problem = Problem::None;
    QString message;

    explicit operator bool() const { return problem == Problem::None; }
};

// The rules and queries of the recharge screen, without widgets. The recharge
// itself is posted by RechargePosting, which checks again inside its
// transaction.
class RechargeDesk {
public:
    RechargeDesk(Database& dm, const Clock& clock);

    // The card's latest recharges, newest first (by time, then by record
    // number), at most kRecentRechargeCount.
    std::vector<RecentRecharge> recentRecharges(const QString& card) const;

    // The amount must be above 0 ("充值金额不能小于0"); then the card typed
    // in the card box must be usable ("该会员卡处于非正常状态，已无法使用").
    RechargeCheck check(double amount, const QString& typedCard) const;

    // The question before a recharge of `card` (the member shown).
    static QString confirmation(const QString& card);
    // "合计充值：" of the two boxes: their sum as plain decimal text, "0" when
    // either cannot be read.
    static QString totalText(std::optional<double> amount, std::optional<double> bonus);

private:
    Database& dm_;
    const Clock& clock_;
};

} // namespace vd
