#pragma once

#include "data/paged_list.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vd {

class Database;

// The selections of the member list: by level, by card status, a search, or
// everyone. Each is a PageSelection over `member` showing `columns` (names the
// table has, see readListColumns), oldest first.
namespace member_search {

// What the search box looks in (the order of `ComboBox1`).
enum class Field { Name, CardNumber, Telephone };

// Values of `nowse`: which kind of node the paged selection came from.
inline constexpr int kByLevel = 1;
inline constexpr int kByStatus = 2;

// Why a search text is refused, or nothing when it may be searched for. The
// text must be at least 3 bytes in code page 936 after trimming: 3 letters or
// digits, 2 Chinese characters, or one of each; and it must be searchable at
// all (unsearchableText).
std::optional<QString> refusal(const QString& text);

// The card status a status node stands for: "正常" 0, "锁定" 1, "挂失" 2.
std::optional<int> statusOf(const QString& nodeText);
// The status node texts in order.
QStringList statusTexts();

// Members whose `memdeji` equals the level (`findlist`, `getcount1`).
PageSelection byLevel(const QString& level, const QStringList& columns);
// Members whose `statu` equals the status (`findliststu`, `findstatu`, `getcount2`).
PageSelection byStatus(int statu, const QStringList& columns);
// Members whose name, card number or telephone contains the trimmed text
// anywhere; letter case is ignored for ASCII letters and the text's own "%"
// and "_" match themselves.
PageSelection search(Field field, const QString& text, const QStringList& columns);
// Every member (`listallmem`).
PageSelection everyone(const QStringList& columns);

// A node of the tree `rt1` with the number of members it selects.
struct Node {
    QString text;
    int count = 0;
};
// One node per `memdenji` row (its trimmed `jibie`, stored order).
std::vector<Node> levelNodes(Database& dm);
// The three status nodes.
std::vector<Node> statusNodes(Database& dm);

} // namespace member_search
} // namespace vd
