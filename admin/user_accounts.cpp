/*
 * Keeps the rules of the `admin` table behind the user window: reading the list, checking
 * passwords, adding users, changing passwords, saving the 14 right flags and deleting users.
 * Password checks go through passwordMatches, which can replace an old stored form by a fresh hash
 * as a side effect; isAdministratorPassword builds on it for add and checkDeletePassword. add and
 * remove do their reads and writes in one transaction inside retryWrites under the same writers'
 * lock, so the names or administrator count they read are the ones they write against.
 */
#include "admin/user_accounts.h"

#include "data/data_module.h"
#include "data/settings.h"
#include "util/password_hash.h"
#include "util/values.h"

#include <stdexcept>

namespace vd {
namespace {

// Writers' lock held while users are deleted (PostgreSQL; on SQLite the write
// transaction itself serialises), so that two counters cannot each delete one
// of the last two administrators.
constexpr qint64 kUsersLockKey = 0x5644'0014;

// SQL filter for ordinary users. NULL needs its own test because `whatdo <> 0` is not true for
// NULL, and users() also counts a NULL `whatdo` as ordinary.
const QString kOrdinaryUser = QStringLiteral("(whatdo IS NULL OR whatdo <> 0)");

// Turns a failed hash into an exception, so add and changePassword stop before any write when
// hashing fails.
QString hashOrThrow(const QString& password) {
    const auto hash = hashPassword(password);
    if (!hash)
        throw std::runtime_error("无法计算密码摘要：内存不足");
    return *hash;
}

} // namespace

UserAccounts::UserAccounts(Database& dm) : dm_(dm) {}

std::vector<UserAccount> UserAccounts::users() const {
    std::vector<UserAccount> out;
    for (const Row& row : dm_.select(QStringLiteral("SELECT * FROM admin ORDER BY id"))) {
        UserAccount user;
        user.id = row.integer(QStringLiteral("id"));
        user.name = row.text(QStringLiteral("name"));
        // Only a non-NULL `whatdo` of 0 makes an administrator; NULL, 1 or 2 all give an ordinary
        // user.
        user.administrator =
            !row.isNull(QStringLiteral("whatdo")) && row.integer(QStringLiteral("whatdo"), 1) == 0;
        // Right i+1 is column d<i+1>: rights[0] comes from d1 and rights[13] from d14; any value
        // but 1 reads as not granted.
        for (int i = 0; i < 14; ++i)
            user.rights[std::size_t(i)] = row.integer(QStringLiteral("d%1").arg(i + 1)) == 1;
        out.push_back(user);
    }
    return out;
}

bool UserAccounts::passwordMatches(qint64 id, const QString& stored, const QString& typed) {
    // The stored value is trimmed first, so blanks around it do not fail a correct password.
    const PasswordCheck check =
        checkOperatorPassword(typed, trimmed(stored), settings::InstallationSettings::passkey());
    // On a match against an old-form value the typed text is hashed and written back; if hashing
    // fails the upgrade is skipped but the check still succeeds.
    if (check.ok && check.needsRehash) {
        if (const auto hash = hashPassword(typed))
            dm_.exec(QStringLiteral("UPDATE admin SET pass = ? WHERE id = ?"), {*hash, id});
    }
    return check.ok;
}

bool UserAccounts::isAdministratorPassword(const QString& typed) {
    // Only the administrator with the lowest id counts; another administrator's password is
    // refused here, and with no administrator row the result is false.
    const auto row =
        dm_.selectOne(QStringLiteral("SELECT id, pass FROM admin WHERE whatdo = 0 ORDER BY id LIMIT 1"));
    return row &&
           passwordMatches(row->integer(QStringLiteral("id")), row->text(QStringLiteral("pass")), typed);
}

UserAccounts::Outcome UserAccounts::add(const QString& nameText, const QString& password,
                                        const QString& adminPassword, bool administrator) {
    const QString name = trimmed(nameText);
    // The checks run in this order and the first failure decides the message and focus: name,
    // password, length, then administrator password.
    if (name.isEmpty())
        return {false, QStringLiteral("尚未输入用户名，请输入"), Focus::Name};
    if (trimmed(password).isEmpty())
        return {false, QStringLiteral("尚未输入密码，请输入"), Focus::Password};
    // The length is taken before trimming, in QString units: a 17-character password is refused
    // even if it ends in spaces.
    if (password.size() > kMaxNewPasswordLength)
        return {false, QStringLiteral("密码请不要超过１６位"), Focus::Password};
    if (adminPassword.isEmpty())
        return {false, QStringLiteral("尚未输入管理员密码"), Focus::AdminPassword};
    if (!isAdministratorPassword(adminPassword))
        return {false, QStringLiteral("系统管理员密码错误"), Focus::AdminPassword};
    // Hashing happens before the transaction, so a throw here leaves the table untouched.
    const QString hash = hashOrThrow(password);
    const bool added = retryWrites(dm_, [&] {
        Transaction tx(dm_);
        // The lock is taken before the names are read, so the check and the insert both run while
        // it is held.
        dm_.lockWriters(kUsersLockKey, dm_.config().lockWaitMs);
        // Two names that differ only in letter case are too easily mistaken
        // for each other at sign-in: such a name counts as taken.
        for (const Row& row : dm_.select(QStringLiteral("SELECT name FROM admin")))
            if (trimmed(row.text(QStringLiteral("name"))).compare(name, Qt::CaseInsensitive) == 0)
                return false;
        // The d1..d14 columns are not written here; an ordinary user's rights are set later
        // through saveRights.
        dm_.insert(QStringLiteral("admin"), {{QStringLiteral("name"), name},
                                             {QStringLiteral("pass"), hash},
                                             {QStringLiteral("whatdo"), administrator ? 0 : 1}});
        tx.commit();
        return true;
    });
    if (!added)
        return {false, QStringLiteral("该用户名已存在，请换名"), Focus::Name};
    return {true, administrator
                      ? QStringLiteral("新系统管理员添加完毕")
                      : QStringLiteral("新用户添加完毕，该用户尚未有任何权限，请为该用户授给相应的权限")};
}

UserAccounts::Outcome UserAccounts::changePassword(const QString& nameText, const QString& oldPassword,
                                                   const QString& newPassword) {
    const QString name = trimmed(nameText);
    if (name.isEmpty())
        return {false, QStringLiteral("尚未选择用户名"), Focus::Name};
    const auto row =
        dm_.selectOne(QStringLiteral("SELECT id, pass FROM admin WHERE name = ? ORDER BY id"), {name});
    if (!row)
        return {false, QStringLiteral("该用户名不存在，请重新选择"), Focus::Name};
    if (trimmed(oldPassword).isEmpty())
        return {false, QStringLiteral("尚未输入旧密码，请重新输入"), Focus::Password};
    const qint64 id = row->integer(QStringLiteral("id"));
    // passwordMatches may rehash the old value first; the new hash below replaces it either way.
    // clearPassword is set only for a wrong old password.
    if (!passwordMatches(id, row->text(QStringLiteral("pass")), oldPassword))
        return {false, QStringLiteral("该用户名旧密码错误，请重新输入"), Focus::Password, true};
    if (trimmed(newPassword).isEmpty())
        return {false, QStringLiteral("尚未输入新密码，请重新输入"), Focus::NewPassword};
    // Remembered sign-ins go with the old password.
    dm_.exec(QStringLiteral("UPDATE admin SET pass = ?, token = '' WHERE id = ?"),
             {hashOrThrow(newPassword), id});
    return {true, QStringLiteral("密码修改完毕")};
}

UserAccounts::Outcome UserAccounts::saveRights(const Session& session, const QString& nameText,
                                               bool shownAsAdministrator,
                                               const std::array<bool, 14>& rights) {
    if (!session.administrator)
        return {false, QStringLiteral("您没有权限操作本项目哦，如需操作请联系系统管理员")};
    if (shownAsAdministrator)
        return {false, QStringLiteral("该用户为系统管理员，拥有系统全部权限，请不要进行设制了")};
    // For i = 0 the piece is "d1 = ?" and for i = 1 ", d2 = ?", giving "d1 = ?, d2 = ?, ..., d14 =
    // ?" and then the name filter; values holds the 14 flags as 1 or 0 followed by the trimmed
    // name, in that order.
    QString sql = QStringLiteral("UPDATE admin SET ");
    QVariantList values;
    for (int i = 0; i < 14; ++i) {
        sql += QStringLiteral("%1d%2 = ?").arg(i ? QStringLiteral(", ") : QString()).arg(i + 1);
        values.append(rights[std::size_t(i)] ? 1 : 0);
    }
    sql += QStringLiteral(" WHERE name = ? AND ") + kOrdinaryUser;
    values.append(trimmed(nameText));
    // The filter keeps administrators out, so zero rows updated covers both an unknown name and a
    // name that belongs to an administrator in the table.
    if (dm_.exec(sql, Params(values)) == 0)
        return {false, QStringLiteral("该用户名不存在，请重新选择")};
    return {true, QStringLiteral("用户权限设置完毕")};
}

UserAccounts::Outcome UserAccounts::checkDeletePassword(const QString& adminPassword) {
    if (adminPassword.isEmpty())
        return {false, QStringLiteral("尚未输入管理员密码"), Focus::AdminPassword};
    if (!isAdministratorPassword(adminPassword))
        return {false, QStringLiteral("系统管理员密码错误"), Focus::AdminPassword};
    return {true, {}};
}

std::optional<QString> UserAccounts::removalRefusal(const Session& session, const QString& name) {
    // Names are compared after trimming; with no signed-in user name nothing is refused.
    if (!session.user.isEmpty() && trimmed(name) == trimmed(session.user))
        return QStringLiteral("不能删除当前登录的用户");
    return std::nullopt;
}

UserAccounts::Removal UserAccounts::remove(const QString& nameText, bool administrator) {
    const QString name = trimmed(nameText);
    return retryWrites(dm_, [&] {
        Transaction tx(dm_);
        dm_.lockWriters(kUsersLockKey, dm_.config().lockWaitMs);
        // Ordinary deletions need no count: the filter never matches an administrator row.
        if (!administrator) {
            const int deleted =
                dm_.exec(QStringLiteral("DELETE FROM admin WHERE name = ? AND ") + kOrdinaryUser, {name});
            tx.commit();
            return deleted > 0 ? Removal::Deleted : Removal::NotFound;
        }
        // With one administrator or fewer the lambda returns before any DELETE runs and without
        // committing.
        if (dm_.scalar(QStringLiteral("SELECT count(*) FROM admin WHERE whatdo = 0")).toLongLong() <= 1)
            return Removal::LastAdministrator;
        const int deleted =
            dm_.exec(QStringLiteral("DELETE FROM admin WHERE name = ? AND whatdo = 0"), {name});
        // Two rows of one name would otherwise take both administrators at once.
        if (dm_.scalar(QStringLiteral("SELECT count(*) FROM admin WHERE whatdo = 0")).toLongLong() < 1)
            return Removal::LastAdministrator;
        tx.commit();
        return deleted > 0 ? Removal::Deleted : Removal::NotFound;
    });
}

} // namespace vd
