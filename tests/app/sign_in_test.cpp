#include "app/sign_in.h"
#include "app/sign_in_window.h"
#include "data/read_only_folder.h"
#include "data/settings.h"
#include "members/member_fixture.h"
#include "shell_fixture.h"
#include "support/operator_input.h"
#include "util/des_cipher.h"
#include "util/password_hash.h"

#include <QFile>
#include <functional>
#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

namespace vd::test {
namespace {

class SignInTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        createFirstAdministrator(*dm, QStringLiteral("admin"), QStringLiteral("s3cret"));
    }
    qint64 addUser(const QString& name, const QString& pass, int whatdo, std::initializer_list<int> granted) {
        QVariantMap row{{"name", name}, {"pass", pass}, {"whatdo", whatdo}};
        for (int i = 1; i <= 20; ++i)
            row.insert(QStringLiteral("d%1").arg(i), 0);
        for (int flag : granted)
            row.insert(QStringLiteral("d%1").arg(flag), 1);
        return dm->insert(QStringLiteral("admin"), row);
    }
};

TEST_F(SignInTest, RefusalsInOrder) {
    SignIn s(*dm, clock);
    const struct {
        QString user, pass, message;
        SignIn::Focus focus;
    } cases[] = {
        {"  ", "x", "尚未输入用户名，请输入", SignIn::Focus::User},
        {"admin", " ", "尚未输入登陆密码，请输入", SignIn::Focus::Password},
        {"nobody", "x", "系统中不存在此用户，请重新输入", SignIn::Focus::None},
        {"admin", "wrong", "密码错误，请重新输入", SignIn::Focus::Password},
    };
    for (const auto& c : cases) {
        const auto out = s.attempt(c.user, c.pass, false, false);
        EXPECT_FALSE(out.ok) << c.user.toStdString();
        EXPECT_EQ(out.message, c.message);
        EXPECT_EQ(out.focus, c.focus);
    }
}

TEST_F(SignInTest, TrimmedNameAndPasswordSignIn) {
    const auto out =
        SignIn(*dm, clock).attempt(QStringLiteral("  admin "), QStringLiteral(" s3cret\t"), false, false);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.session.user, "admin");
    EXPECT_TRUE(out.session.administrator);
    EXPECT_EQ(out.session.kindText(), "系统管理员");
}

TEST_F(SignInTest, AdministratorWithNoFlagsGetsEveryRight) {
    const auto hash = hashPassword("pw");
    addUser("boss", *hash, 0, {});
    const auto out = SignIn(*dm, clock).attempt("boss", "pw", false, false);
    ASSERT_TRUE(out.ok);
    for (int flag = 1; flag <= 20; ++flag)
        EXPECT_TRUE(out.session.rights.granted(flag)) << flag;
}

TEST_F(SignInTest, OrdinaryUserGetsItsOwnFlags) {
    addUser("clerk", *hashPassword("pw"), 1, {5, 7});
    const auto out = SignIn(*dm, clock).attempt("clerk", "pw", false, false);
    ASSERT_TRUE(out.ok);
    EXPECT_FALSE(out.session.administrator);
    EXPECT_EQ(out.session.kindText(), "普通用户");
    EXPECT_TRUE(out.session.rights.granted(5));
    EXPECT_TRUE(out.session.rights.granted(7));
    EXPECT_FALSE(out.session.rights.granted(6));
}

TEST_F(SignInTest, OldDesPasswordIsAcceptedOnceAndReplacedByAHash) {
    const QString desForm = storedPasswordForm("legacy", settings::kDefaultPasswordKeyValue);
    const qint64 id = addUser("old", desForm, 1, {});
    ASSERT_TRUE(SignIn(*dm, clock).attempt("old", "legacy", false, false).ok);
    const QString stored = dm->scalar("select pass from admin where id = ?", {id}).toString();
    EXPECT_NE(stored, desForm);
    EXPECT_TRUE(verifyPassword("legacy", stored));
    EXPECT_FALSE(SignIn(*dm, clock).attempt("old", "wrong", false, false).ok);
}

