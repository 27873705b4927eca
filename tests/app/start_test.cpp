#include "app/database_opening.h"
#include "app/first_run_dialog.h"
#include "app/sign_in.h"
#include "data/damaged_file.h"
#include "data/data_module.h"
#include "support/program_folder_fixture.h"
#include "support/scripted_prompter.h"

#include <QFile>
#include <QLineEdit>
#include <functional>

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

TEST_F(StartTest, ProgramDoesNotStartOnABrokenSettingsFileOrADamagedDatabase) {
    const struct {
        const char* what;
        std::function<void()> arrange;
        QString names;    // the file the message names
        QString fragment; // and what it says
        bool shopExists;  // no database is created when the settings are broken
    } cases[] = {
        {"settings in UTF-16",
         [&] { writeFile(QStringLiteral("syslib/database.ini"), QByteArray("\xFF\xFE[\0d\0]\0", 8)); },
         path(QStringLiteral("syslib/database.ini")), QStringLiteral("UTF-16"), false},
        {"damaged database",
         [&] {
             QFile::remove(path(QStringLiteral("syslib/database.ini")));
             makeShop();
             ASSERT_TRUE(damageLastPage(mainFile()));
         },
         mainFile(), QStringLiteral("备份"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.clear();
        c.arrange();
        EXPECT_EQ(openShopDatabase(prompter), nullptr);
        ASSERT_EQ(prompter.shown().size(), 1u);
        EXPECT_TRUE(prompter.last().contains(c.names)) << prompter.last().toStdString();
        EXPECT_TRUE(prompter.last().contains(c.fragment)) << prompter.last().toStdString();
        EXPECT_EQ(QFile::exists(mainFile()), c.shopExists);
    }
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
