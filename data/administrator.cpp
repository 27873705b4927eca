#include "data/administrator.h"

#include "data/data_module.h"
#include "util/values.h"

namespace vd {

bool hasAdministrator(Database& dm) {
    return dm.scalar(QStringLiteral("SELECT count(*) FROM admin WHERE whatdo = 0")).toLongLong() > 0;
}

qint64 createAdministrator(Database& dm, const QString& name, const QString& passwordHash) {
    const QString user = trimmed(name);
    if (user.isEmpty())
        throw DbError(QStringLiteral("用户名不能为空"));
    Transaction tx(dm);
    if (dm.selectOne(QStringLiteral("SELECT id FROM admin WHERE name = ?"), {user}))
        throw DbError(QStringLiteral("该用户名已经存在"));
    QVariantMap row{{QStringLiteral("name"), user},
                    {QStringLiteral("pass"), passwordHash},
                    {QStringLiteral("whatdo"), 0}};
    for (int right = 1; right <= 20; ++right)
        row.insert(QStringLiteral("d%1").arg(right), 1);
    const qint64 id = dm.insert(QStringLiteral("admin"), row);
    tx.commit();
    return id;
}

} // namespace vd