TEST_F(SignInTest, RememberedSignInKeepsNoPasswordAndCanBeRevoked) {
    ASSERT_TRUE(SignIn(*dm, clock).attempt("admin", "s3cret", false, true).ok);
    EXPECT_EQ(SignIn::rememberedUsers(), QStringList{"admin"});
    EXPECT_TRUE(SignIn::isRemembered(" admin "));
    QFile file(settings::RememberedSignIns::filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_FALSE(content.contains("s3cret"));
    EXPECT_FALSE(content.contains(storedPasswordForm("s3cret", "907381").toLatin1()));

    // The remembered token signs in without the password...
    EXPECT_TRUE(SignIn(*dm, clock).attempt("admin", {}, true, true).ok);
    // ...a forged token does not...
    ASSERT_TRUE(settings::RememberedSignIns::setValue("admin", "token", "00").ok());
    EXPECT_FALSE(SignIn(*dm, clock).attempt("admin", {}, true, true).ok);
    // ...and unticking forgets the user here and revokes the token.
    ASSERT_TRUE(SignIn(*dm, clock).attempt("admin", "s3cret", false, true).ok);
    const QString token = settings::RememberedSignIns::value("admin", "token");
    ASSERT_TRUE(SignIn(*dm, clock).attempt("admin", "s3cret", false, false).ok);
    EXPECT_TRUE(SignIn::rememberedUsers().isEmpty());
    ASSERT_TRUE(settings::RememberedSignIns::setValue("admin", "token", token).ok());
    EXPECT_FALSE(SignIn(*dm, clock).attempt("admin", {}, true, true).ok);
}

TEST_F(SignInTest, RememberedSignInFileIsReadableByItsOwnerOnly) {
    // A file left readable by an older version is tightened at the next save.
    QFile old(settings::RememberedSignIns::filePath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[clerk]\ntoken=00\n");
    old.close();
    ASSERT_TRUE(setMode(old.fileName(), 0644));
    ASSERT_TRUE(SignIn(*dm, clock).attempt("admin", "s3cret", false, true).ok);
    EXPECT_EQ(modeOf(old.fileName()), 0600u);
    ASSERT_TRUE(SignIn(*dm, clock).attempt("admin", "s3cret", false, false).ok);
    EXPECT_EQ(modeOf(old.fileName()), 0600u);
}

// Renewing a remembered sign-in writes the database and syslib/tcs.ini; when
// either write fails the sign-in still succeeds with a notice, and the token the
// file held keeps working.
TEST_F(SignInTest, FailedRenewalOfARememberedSignInKeepsTheOldTokenWorking) {
    const QString syslib = path(QStringLiteral("syslib"));
    const struct {
        const char* what;
        std::function<void()> breakWrite;
        std::function<void()> mend;
        bool asOtherUser; // root would write into a read-only folder
    } cases[] = {
        {"database refuses",
         [&] {
             dm->exec(QStringLiteral("CREATE TRIGGER token_fixed BEFORE UPDATE OF token ON admin "
                                     "BEGIN SELECT RAISE(ABORT, 'token column is read-only'); END"));
         },
         [&] { dm->exec(QStringLiteral("DROP TRIGGER token_fixed")); }, false},
        {"file refuses",
         [&] {
             makeWritableByAnyone(settings::RememberedSignIns::filePath());
             setMode(syslib, 0555);
         },
         [&] { setMode(syslib, 0755); }, true},
    };
    // The folder must be reachable by the other user the file case runs as.
    setMode(path(QString()), 0755);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SignIn(*dm, clock).attempt("admin", "s3cret", false, true).ok);
        const QString token = settings::RememberedSignIns::value("admin", "token");
        c.breakWrite();
        SignIn::Outcome renewed;
        {
            std::optional<AsOtherUser> other;
            if (c.asOtherUser)
                other.emplace();
            renewed = SignIn(*dm, clock).attempt("admin", {}, true, true);
        }
        c.mend();
        EXPECT_TRUE(renewed.ok) << renewed.message.toStdString();
        EXPECT_FALSE(renewed.notice.isEmpty());
        EXPECT_EQ(settings::RememberedSignIns::value("admin", "token"), token);
        EXPECT_TRUE(SignIn(*dm, clock).attempt("admin", {}, true, true).ok);
        // The next renewal goes through and retires the old token.
        EXPECT_NE(settings::RememberedSignIns::value("admin", "token"), token);
        ASSERT_TRUE(settings::RememberedSignIns::setValue("admin", "token", token).ok());
        EXPECT_FALSE(SignIn(*dm, clock).attempt("admin", {}, true, true).ok);
    }
}

TEST_F(SignInTest, WindowFillsAndTicksForARememberedUserAndEmptiesForAnUnknownOne) {
    ASSERT_TRUE(SignIn(*dm, clock).attempt("admin", "s3cret", false, true).ok);
    SignInWindow window(*dm, prompter, clock);
    auto* ufe1 = window.findChild<QComboBox*>("ufe1");
    auto* ufe2 = window.findChild<QLineEdit*>("ufe2");
    auto* rz = window.findChild<QCheckBox*>("rz");
    ASSERT_TRUE(ufe1 && ufe2 && rz);
    EXPECT_EQ(ufe1->count(), 1);
    EXPECT_FALSE(rz->isChecked());
    ufe1->setCurrentIndex(0);
    EXPECT_FALSE(ufe2->text().isEmpty());
    EXPECT_NE(ufe2->text(), "s3cret");
    EXPECT_TRUE(rz->isChecked());
    window.signIn();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.session().user, "admin");

    SignInWindow again(*dm, prompter, clock);
    auto* name = again.findChild<QComboBox*>("ufe1");
    auto* pass = again.findChild<QLineEdit*>("ufe2");
    name->setEditText("admin");
    EXPECT_FALSE(pass->text().isEmpty());
    name->setEditText("stranger");
    EXPECT_TRUE(pass->text().isEmpty());
}

TEST_F(SignInTest, WindowShowsTheRefusal) {
    SignInWindow window(*dm, prompter, clock);
    window.findChild<QComboBox*>("ufe1")->setEditText("admin");
    window.findChild<QLineEdit*>("ufe2")->setText("nope");
    window.signIn();
    EXPECT_EQ(prompter.texts(), QStringList{"密码错误，请重新输入"});
    EXPECT_NE(window.result(), QDialog::Accepted);
}

