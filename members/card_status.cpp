#include "members/card_status.h"

#include "members/card_lookup.h"
#include "util/clock.h"

namespace vd {

bool getstatus(Database& dm, const Clock& clock, const QString& card) {
    const auto member = findMember(dm, card);
    return !member || usableCard(*member, clock);
}

bool usableCard(const Row& member, const Clock& clock) {
    if (member.integer(QStringLiteral("statu")) != 0) // locked or lost
        return false;
    if (member.integer(QStringLiteral("isen")) == 0) // no expiry date
        return true;
    const QDate expiry = member.date(QStringLiteral("outdate"));
    return expiry.isValid() && expiry >= clock.today();
}

QString unusableCardText() {
    return QStringLiteral("该会员卡处于非正常状态，已无法使用");
}

} // namespace vd
