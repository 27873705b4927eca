#pragma once

#include <QString>
#include <QVariantList>
#include <vector>

namespace vd {

class Database;

// One line of the member picker.
struct PickerRow {
    QString card;
    QString name;
    QString level;
    QString time; // the order's time as shown ("yyyy-MM-dd H:mm:ss"); empty for members
};

// The picker's modes: which table its search reads.
enum PickerMode {
    PickFromOrders = 1,  // search sale orders (consumption history)
    PickFromMembers = 2, // search members (sale, recharge, statistics)
    FindMember = 3,      // search members, captioned "会员查找"
};

// The most lines a search lists. The first letter typed matches a large part
// of a big shop (one sale in six starts with "z"); tens of thousands of lines
// help nobody in a small window, and each further letter narrows the list.
inline constexpr int kMostPickerLines = 200;

// The members of the most recent sale orders, newest first, one line per order.
std::vector<PickerRow> recentOrders(Database& dm, int count = 10);

// The sale orders (mode 1), newest first, or the members (modes 2 and 3), in
// stored order, whose pinyin initials start with `typed` (trimmed), ignoring
// the case of ASCII letters; at most kMostPickerLines of them. The text is
// matched literally: "%" and "_" are not wildcards.
std::vector<PickerRow> searchInitials(Database& dm, int mode, const QString& typed);

// The statement searchInitials runs and its values. Every shape of it is
// answered from an index of the lower-case initials (see the schema), without
// reading the whole table.
struct InitialsQuery {
    QString sql;
    QVariantList params;
};
InitialsQuery initialsQuery(int mode, const QString& typed);

} // namespace vd
