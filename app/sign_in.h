#pragma once

#include "ui/session.h"

#include <QString>
#include <QStringList>

namespace vd {

class Database;

// Checks a user against the `admin` table and loads the session rights. Typed
// passwords are checked against their Argon2id hash (an older DES-form value is
// accepted once and replaced). Sign-ins remembered on this computer keep a random
// token in syslib/tcs.ini; the database keeps only the token's hash, so neither
// file can give the password back.
class SignIn {
public:
    enum class Focus { None, User, Password };
    struct Outcome {
        bool ok = false;
        QString message; // the refusal shown to the operator
        QString notice;  // signed in, but the remembered sign-in could not be saved: why
        Focus focus = Focus::None;
        Session session;
    };

    explicit SignIn(Database& dm);

    // Users remembered on this computer, in file order.
    static QStringList rememberedUsers();
    // Whether `user` (trimmed) is remembered here with a token.
    static bool isRemembered(const QString& user);

    // Signs in with a typed password, or with the remembered token when
    // `useRemembered` (the placeholder in the password box was left untouched).
    // `remember` is the state of "保存用户名及密码": ticked stores a fresh token,
    // unticked forgets the user here and revokes the token.
    Outcome attempt(const QString& user, const QString& password, bool useRemembered, bool remember);

private:
    bool tokenMatches(const QString& user, const QString& storedHashes) const;
    // Both return the reason when the remembered sign-in could not be saved or
    // forgotten; the sign-in itself stands.
    QString remember(qint64 id, const QString& user, const QString& storedHashes);
    QString forget(qint64 id, const QString& user, const QString& storedHashes);

    Database& dm_;
};

// The first start of a new database asks for the first system administrator:
// only while `admin` holds no user at all.
bool needsFirstAdministrator(Database& dm);
// Creates that administrator with every right. False, and nothing written, when
// another program created a user in the meantime.
bool createFirstAdministrator(Database& dm, const QString& name, const QString& password);

} // namespace vd
