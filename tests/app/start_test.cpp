#include "app/background_file_check.h"
#include "app/database_opening.h"
#include "app/first_run_dialog.h"
#include "app/sign_in.h"
#include "data/damaged_file.h"
#include "data/data_module.h"
#include "support/program_folder_fixture.h"
#include "support/scripted_prompter.h"

#include <QFile>
#include <QLineEdit>

namespace vd::test {
namespace {

class StartTest : public ProgramFolderTest {
protected:
    QString mainFile() const { return path(QStringLiteral("syslib/syslib.db")); }
    QString picFile() const { return path(QStringLiteral("syslib/piclib.db")); }
    // A shop that has been used: both files, a member, then the program closed.
    void makeShop() {
        Database dm(DbConfig::sqlite(path(QStringLiteral("syslib"))));
        for (int i = 0; i < 300; ++i)
            dm.insert(QStringLiteral("member"),
                      {{"cardnum", QString::number(i)}, {"name", QString(100, u'名')}});
    }
    void writeFile(const QString& relative, const QByteArray& bytes) {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    ScriptedPrompter prompter;
};

TEST_F(StartTest, ProgramDoesNotStartOnABrokenSettingsFile) {
    writeFile(QStringLiteral("syslib/database.ini"), QByteArray("\xFF\xFE[\0d\0]\0", 8));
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
        const auto dm = openShopDatabase(prompter);
        ASSERT_NE(dm, nullptr);
        EXPECT_EQ(BackgroundFileCheck(dm->config()).outcome(), QString());
    }
    ASSERT_TRUE(damageLastPage(mainFile()));
    const auto dm = openShopDatabase(prompter);
    ASSERT_NE(dm, nullptr); // the damage is in the pages, not in the header
    const QString damaged = BackgroundFileCheck(dm->config()).outcome();
    EXPECT_TRUE(damaged.contains(mainFile())) << damaged.toStdString();
    EXPECT_TRUE(damaged.contains(QStringLiteral("备份"))) << damaged.toStdString();
    EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(StartTest, MissingPictureFileIsCreatedOnlyWhenTheOperatorAgrees) {
    makeShop();
    ASSERT_TRUE(QFile::remove(picFile()));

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
    ASSERT_TRUE(needsFirstAdministrator(*dm));
    FirstRunDialog dialog(*dm, prompter);
    dialog.findChild<QLineEdit*>(QStringLiteral("adminName"))->setText(QStringLiteral("boss"));
    dialog.findChild<QLineEdit*>(QStringLiteral("adminPass1"))->setText(QStringLiteral("pw"));
    dialog.findChild<QLineEdit*>(QStringLiteral("adminPass2"))->setText(QStringLiteral("pw"));

    // Meanwhile the counter beside this one finished its own first run.
    {
        Database other(DbConfig::sqlite(path(QStringLiteral("syslib"))));
        ASSERT_TRUE(createFirstAdministrator(other, QStringLiteral("owner"), QStringLiteral("secret")));
    }
    dialog.save();
    EXPECT_EQ(dialog.result(), QDialog::Accepted); // on to the sign-in
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_TRUE(prompter.last().contains(QStringLiteral("已经设置了系统管理员")));
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT count(*) FROM admin")).toInt(), 1);
    EXPECT_FALSE(needsFirstAdministrator(*dm));
}

} // namespace
} // namespace vd::test
