#include "sign_in.h"

#include "data/administrator.h"
#include "data/data_module.h"
#include "data/settings.h"
#include "util/password_hash.h"
#include "util/values.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace vd {
namespace {

using settings::RememberedSignIns;

const QString kTokenKey = QStringLiteral("token");
// A user's token hashes in admin.token, one per computer that remembers the user.
constexpr int kMaxTokens = 8;

QString hashToken(const QString& token) {
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex());
}

QString newToken() {
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

QStringList tokenHashes(const QString& stored) {
    return stored.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

SignIn::SignIn(Database& dm) : dm_(dm) {}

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
    QStringList hashes = tokenHashes(storedHashes);
    const QString old = RememberedSignIns::value(user, kTokenKey);
    if (!old.isEmpty())
        hashes.removeAll(hashToken(old));
    const QString token = newToken();
    // The file first: a token the file could not keep is never made valid.
    const WriteResult written = RememberedSignIns::setValue(user, kTokenKey, token);
    if (!written.ok())
        return written.error();
    hashes.append(hashToken(token));
    while (hashes.size() > kMaxTokens)
        hashes.removeFirst();
    dm_.exec(QStringLiteral("update admin set token = ? where id = ?"), {hashes.join(QLatin1Char(' ')), id});
    return {};
}

QString SignIn::forget(qint64 id, const QString& user, const QString& storedHashes) {
    // The token is revoked even when the file cannot be rewritten.
    const QString token = RememberedSignIns::value(user, kTokenKey);
    if (!token.isEmpty()) {
        QStringList hashes = tokenHashes(storedHashes);
        hashes.removeAll(hashToken(token));
        dm_.exec(QStringLiteral("update admin set token = ? where id = ?"),
                 {hashes.join(QLatin1Char(' ')), id});
    }
    const WriteResult erased = RememberedSignIns::eraseUser(user);
    return erased.ok() ? QString() : erased.error();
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
    const auto row = dm_.selectOne(QStringLiteral("select * from admin where name = ? order by id"), {user});
    if (!row) {
        out.message = QStringLiteral("系统中不存在此用户，请重新输入");
        return out;
    }
    const qint64 id = row->integer(QStringLiteral("id"));
    const QString storedHashes = row->text(QStringLiteral("token"));
    bool passed = false;
    if (useRemembered) {
        passed = tokenMatches(user, storedHashes);
    } else {
        const QString stored = trimmed(row->text(QStringLiteral("pass")));
        const PasswordCheck check =
            checkOperatorPassword(password, stored, settings::InstallationSettings::passkey());
        passed = check.ok;
        if (check.ok && check.needsRehash) {
            if (const auto hash = hashPassword(password))
                dm_.exec(QStringLiteral("update admin set pass = ? where id = ?"), {*hash, id});
        }
    }
    if (!passed) {
        out.message = QStringLiteral("密码错误，请重新输入");
        out.focus = Focus::Password;
        return out;
    }

    Session& s = out.session;
    for (int i = 0; i < 20; ++i) // a flag that cannot be read counts as 0
        s.rights.d[static_cast<std::size_t>(i)] =
            static_cast<int>(row->integer(QStringLiteral("d%1").arg(i + 1)));
    s.administrator = row->integer(QStringLiteral("whatdo"), 1) == 0;
    if (s.administrator)
        s.rights = Rights::all();
    s.user = user;

    out.notice = rememberUser ? remember(id, user, storedHashes) : forget(id, user, storedHashes);
    out.ok = true;
    return out;
}

bool needsFirstAdministrator(Database& dm) {
    return !hasAdministrator(dm);
}

void createFirstAdministrator(Database& dm, const QString& name, const QString& password) {
    const auto hash = hashPassword(password);
    if (!hash)
        throw std::runtime_error("无法计算密码摘要：内存不足");
    createAdministrator(dm, trimmed(name), *hash);
}

} // namespace vd
