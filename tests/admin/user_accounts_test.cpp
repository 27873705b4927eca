/*
 * Exercises UserAccounts on the admin table on both backends. It covers adding users with checks
 * made in a fixed order and a hashed password, and checking the administrator password, including
 * a stored DES-form value that is replaced by a hash. It also covers changing a password and what
 * that does to sign-ins made through SignIn, saving the 14 rights flags, and never deleting the
 * last administrator, even from two connections at once. SetUp makes "boss" with password "root1"
 * the first administrator, and the tests use that password wherever an administrator password is
 * asked for. addRow writes admin rows directly, without UserAccounts' checks, to set up states the
 * class would not create; a whatdo of 0 marks an administrator.
 */
#include "admin/user_accounts.h"
#include "app/sign_in.h"
#include "data/settings.h"
#include "member_fixture.h"
#include "util/clock.h"
#include "util/des_cipher.h"
#include "util/password_hash.h"

#include <thread>

namespace vd::test {
namespace {

class UserAccountsTest : public MemberDbTest {
protected:
    void SetUp() override {
        MemberDbTest::SetUp();
        // A null dm means the base SetUp produced no database for this run; returning early avoids
        // dereferencing it.
        if (!dm)
            return;
        ASSERT_TRUE(createFirstAdministrator(*dm, QStringLiteral("boss"), QStringLiteral("root1")));
    }
    qint64 addRow(const QString& name, const QString& pass, const QVariant& whatdo) {
        return dm->insert(QStringLiteral("admin"), {{QStringLiteral("name"), name},
                                                    {QStringLiteral("pass"), pass},
                                                    {QStringLiteral("whatdo"), whatdo}});
    }
    QString stored(const QString& name) {
        return dm->scalar(QStringLiteral("SELECT pass FROM admin WHERE name = ?"), {name}).toString();
    }
};

TEST_P(UserAccountsTest, AddChecksInOrderAndStoresAHash) {
    UserAccounts users(*dm);
    using F = UserAccounts::Focus;
    const struct {
        QString name, pass, admin, message;
        F focus;
    } refusals[] = {
        {" ", "x", "root1", "尚未输入用户名，请输入", F::Name},
        {"clerk", "  ", "root1", "尚未输入密码，请输入", F::Password},
        {"clerk", "12345678901234567", "root1", "密码请不要超过１６位", F::Password},
        {"clerk", "abc", "", "尚未输入管理员密码", F::AdminPassword},
        {"clerk", "abc", "wrong", "系统管理员密码错误", F::AdminPassword},
        {" boss ", "abc", "root1", "该用户名已存在，请换名", F::Name},
    };
    // Each refusal fills in valid values for every check before its own, so the message and focus
    // show which check ran. " boss " is trimmed and then matches the existing user.
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.message.toStdString());
        const auto out = users.add(r.name, r.pass, r.admin, false);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.message, r.message);
        EXPECT_EQ(out.focus, r.focus);
    }
    // No refused call inserted a row.
    EXPECT_EQ(count("admin"), 1);

    // 16 characters is the longest password accepted here, and the name is trimmed before it is
    // stored, since stored("clerk") finds the row.
    const auto added = users.add(" clerk ", "1234567890123456", "root1", false);
    EXPECT_TRUE(added.ok);
    EXPECT_EQ(added.message, "新用户添加完毕，该用户尚未有任何权限，请为该用户授给相应的权限");
    EXPECT_TRUE(verifyPassword("1234567890123456", stored("clerk")));
    EXPECT_EQ(users.add("boss2", "p", "root1", true).message, "新系统管理员添加完毕");

    const auto list = users.users();
    // The list is in table order: boss, clerk, boss2. A new ordinary user has all 14 rights false.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].name, "clerk");
    EXPECT_FALSE(list[1].administrator);
    EXPECT_TRUE(list[2].administrator);
    EXPECT_EQ(list[1].rights, (std::array<bool, 14>{}));
}

// Only the first administrator in table order holds the administrator password;
// an old DES-form value is accepted and replaced by a hash on first use.
TEST_P(UserAccountsTest, AdministratorPasswordIsTheFirstAdministratorsAndDesFormIsRehashed) {
    // Gives boss a DES-form value of "old1" made with the installation passkey.
    dm->exec(QStringLiteral("UPDATE admin SET pass = ? WHERE name = 'boss'"),
             {storedPasswordForm(QStringLiteral("old1"), settings::InstallationSettings::passkey())});
    // "second" is an administrator with a valid hash, yet its password is refused because only the
    // first administrator's counts.
    addRow(QStringLiteral("second"), *hashPassword(QStringLiteral("two")), 0);
    UserAccounts users(*dm);
    EXPECT_FALSE(users.isAdministratorPassword(QStringLiteral("two")));
    EXPECT_TRUE(isLegacyDesForm(stored("boss")));
    EXPECT_TRUE(users.isAdministratorPassword(QStringLiteral("old1")));
    // A successful check on the DES form rewrites the stored value as a hash, and the hash is then
    // accepted too.
    EXPECT_FALSE(isLegacyDesForm(stored("boss")));
    EXPECT_TRUE(verifyPassword(QStringLiteral("old1"), stored("boss")));
    EXPECT_TRUE(users.isAdministratorPassword(QStringLiteral("old1")));
}

