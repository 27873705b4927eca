#pragma once

#include "data/data_module.h"
#include "data/paged_list.h"

#include <vector>

// Members and a selection of them, for the paging tests.
namespace vd::test {

// Adds `count` members, cards "1" .. "count", and returns their ids in order.
// With `others`, a member of status 1 is slipped in after every third, so
// the selected ids are not consecutive.
inline std::vector<qint64> addMembers(Database& dm, int count, bool others = false) {
    std::vector<qint64> ids;
    Transaction tx(dm);
    for (int i = 1; i <= count; ++i) {
        ids.push_back(dm.insert(
            QStringLiteral("member"),
            {{"cardnum", QString::number(i)}, {"name", QStringLiteral("会员%1").arg(i)}, {"statu", 0}}));
        if (others && i % 3 == 0)
            dm.insert(QStringLiteral("member"), {{"cardnum", QStringLiteral("x%1").arg(i)}, {"statu", 1}});
    }
    tx.commit();
    return ids;
}

inline PageSelection members(bool newestFirst = false, int pageSize = 25) {
    PageSelection s;
    s.from = QStringLiteral("member");
    s.columns = QStringList{QStringLiteral("cardnum"), QStringLiteral("name")};
    s.where = QStringLiteral("statu = ?");
    s.params = {0};
    s.newestFirst = newestFirst;
    s.pageSize = pageSize;
    return s;
}

} // namespace vd::test
