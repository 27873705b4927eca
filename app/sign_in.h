#pragma once

#include "ui/session.h"

#include <QString>
#include <QStringList>

namespace vd {

class Clock;
class Database;

// Checks a user against the `admin` table and loads the session rights. Typed
// passwords are checked against their Argon2id hash (an older DES-form value is
// accepted once and replaced). Sign-ins remembered on this computer keep a random
// token in syslib/tcs.ini; the database keeps only the token's hash, so neither
// file can give the password back.
//
// Wrong passwords are counted per user in the database, so that a restart does
// not reset them: after kFreeFailures in a row, each further try must wait
// (1 s, 2 s, 4 s ... up to 30 s) after the last wrong one, and a try made
// sooner is refused with the time still to wait, without its password being
// looked at. A sign-in resets the count.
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

    SignIn(Database& dm, const Clock& clock);

    // Wrong passwords in a row that cost no wait.
    static constexpr int kFreeFailures = 5;
    static constexpr int kLongestWaitSeconds = 30;
    // The wait before the next try after `failures` wrong passwords in a row.
    static int waitSeconds(int failures);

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
    // Counts a wrong password; from the kFreeFailures-th on, sets when the next
    // try may come.
    void countFailure(qint64 id);

    Database& dm_;
    const Clock& clock_;
};

// The first start of a new database asks for the first system administrator:
// only while `admin` holds no user at all.
bool needsFirstAdministrator(Database& dm);
// Creates that administrator with every right. False, and nothing written, when
// another program created a user in the meantime.
bool createFirstAdministrator(Database& dm, const QString& name, const QString& password);

} // namespace vd