TEST_P(UserAccountsTest, PasswordChangeChecksAndRevokesRememberedSignIns) {
    UserAccounts users(*dm);
    ASSERT_TRUE(users.add("clerk", "abc", "root1", false).ok);
    const SystemClock clock;
    SignIn signIn(*dm, clock);
    ASSERT_TRUE(signIn.attempt("clerk", "abc", false, true).ok);
    // The attempt with no password succeeds on the sign-in the first attempt set up; after the
    // password change, the same attempt must fail.
    ASSERT_TRUE(signIn.attempt("clerk", {}, true, true).ok);

    EXPECT_EQ(users.changePassword("", "abc", "x").message, "尚未选择用户名");
    EXPECT_EQ(users.changePassword("nobody", "abc", "x").message, "该用户名不存在，请重新选择");
    EXPECT_EQ(users.changePassword("clerk", " ", "x").message, "尚未输入旧密码，请重新输入");
    const auto wrong = users.changePassword("clerk", "abd", "x");
    EXPECT_EQ(wrong.message, "该用户名旧密码错误，请重新输入");
    // A wrong old password also asks the caller to clear the password field.
    EXPECT_TRUE(wrong.clearPassword);
    EXPECT_EQ(users.changePassword("clerk", "abc", "").message, "尚未输入新密码，请重新输入");
    // The new password has no length limit.
    const QString longPassword(40, QLatin1Char('k'));
    EXPECT_EQ(users.changePassword("clerk", "abc", longPassword).message, "密码修改完毕");

    EXPECT_FALSE(signIn.attempt("clerk", {}, true, true).ok);
    EXPECT_FALSE(signIn.attempt("clerk", "abc", false, false).ok);
    EXPECT_TRUE(signIn.attempt("clerk", longPassword, false, false).ok);
}

TEST_P(UserAccountsTest, RightsAreSavedOnlyForAnExistingOrdinaryUserByAnAdministrator) {
    UserAccounts users(*dm);
    ASSERT_TRUE(users.add("clerk", "abc", "root1", false).ok);
    // Sets rights 0, 4 and 13 as the expected pattern to read back.
    std::array<bool, 14> rights{};
    rights[0] = rights[4] = rights[13] = true;
    Session clerk{QStringLiteral("clerk"), false, {}};
    Session boss{QStringLiteral("boss"), true, Rights::all()};

    EXPECT_EQ(users.saveRights(clerk, "clerk", false, rights).message,
              "您没有权限操作本项目哦，如需操作请联系系统管理员");
    EXPECT_EQ(users.saveRights(boss, "boss", true, rights).message,
              "该用户为系统管理员，拥有系统全部权限，请不要进行设制了");
    EXPECT_EQ(users.saveRights(boss, "gone", false, rights).message, "该用户名不存在，请重新选择");
    // An administrator shown as an ordinary user in a stale list keeps all rights.
    EXPECT_FALSE(users.saveRights(boss, "boss", false, rights).ok);
    EXPECT_EQ(count("admin", "d2 = 0"), 0);

    EXPECT_EQ(users.saveRights(boss, "clerk", false, rights).message, "用户权限设置完毕");
    EXPECT_EQ(users.users()[1].rights, rights);
    const auto row = dm->selectOne(QStringLiteral("SELECT * FROM admin WHERE name = 'clerk'"));
    EXPECT_TRUE(row->isNull("d15"));
    // An unset right is written as 0 in d2, while d15, past the 14 flags, stays null.
    EXPECT_EQ(row->integer("d2", -1), 0);
}

TEST_P(UserAccountsTest, TheLastAdministratorIsNeverDeleted) {
    UserAccounts users(*dm);
    EXPECT_EQ(users.remove("boss", true), UserAccounts::Removal::LastAdministrator);
    // A user whose kind is empty counts as ordinary, as at sign-in.
    addRow(QStringLiteral("temp"), {}, QVariant());
    EXPECT_EQ(users.remove("temp", true), UserAccounts::Removal::LastAdministrator);
    EXPECT_EQ(users.remove("temp", false), UserAccounts::Removal::Deleted);
    // The second argument selects the kind of user to look up: boss is not an ordinary user, so it
    // is not found.
    EXPECT_EQ(users.remove("boss", false), UserAccounts::Removal::NotFound);

    addRow(QStringLiteral("second"), {}, 0);
    EXPECT_EQ(users.remove("boss", true), UserAccounts::Removal::Deleted);
    EXPECT_EQ(users.remove("second", true), UserAccounts::Removal::LastAdministrator);
    EXPECT_EQ(count("admin", "whatdo = 0"), 1);
}

// Two counters delete the two administrators at the same moment: the one that
// comes second must see the first one's deletion and refuse.
TEST_P(UserAccountsTest, TwoCountersDeletingTheTwoAdministratorsLeaveOne) {
    addRow(QStringLiteral("second"), {}, 0);
    auto other = another();
    UserAccounts theirs(*other);
    UserAccounts::Removal mine{};
    {
        // The other counter is in the middle of its deletion...
        Transaction held(*other);
        // The other connection has deleted "second" but not yet committed.
        ASSERT_EQ(theirs.remove("second", true), UserAccounts::Removal::Deleted);
        // ...when this one starts its own, on a connection of its thread.
        std::thread counter([&] {
            // The connection is opened inside the thread, so it belongs to that thread.
            auto db = another();
            mine = UserAccounts(*db).remove("boss", true);
        });
        // The pause gives the thread time to start its deletion and wait on the open transaction
        // before the commit. The result therefore depends on timing.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        held.commit();
        counter.join();
    }
    // After the commit, the waiting deletion sees boss as the only administrator and refuses it.
    EXPECT_EQ(mine, UserAccounts::Removal::LastAdministrator);
    EXPECT_EQ(count("admin", "whatdo = 0"), 1);
    EXPECT_EQ(count("admin", "name = 'boss'"), 1);
}

VD_ON_BOTH_BACKENDS(UserAccountsTest);

} // namespace
} // namespace vd::test