TEST(SignInWait, DoublesFromTheFifthWrongPasswordUpToHalfAMinute) {
    const std::pair<int, int> cases[] = {{0, 0}, {4, 0},  {5, 1},   {6, 2},   {7, 4},
                                         {8, 8}, {9, 16}, {10, 30}, {11, 30}, {1000, 30}};
    for (const auto& [failures, seconds] : cases)
        EXPECT_EQ(SignIn::waitSeconds(failures), seconds) << failures;
}

// The sign-in window as an operator uses it, on both backends, with a clock the
// test moves on.
class SignInOnBothTest : public MemberDbTest {
protected:
    void SetUp() override {
        MemberDbTest::SetUp();
        if (!dm)
            return;
        ASSERT_TRUE(createFirstAdministrator(*dm, QStringLiteral("admin"), QStringLiteral("s3cret")));
    }

    // A fresh window, as after starting the program, with `user` typed in.
    std::unique_ptr<SignInWindow> openWindow(Database& db, const QString& user) {
        auto window = std::make_unique<SignInWindow>(db, prompter, clock);
        showActive(*window);
        typeOver(window->findChild<QComboBox*>(QStringLiteral("ufe1")), user);
        return window;
    }
    // Types the password over the old one and clicks "登 录"; the text shown,
    // or "signed in".
    QString tryPassword(SignInWindow& window, const QString& password) {
        prompter.clear();
        typeOver(window.findChild<QLineEdit*>(QStringLiteral("ufe2")), password);
        QElapsedTimer took;
        took.start();
        click(window.findChild<QPushButton*>(QStringLiteral("Image7")));
        // Refused or not, the window answers at once: a wait never blocks it.
        EXPECT_LT(took.elapsed(), 2000);
        if (window.result() == QDialog::Accepted)
            return QStringLiteral("signed in");
        return prompter.texts().join(u'|');
    }
    void wait(int seconds) { clock.set(clock.now().addSecs(seconds)); }

    ScriptedPrompter prompter;
    FixedClock clock{QDateTime(QDate(2024, 5, 17), QTime(10, 0, 0))};
};

const QString kWrong = QStringLiteral("密码错误，请重新输入");
QString tooSoon(int seconds) {
    return QStringLiteral("密码错误次数过多，请%1秒后再试").arg(seconds);
}

// Five wrong passwords cost nothing; from then on each try must wait after the
// last wrong one, 1 s, then 2 s, 4 s ..., and a try made sooner is refused with
// the time left, even with the right password. The count outlives a restart; a
// sign-in clears it. An unknown name is told as ever.
TEST_P(SignInOnBothTest, WrongPasswordsMakeTheNextTryWaitLongerAcrossRestarts) {
    auto window = openWindow(*dm, QStringLiteral("admin"));
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(tryPassword(*window, QStringLiteral("guess%1").arg(i)), kWrong) << i;
    EXPECT_EQ(tryPassword(*window, QStringLiteral("s3cret")), tooSoon(1));
    wait(1);
    EXPECT_EQ(tryPassword(*window, QStringLiteral("guess6")), kWrong);
    wait(1);
    EXPECT_EQ(tryPassword(*window, QStringLiteral("guess7")), tooSoon(1));
    wait(1);
    EXPECT_EQ(tryPassword(*window, QStringLiteral("guess7")), kWrong);
    EXPECT_EQ(tryPassword(*window, QStringLiteral("s3cret")), tooSoon(4));
    // A part of a second still to wait counts as a whole one.
    clock.set(clock.now().addMSecs(500));
    EXPECT_EQ(tryPassword(*window, QStringLiteral("s3cret")), tooSoon(4));

    // The program started again, on a connection of its own.
    window.reset();
    const auto restarted = another();
    window = openWindow(*restarted, QStringLiteral("admin"));
    EXPECT_EQ(tryPassword(*window, QStringLiteral("s3cret")), tooSoon(4));
    clock.set(clock.now().addMSecs(500));
    for (const int seconds : {8, 16, 30, 30}) {
        wait(30);
        EXPECT_EQ(tryPassword(*window, QStringLiteral("guess")), kWrong);
        EXPECT_EQ(tryPassword(*window, QStringLiteral("s3cret")), tooSoon(seconds));
    }
    wait(30);
    EXPECT_EQ(tryPassword(*window, QStringLiteral("s3cret")), QStringLiteral("signed in"));

    // Signed in: the count starts again.
    window = openWindow(*restarted, QStringLiteral("admin"));
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(tryPassword(*window, QStringLiteral("guess")), kWrong) << i;
    window = openWindow(*restarted, QStringLiteral("nobody"));
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(tryPassword(*window, QStringLiteral("guess")),
                  QStringLiteral("系统中不存在此用户，请重新输入"));
    window.reset();
}

VD_ON_BOTH_BACKENDS(SignInOnBothTest);

} // namespace
} // namespace vd::test
