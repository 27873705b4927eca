#pragma once

#include "members/member_record.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// Rows that more than one posting reads or writes, inside its transaction.
namespace vd {
class Database;
}

namespace vd::posting {

// The member with this card number (trimmed), read inside the posting's
// transaction and locked until it ends: nobody else changes its balance,
// points or level in between.
std::optional<Member> lockMember(Database& dm, const QString& card);

// One row of the points history `mingxi`: the member's points went from
// `before` by `change`.
struct PointsChange {
    QString card;
    QString serial;
    QDateTime time;
    double before = 0;
    double change = 0;
    QString text;
    QVariant type; // 1 for a sale or its referral credit; empty (null) otherwise
};
void appendPointsRow(Database& dm, const PointsChange& change);

// Whether the row a posting wrote to `table` (dindang, inpay, getliping,
// undolog) is stored: the one with the posting's serial number, card and time
// (`timeColumn`). Serial numbers are unique per table, so a row with the same
// number but another card or time is another counter's, which took the number
// after this posting failed. Asked on a new connection when the answer to the
// posting's COMMIT was lost.
bool isStored(Database& dm, const char* table, const QString& serial, const QString& card,
              const char* timeColumn, const QDateTime& time);

} // namespace vd::posting
