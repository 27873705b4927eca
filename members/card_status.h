#pragma once

#include <QString>

namespace vd {

class Clock;
class Database;

// Whether a card may be used for a new sale, redemption or recharge. A card that
// is not found passes (the save then fails on its own terms); a found card must
// be in normal status and not past its expiry date when it has one.
bool isCardUsable(Database& dm, const Clock& clock, const QString& card);

// What the transaction screens show when isCardUsable() refuses a card.
QString unusableCardText();

} // namespace vd
