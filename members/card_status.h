#pragma once

#include <QString>

namespace vd {

class Clock;
class Database;
class Row;

// Whether a card may be used for a new sale, redemption or recharge. A card that
// is not found passes (the save then fails on its own terms); a found card must
// be in normal status and not past its expiry date when it has one.
bool getstatus(Database& dm, const Clock& clock, const QString& card);
// The same rule for a member row already read (`statu`, `isen`, `outdate`).
bool usableCard(const Row& member, const Clock& clock);

// What the transaction screens show when getstatus() refuses a card.
QString unusableCardText();

} // namespace vd
