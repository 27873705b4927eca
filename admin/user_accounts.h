#pragma once

#include "ui/session.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace vd {

class Database;

// One row of `admin` as the user list shows it.
struct UserAccount {
    qint64 id = 0;
    QString name;
    bool administrator = false;    // `whatdo` 0; anything else, NULL included, is an ordinary user
    std::array<bool, 14> rights{}; // d1..d14 equal to 1
};

// The rules of the user window: adding users, changing passwords, saving
// rights and deleting users. Passwords are stored as Argon2id hashes; an older
// DES-form value is accepted once and replaced. Each operation gives back the
// text the operator reads and which box should take the focus.
class UserAccounts {
public:
    enum class Focus { None, Name, Password, NewPassword, AdminPassword };
    struct Outcome {
        bool ok = false;
        QString message;
        Focus focus = Focus::None;
        bool clearPassword = false; // the (old) password box is emptied
    };
    enum class Removal { Deleted, NotFound, LastAdministrator };

    // The longest password a new user may get.
    static constexpr int kMaxNewPasswordLength = 16;

    explicit UserAccounts(Database& dm);

    // Every user in table order.
    std::vector<UserAccount> users() const;

    // Whether the typed text is the password of the first system administrator
    // (table order).
    bool isAdministratorPassword(const QString& typed);

    // A name already taken, also in other letter case, is refused.
    Outcome add(const QString& name, const QString& password, const QString& adminPassword,
                bool administrator);
    // Also revokes every remembered sign-in of the user.
    Outcome changePassword(const QString& name, const QString& oldPassword, const QString& newPassword);
    // `shownAsAdministrator` is the kind the window shows for the user.
    Outcome saveRights(const Session& session, const QString& name, bool shownAsAdministrator,
                       const std::array<bool, 14>& rights);
    // The administrator password check before a deletion; ok when it passed.
    Outcome checkDeletePassword(const QString& adminPassword);
    // The user signed in at this counter is never deleted: the refusal text
    // when `name` is that user.
    static std::optional<QString> removalRefusal(const Session& session, const QString& name);
    // Deletes the user of that name and kind. The last system administrator is
    // never deleted: the count and the deletion run in one transaction that
    // holds the users' writers' lock.
    Removal remove(const QString& name, bool administrator);

private:
    // The password check against a stored value; replaces a DES-form value by its hash.
    bool passwordMatches(qint64 id, const QString& stored, const QString& typed);

    Database& dm_;
};

} // namespace vd
