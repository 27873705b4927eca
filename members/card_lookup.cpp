/*
 * Classifies a typed card number after trimming it: blank text gives Blank with a prompt, a member
 * returned by findMember gives Found with that member moved in, and anything else gives NotFound
 * with its message.
 */
#include "members/card_lookup.h"

#include "util/values.h"

namespace vd {

CardLookup lookupCard(Database& dm, const QString& typed) {
    CardLookup lookup;
    lookup.card = trimmed(typed);
    if (lookup.card.isEmpty()) {
        lookup.status = CardLookup::Status::Blank;
        lookup.message = QStringLiteral("请输入要会员卡号哦");
        return lookup;
    }
    if (auto member = findMember(dm, lookup.card)) {
        lookup.status = CardLookup::Status::Found;
        lookup.member = std::move(*member);
        return lookup;
    }
    lookup.status = CardLookup::Status::NotFound;
    lookup.message = QStringLiteral("没有找到该会员，请确定卡号是否输错了");
    return lookup;
}

} // namespace vd
