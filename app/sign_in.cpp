/*
 * Signs operators in against the admin table. attempt trims the input, refuses users who are still
 * locked, checks either a typed password or a remembered token, counts wrong passwords, clears the
 * count on success, fills the session rights and then stores or forgets the remembered token. The
 * token itself is kept as random hex in RememberedSignIns, while admin.token holds a
 * space-separated list of SHA-256 hashes of such tokens, so remember and forget must edit both
 * places. Lockouts live in failcount and lockuntil and are timed with the Clock passed in.
 */
#include "sign_in.h"

#include "data/administrator.h"
#include "data/data_module.h"
#include "data/settings.h"
#include "util/clock.h"
#include "util/password_hash.h"
#include "util/values.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>

namespace vd {
namespace {

using settings::RememberedSignIns;

const QString kTokenKey = QStringLiteral("token");
// A user's token hashes in admin.token, one per computer that remembers the user.
constexpr int kMaxTokens = 8;

// The hex SHA-256 of the token's Latin-1 bytes; tokens made by newToken are hex, so the conversion
// loses nothing.
QString hashToken(const QString& token) {
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex());
}

// 32 bytes from the system generator, filled as 8 quint32 values, come out as 64 hex characters.
QString newToken() {
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

// Empty pieces are skipped, so an empty or null column yields an empty list.
QStringList tokenHashes(const QString& stored) {
    return stored.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

SignIn::SignIn(Database& dm, const Clock& clock) : dm_(dm), clock_(clock) {}

// Example: 5 failures wait 1 s, 6 wait 2 s, 9 wait 16 s, and 10 would wait 32 s but are capped to
// 30. Capping the doublings at 5 keeps large counts from overflowing the shift.
int SignIn::waitSeconds(int failures) {
    if (failures < kFreeFailures)
        return 0;
    const int doublings = std::min(failures - kFreeFailures, 5);
    return std::min(1 << doublings, kLongestWaitSeconds);
}

void SignIn::countFailure(qint64 id) {
    // One transaction, so the count read back is the one this call wrote and the lock is stored
    // together with it; a null failcount counts as 0.
    Transaction tx(dm_);
    dm_.exec(QStringLiteral("update admin set failcount = coalesce(failcount, 0) + 1 where id = ?"), {id});
    const int failures = dm_.scalar(QStringLiteral("select failcount from admin where id = ?"), {id}).toInt();
    if (const int wait = waitSeconds(failures); wait > 0) {
        // Stored to the whole second, rounded up, so that the wait is never shorter.
        QDateTime until = clock_.now().addSecs(wait);
        // Example: now plus the wait gives 10:00:03.250; adding 750 ms stores 10:00:04.000.
        if (until.time().msec() != 0)
            until = until.addMSecs(1000 - until.time().msec());
        dm_.exec(QStringLiteral("update admin set lockuntil = ? where id = ?"), {until, id});
    }
    tx.commit();
}

QStringList SignIn::rememberedUsers() {
    return RememberedSignIns::users();
}

bool SignIn::isRemembered(const QString& user) {
    const QString name = trimmed(user);
    return !name.isEmpty() && !RememberedSignIns::value(name, kTokenKey).isEmpty();
}

bool SignIn::tokenMatches(const QString& user, const QString& storedHashes) const {
    const QString token = RememberedSignIns::value(user, kTokenKey);
    if (token.isEmpty())
        return false;
    return tokenHashes(storedHashes).contains(hashToken(token));
}

QString SignIn::remember(qint64 id, const QString& user, const QString& storedHashes) {
    const QString oldToken = RememberedSignIns::value(user, kTokenKey);
    const QString oldHash = oldToken.isEmpty() ? QString() : hashToken(oldToken);
    const QString token = newToken();
    // The database learns the new token first and keeps the old one until the
    // file holds the new: whichever of the two writes fails, the token in the
    // file still signs in.
    QStringList hashes = tokenHashes(storedHashes);
    // keepOld holds only when the old hash is still on the list. Removing it here lets it be put
    // back at the end, next to the new hash.
    const bool keepOld = !oldHash.isEmpty() && hashes.removeAll(oldHash) > 0;
    // Leaves room for the new hash, and for the old one when kept, within kMaxTokens, dropping the
    // oldest first. Example: 8 stored including the old one; removing it leaves 7, trimming leaves
    // 6, then the old and new hashes make 8.
    while (hashes.size() > kMaxTokens - (keepOld ? 2 : 1))
        hashes.removeFirst();
    if (keepOld)
        hashes.append(oldHash);
    hashes.append(hashToken(token));
    const QString update = QStringLiteral("update admin set token = ? where id = ?");
    try {
        dm_.exec(update, {hashes.join(QLatin1Char(' ')), id});
    } catch (const DbError& error) {
        qWarning("Remembered sign-in not saved: %s", qPrintable(error.detail()));
        return QStringLiteral("未能保存登录信息：%1").arg(error.text());
    }
    const WriteResult written = RememberedSignIns::setValue(user, kTokenKey, token);
    // The new hash is already in the database; it stays there as one of the kept hashes until
    // newer ones push it out.
    if (!written.ok())
        return written.error();
    if (keepOld) {
        // The file no longer holds the old token: revoke it. Should this fail, it
        // stays valid until newer tokens push it out; nobody holds it any more.
        hashes.removeAll(oldHash);
        try {
            dm_.exec(update, {hashes.join(QLatin1Char(' ')), id});
        } catch (const DbError& error) {
            qWarning("Old sign-in token not revoked: %s", qPrintable(error.detail()));
        }
    }
    return {};
}

QString SignIn::forget(qint64 id, const QString& user, const QString& storedHashes) {
    // The token is revoked even when the file cannot be rewritten.
    const QString token = RememberedSignIns::value(user, kTokenKey);
    QString problem;
    // With no token in the file there is nothing to revoke, and the database is left alone.
    if (!token.isEmpty()) {
        QStringList hashes = tokenHashes(storedHashes);
        hashes.removeAll(hashToken(token));
        try {
            dm_.exec(QStringLiteral("update admin set token = ? where id = ?"),
                     {hashes.join(QLatin1Char(' ')), id});
        } catch (const DbError& error) {
            qWarning("Remembered sign-in not revoked: %s", qPrintable(error.detail()));
            problem = QStringLiteral("未能取消保存的登录信息：%1").arg(error.text());
        }
    }
    // A file error is returned in preference to an earlier database problem.
    const WriteResult erased = RememberedSignIns::eraseUser(user);
    if (!erased.ok())
        return erased.error();
    return problem;
}

SignIn::Outcome SignIn::attempt(const QString& userText, const QString& passwordText, bool useRemembered,
                                bool rememberUser) {
    Outcome out;
    const QString user = trimmed(userText);
    if (user.isEmpty()) {
        out.message = QStringLiteral("尚未输入用户名，请输入");
        out.focus = Focus::User;
        return out;
    }
    const QString password = trimmed(passwordText);
    if (!useRemembered && password.isEmpty()) {
        out.message = QStringLiteral("尚未输入登陆密码，请输入");
        out.focus = Focus::Password;
        return out;
    }
    // Ordered by id, so when several rows share a name the lowest id is used.
    const auto row = dm_.selectOne(QStringLiteral("select * from admin where name = ? order by id"), {user});
    if (!row) {
        out.message = QStringLiteral("系统中不存在此用户，请重新输入");
        return out;
    }
    const qint64 id = row->integer(QStringLiteral("id"));
    // Too soon after a run of wrong passwords: refused before the password is looked at.
    const QDateTime until = row->time(QStringLiteral("lockuntil"));
    const QDateTime now = clock_.now();
    if (until.isValid() && now < until) {
        // Rounded up: 1,500 ms left shows as 2 seconds.
        const qint64 seconds = (now.msecsTo(until) + 999) / 1000;
        out.message = QStringLiteral("密码错误次数过多，请%1秒后再试").arg(seconds);
        out.focus = Focus::Password;
        return out;
    }
    const QString storedHashes = row->text(QStringLiteral("token"));
    bool passed = false;
    if (useRemembered) {
        passed = tokenMatches(user, storedHashes);
    } else {
        const QString stored = trimmed(row->text(QStringLiteral("pass")));
        const PasswordCheck check =
            checkOperatorPassword(password, stored, settings::InstallationSettings::passkey());
        passed = check.ok;
        // A password accepted in an older form is hashed again and stored. If hashPassword yields
        // nothing, the old value stays.
        if (check.ok && check.needsRehash) {
            if (const auto hash = hashPassword(password))
                dm_.exec(QStringLiteral("update admin set pass = ? where id = ?"), {*hash, id});
        }
    }
    if (!passed) {
        // A remembered sign-in that no longer holds is no guess at the password.
        if (!useRemembered)
            countFailure(id);
        out.message = QStringLiteral("密码错误，请重新输入");
        out.focus = Focus::Password;
        return out;
    }

    // The update is written only when there is something to clear, so a clean sign-in costs no
    // update.
    if (row->integer(QStringLiteral("failcount")) != 0 || !row->isNull(QStringLiteral("lockuntil")))
        dm_.exec(QStringLiteral("update admin set failcount = 0, lockuntil = null where id = ?"), {id});

    Session& s = out.session;
    for (int i = 0; i < 20; ++i) // a flag that cannot be read counts as 0
        s.rights.d[static_cast<std::size_t>(i)] =
            static_cast<int>(row->integer(QStringLiteral("d%1").arg(i + 1)));
    // whatdo 0 marks an administrator, who gets every right whatever d1 to d20 hold. A missing
    // value defaults to 1, an ordinary operator.
    s.administrator = row->integer(QStringLiteral("whatdo"), 1) == 0;
    if (s.administrator)
        s.rights = Rights::all();
    s.user = user;

    // Runs only after the check has passed; its message goes to notice and does not undo the
    // sign-in.
    out.notice = rememberUser ? remember(id, user, storedHashes) : forget(id, user, storedHashes);
    out.ok = true;
    return out;
}

bool needsFirstAdministrator(Database& dm) {
    return hasNoUsers(dm);
}

// The name is trimmed just as attempt trims it, so the administrator can sign in with what was
// typed. A failed hash throws; false is kept for a user created meanwhile.
bool createFirstAdministrator(Database& dm, const QString& name, const QString& password) {
    const auto hash = hashPassword(password);
    if (!hash)
        throw std::runtime_error("无法计算密码摘要：内存不足");
    return addFirstAdministrator(dm, trimmed(name), *hash);
}

} // namespace vd
