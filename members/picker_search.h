#pragma once

#include <QString>
#include <vector>

namespace vd {

class Database;

// One line of the member picker.
struct PickerRow {
    QString card;
    QString name;
    QString level;
    QString time; // the order's time as "yyyy-MM-dd HH:mm:ss"; empty for members
};

// The picker's modes: which table its search reads.
enum PickerMode {
    PickFromOrders = 1,  // search sale orders (consumption history)
    PickFromMembers = 2, // search members (sale, recharge, statistics)
    FindMember = 3,      // search members, captioned "会员查找"
};

// The members of the most recent sale orders, newest first, one line per order.
std::vector<PickerRow> recentOrders(Database& dm, int count = 10);

// Every sale order (mode 1) or member (modes 2 and 3) whose pinyin initials
// start with `typed` (trimmed), ignoring letter case. The text is matched
// literally: "%" and "_" are not wildcards.
std::vector<PickerRow> searchInitials(Database& dm, int mode, const QString& typed);

// A LIKE pattern, with ESCAPE '\', that matches texts starting with `text`.
QString likePrefixPattern(const QString& text);

} // namespace vd
