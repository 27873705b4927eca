#pragma once

#include <QString>

namespace vd {

class Clock;
class Database;
struct Member;

// Whether a card may be used for a new sale, redemption or recharge. A card that
// is not found passes (the save then fails on its own terms); a found card must
// be in normal status and not past its expiry date when it has one.
bool isCardUsable(Database& dm, const Clock& clock, const QString& card);
// The same rule for a member already read.
bool usableCard(const Member& member, const Clock& clock);

// What the transaction screens show when isCardUsable() refuses a card.
QString unusableCardText();

} // namespace vd
