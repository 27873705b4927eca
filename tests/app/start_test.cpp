/*
 * Drives the shop program's start path against a real program folder: opening the shop database
 * from its settings file, the background check for damaged database files, the question before a
 * missing picture file is recreated, and the first-run administrator dialog when another counter
 * has already set one up. A second fixture runs the first sign-in on each database backend, with
 * ScriptedDialogs answering each window by its type. Each test reads what the ScriptedPrompter
 * showed to check which messages reached the operator, and how many.
 */
#include "app/background_file_check.h"
#include "app/database_opening.h"
#include "app/first_run_dialog.h"
#include "app/sign_in.h"
#include "app/sign_in_window.h"
#include "app/startup.h"
#include "data/damaged_file.h"
#include "data/data_module.h"
#include "data/db_fixture.h"
#include "support/program_folder_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_prompter.h"
#include "util/clock.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace vd::test {
namespace {

// Each test builds its files under path(); mainFile and picFile name the two database files inside
// the syslib folder.
class StartTest : public ProgramFolderTest {
protected:
    QString mainFile() const { return path(QStringLiteral("syslib/syslib.db")); }
    QString picFile() const { return path(QStringLiteral("syslib/piclib.db")); }
    // A shop that has been used: both files, a member, then the program closed.
    void makeShop() {
        // The Database lives only in this method, so it is closed before a test opens the folder
        // again. Three hundred members with 100-character names make the main file grow past its
        // first page, so damaging the last page leaves the header readable.
        Database dm(DbConfig::sqlite(path(QStringLiteral("syslib"))));
        for (int i = 0; i < 300; ++i)
            dm.insert(QStringLiteral("member"),
                      {{"cardnum", QString::number(i)}, {"name", QString(100, u'名')}});
    }
    void writeFile(const QString& relative, const QByteArray& bytes) {
        QFile file(path(relative));
        // An ASSERT in a void helper returns only from the helper: the calling test goes on, with
        // the file left unwritten.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    ScriptedPrompter prompter;
};

TEST_F(StartTest, ProgramDoesNotStartOnABrokenSettingsFile) {
    // The explicit length of 8 keeps the embedded zero bytes that a plain C string would end at.
    writeFile(QStringLiteral("syslib/database.ini"), QByteArray("\xFF\xFE[\0d\0]\0", 8));
    // A null result means the start is refused. Exactly one message must be shown, naming both the
    // settings file and the encoding UTF-16.
    EXPECT_EQ(openShopDatabase(prompter), nullptr);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_TRUE(prompter.last().contains(path(QStringLiteral("syslib/database.ini"))))
        << prompter.last().toStdString();
    EXPECT_TRUE(prompter.last().contains(QStringLiteral("UTF-16"))) << prompter.last().toStdString();
    // Nor are local files made that the other counters would not see.
    EXPECT_FALSE(QFile::exists(mainFile()));
}

TEST_F(StartTest, DamagedDatabaseIsFoundWhileTheOperatorSignsIn) {
    makeShop();
    {
        // The first opening has its own scope: the sound file gives an empty outcome, and the
        // database is closed before the damage is written.
        const auto dm = openShopDatabase(prompter);
        ASSERT_NE(dm, nullptr);
        EXPECT_EQ(BackgroundFileCheck(dm->config()).outcome(), QString());
    }
    ASSERT_TRUE(damageLastPage(mainFile()));
    const auto dm = openShopDatabase(prompter);
    ASSERT_NE(dm, nullptr); // the damage is in the pages, not in the header
    // The finding is carried in the check's outcome text, not by the prompter, which is why
    // nothing is shown while the operator signs in.
    const QString damaged = BackgroundFileCheck(dm->config()).outcome();
    EXPECT_TRUE(damaged.contains(mainFile())) << damaged.toStdString();
    EXPECT_TRUE(damaged.contains(QStringLiteral("备份"))) << damaged.toStdString();
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(StartTest, MissingPictureFileIsCreatedOnlyWhenTheOperatorAgrees) {
    makeShop();
    ASSERT_TRUE(QFile::remove(picFile()));

    // The scripted No must stop the start and leave the picture file uncreated. The following Yes
    // lets the next start create it and keep all 300 members of the main file.
    prompter.no();
    EXPECT_EQ(openShopDatabase(prompter), nullptr);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_TRUE(prompter.last().contains(picFile())) << prompter.last().toStdString();
    EXPECT_FALSE(QFile::exists(picFile()));

    prompter.yes();
    const auto dm = openShopDatabase(prompter);
    ASSERT_NE(dm, nullptr);
    EXPECT_TRUE(QFile::exists(picFile()));
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT count(*) FROM member")).toInt(), 300);
}

TEST_F(StartTest, FirstRunDialogStandsBackWhenAnotherProgramSetUpAnAdministrator) {
    const auto dm = openShopDatabase(prompter);
    ASSERT_NE(dm, nullptr);
    // The empty program folder gives a fresh database with no administrator, so this is the
    // first-run path.
    ASSERT_TRUE(needsFirstAdministrator(*dm));
    FirstRunDialog dialog(*dm, prompter);
    dialog.findChild<QLineEdit*>(QStringLiteral("adminName"))->setText(QStringLiteral("boss"));
    dialog.findChild<QLineEdit*>(QStringLiteral("adminPass1"))->setText(QStringLiteral("pw"));
    dialog.findChild<QLineEdit*>(QStringLiteral("adminPass2"))->setText(QStringLiteral("pw"));

    // Meanwhile the counter beside this one finished its own first run.
    {
        // A second connection to the same syslib folder acts as the neighbouring counter. It is
        // closed before save(), so its administrator row is already in the file.
        Database other(DbConfig::sqlite(path(QStringLiteral("syslib"))));
        ASSERT_TRUE(createFirstAdministrator(other, QStringLiteral("owner"), QStringLiteral("secret")));
    }
    // save() must find the existing administrator and tell the operator exactly once. It still
    // accepts the dialog and inserts no second row, so the admin count stays at 1.
    dialog.save();
    EXPECT_EQ(dialog.result(), QDialog::Accepted); // on to the sign-in
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_TRUE(prompter.last().contains(QStringLiteral("已经设置了系统管理员")));
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT count(*) FROM admin")).toInt(), 1);
    EXPECT_FALSE(needsFirstAdministrator(*dm));
}

// The way in on each backend, from an empty program folder.
class FirstSignIn : public DbTest {
protected:
    // Each test gets its own temporary home, with a syslib folder made ahead of time and set as
    // the program folder. TearDown sets the program folder back to empty.
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_TRUE(home_.isValid());
        QDir(home_.path()).mkpath(QStringLiteral("syslib"));
        setProgramFolder(home_.path());
    }
    void TearDown() override {
        setProgramFolder({});
        DbTest::TearDown();
    }

    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    SystemClock clock;

private:
    QTemporaryDir home_;
};
// Runs each TEST_P of FirstSignIn on each backend.
VD_ON_BOTH_BACKENDS(FirstSignIn);

// The administrator just set up is the one the sign-in window offers: only the
// password is left to type. Later starts offer nobody.
TEST_P(FirstSignIn, SignInOffersTheAdministratorJustSetUp) {
    // Answers are registered by dialog type: the first-run dialog types and saves an
    // administrator, and the sign-in window then records what it offers.
    dialogs.answer<FirstRunDialog>([](FirstRunDialog& dialog) {
        dialog.show();
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("adminName"));
        // Ctrl+A selects whatever the name field already holds, so the typed name replaces it
        // instead of being appended.
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, QStringLiteral("owner"));
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("adminPass1")), QStringLiteral("k8#q"));
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("adminPass2")), QStringLiteral("k8#q"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("saveAdmin")), Qt::LeftButton);
    });
    QString offered;
    dialogs.answer<SignInWindow>([&](SignInWindow& window) {
        window.show();
        // This is read before anything is typed: combo box ufe1 must already show the
        // administrator just saved.
        offered = window.findChild<QComboBox*>(QStringLiteral("ufe1"))->currentText();
        QTest::keyClicks(window.findChild<QLineEdit*>(QStringLiteral("ufe2")), QStringLiteral("k8#q"));
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Image7")), Qt::LeftButton);
    });
    const std::optional<Session> session = signInAtStart(*dm, prompter, dialogs, clock);
    EXPECT_EQ(offered, QStringLiteral("owner"));
    ASSERT_TRUE(session.has_value()) << prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(session->user, QStringLiteral("owner"));
    EXPECT_TRUE(session->administrator);
    EXPECT_TRUE(prompter.shown().empty()) << prompter.texts().join(u'|').toStdString();

    // On the second start the window is answered without signing in. No session comes back, nobody
    // is offered, and three dialogs have been opened across both starts.
    dialogs.answer<SignInWindow>([&](SignInWindow& window) {
        offered = window.findChild<QComboBox*>(QStringLiteral("ufe1"))->currentText();
    });
    EXPECT_FALSE(signInAtStart(*dm, prompter, dialogs, clock).has_value());
    EXPECT_EQ(offered, QString());
    EXPECT_EQ(dialogs.opened().size(), 3);
}

} // namespace
} // namespace vd::test
