/*
 * Manages the system administrators kept in `admin` and answers whether any user or administrator
 * exists. Both creating functions trim and check the name, open a transaction and call
 * appendAdministrator, which refuses a taken name and writes `whatdo` 0 with every right column
 * set to 1. addFirstAdministrator also takes the writers' lock and looks for any user again before
 * writing, so only one of several programs starting together creates the first administrator.
 */
#include "data/administrator.h"

#include "data/data_module.h"
#include "util/values.h"

namespace vd {
namespace {

// Writers' lock held while the first administrator is created (PostgreSQL; on
// SQLite the write transaction itself serialises).
constexpr qint64 kFirstAdministratorLockKey = 0x5644'0002;

// Must run inside the caller's transaction, so the name lookup and the insert are seen together;
// returns the new row's id as Database::insert reports it.
qint64 appendAdministrator(Database& dm, const QString& user, const QString& passwordHash) {
    if (dm.selectOne(QStringLiteral("SELECT id FROM admin WHERE name = ?"), {user}))
        throw DbError(QStringLiteral("该用户名已经存在"));
    QVariantMap row{{QStringLiteral("name"), user},
                    {QStringLiteral("pass"), passwordHash},
                    {QStringLiteral("whatdo"), 0}};
    // Twenty columns, d1 through d20, each get 1: the new administrator holds every right.
    for (int right = 1; right <= 20; ++right)
        row.insert(QStringLiteral("d%1").arg(right), 1);
    return dm.insert(QStringLiteral("admin"), row);
}

QString checkedName(const QString& name) {
    const QString user = trimmed(name);
    if (user.isEmpty())
        throw DbError(QStringLiteral("用户名不能为空"));
    return user;
}

} // namespace

bool hasAdministrator(Database& dm) {
    // Only rows with `whatdo` 0 count; any other user leaves this false.
    return dm.scalar(QStringLiteral("SELECT count(*) FROM admin WHERE whatdo = 0")).toLongLong() > 0;
}

bool hasNoUsers(Database& dm) {
    return !dm.selectOne(QStringLiteral("SELECT 1 FROM admin LIMIT 1"));
}

qint64 createAdministrator(Database& dm, const QString& name, const QString& passwordHash) {
    const QString user = checkedName(name);
    Transaction tx(dm);
    const qint64 id = appendAdministrator(dm, user, passwordHash);
    tx.commit();
    return id;
}

bool addFirstAdministrator(Database& dm, const QString& name, const QString& passwordHash) {
    const QString user = checkedName(name);
    Transaction tx(dm);
    // The lock is taken before hasNoUsers reads the table, so a second program starting on the
    // same new database waits here and then sees the first one's user. Returning false leaves
    // without committing anything.
    dm.lockWriters(kFirstAdministratorLockKey, dm.config().lockWaitMs);
    if (!hasNoUsers(dm))
        return false;
    appendAdministrator(dm, user, passwordHash);
    tx.commit();
    return true;
}

} // namespace vd
