#pragma once

#include "sales/posting.h"

#include <QString>

namespace vd {

class Clock;
class Database;

// One recharge as the recharge screen holds it.
struct RechargeRequest {
    QString card;      // the member shown in the summary
    double amount = 0; // paid in
    double bonus = 0;  // credited on top by the shop
    QString remark;
    QString operatorName; // the signed-in user, stored in `per`
};

// The description stored with a recharge: the remark as typed when there is no
// bonus, else "充" amount ", 送 " bonus "," and the trimmed remark.
QString rechargeText(double amount, double bonus, const QString& remark);

// Recharges a card: in one transaction it takes the serial number, reads the
// member again, adds amount + bonus to the stored balance and writes the
// recharge row (`inpay`) with the balance before and after. Points and the
// spending total are not touched.
//
// Refusals: an amount of 0 or less "充值金额不能小于0"; a negative bonus "赠送
// 金额不能小于0"; a card not in use (locked, lost, expired); no member with the
// card "充值失败，无法找到该会员卡号".
class RechargePosting {
public:
    explicit RechargePosting(Database& dm);

    PostingOutcome post(const RechargeRequest& request, const Clock& clock);

private:
    Database& dm_;
};

} // namespace vd
