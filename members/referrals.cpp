#include "members/referrals.h"

#include "data/data_module.h"
#include "util/values.h"

namespace vd {

QStringList referralColumns() {
    return {QStringLiteral("cardnum"), QStringLiteral("name"), QStringLiteral("memdeji"),
            QStringLiteral("tel"), QStringLiteral("regdate")};
}

std::vector<Row> referredMembers(Database& dm, const QString& card) {
    // PostgreSQL puts NULLs first in a descending order, SQLite last: the CASE
    // puts them last on both.
    return dm.select(QStringLiteral("SELECT id, cardnum, name, memdeji, tel, regdate FROM member "
                                    "WHERE tuiper = ? "
                                    "ORDER BY CASE WHEN regdate IS NULL THEN 1 ELSE 0 END, regdate DESC, id"),
                     {trimmed(card)});
}

QString referralCountText(int count) {
    return QStringLiteral("该会员共推荐了%1名会员").arg(count);
}

} // namespace vd
