/*
 * Decides whether a card may be used: a card with no member passes, while a found member needs
 * statu 0 and, if it has an expiry date, a valid outdate no earlier than clock.today().
 */
#include "members/card_status.h"

#include "members/member_record.h"
#include "util/clock.h"

namespace vd {

bool isCardUsable(Database& dm, const Clock& clock, const QString& card) {
    const auto member = findMember(dm, card);
    return !member || usableCard(*member, clock);
}

bool usableCard(const Member& member, const Clock& clock) {
    if (member.statu != 0) // locked or lost
        return false;
    if (!member.hasExpiryDate())
        return true;
    return member.outdate.isValid() && member.outdate >= clock.today();
}

QString unusableCardText() {
    return QStringLiteral("该会员卡处于非正常状态，已无法使用");
}

} // namespace vd
