#pragma once

#include "data/row.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace vd {

class Database;

// The columns of a referred member the referral report lists, in grid order:
// card, name, level, phone, registration date.
QStringList referralColumns();

// The members whose referrer (`tuiper`) is exactly the card text, trimmed:
// the newest registration first, members registered at the same moment in
// record order, and members without a registration date last.
std::vector<Row> referredMembers(Database& dm, const QString& card);

// The count message under the list.
QString referralCountText(int count);

} // namespace vd
