/*
 * Checks the backup taken when the program exits. exitBackupFileName names the copy after the exit
 * time. exitBackup takes three settings values, a prompter, that time and a DatabaseCopier, asks
 * or warns through the prompter and returns the written path, or an empty string when nothing was
 * written. The tests use the three values as on/off, ask first, and target folder. runExitBackup
 * reads SystemParameters itself and copies both the data database and the photo database into the
 * chosen folder.
 */
#include "app/exit_backup.h"
#include "data/data_module.h"
#include "data/settings.h"
#include "support/scripted_prompter.h"
#include "util/clock.h"
#include "util/program_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vd::test {
namespace {

const QDateTime kExit(QDate(2016, 7, 20), QTime(9, 5, 3));

// A DatabaseCopier that records each target it is given and, while succeed is false, writes an
// error text and returns false, which exitBackup has to report.
struct CopySpy {
    QStringList targets;
    bool succeed = true;
    DatabaseCopier copier() {
        // Captures `this`, so the spy must outlive every copier it returns.
        return [this](const QString& target, QString* error) {
            targets << target;
            if (!succeed)
                *error = QStringLiteral("磁盘已满");
            return succeed;
        };
    }
};

TEST(ExitBackup, FileNameHasNumbersWithoutLeadingZeros) {
    // No field is zero-padded: 9:05:03 on 2016-07-20 gives "2016-7-20(9-5-3).db".
    EXPECT_EQ(exitBackupFileName(kExit), "2016-7-20(9-5-3).db");
    EXPECT_EQ(exitBackupFileName(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 0))), "2024-12-31(23-59-0).db");
}

TEST(ExitBackup, SwitchedOffOrDeclinedCopiesNothing) {
    ScriptedPrompter prompter;
    CopySpy spy;
    QTemporaryDir dir;
    // Switched off: no question, no copy, and an empty result.
    EXPECT_TRUE(exitBackup({false, true, dir.path()}, prompter, kExit, spy.copier()).isEmpty());
    EXPECT_TRUE(prompter.shown().empty());

    // no() queues the answer to the next question; declining copies nothing and returns empty.
    prompter.no();
    EXPECT_TRUE(exitBackup({true, true, dir.path()}, prompter, kExit, spy.copier()).isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{"是否进行自动备份数据库?"});
    EXPECT_EQ(prompter.shown().front().caption, "信息提示");
    EXPECT_TRUE(spy.targets.isEmpty());
}

TEST(ExitBackup, MissingFolderMessageDependsOnWhetherItAsked) {
    ScriptedPrompter prompter;
    CopySpy spy;
    // The missing-folder warning depends on whether a question came first. Without one it points
    // to the system settings; after a Yes it asks for a new storage path.
    exitBackup({true, false, "/nonexistent/folder"}, prompter, kExit, spy.copier());
    EXPECT_EQ(prompter.last(), "你所选择的目录不存在请到系统设置中重新选择");
    prompter.yes();
    exitBackup({true, true, "/nonexistent/folder"}, prompter, kExit, spy.copier());
    EXPECT_EQ(prompter.last(), "你所选择的目录不存在请重新选择一下存放路径");
    EXPECT_TRUE(spy.targets.isEmpty());
}

TEST(ExitBackup, CopiesIntoTheFolderAndReportsAFailure) {
    ScriptedPrompter prompter;
    CopySpy spy;
    QTemporaryDir dir;
    const QString written = exitBackup({true, false, dir.path()}, prompter, kExit, spy.copier());
    // The result is the full path of the copy inside the folder.
    EXPECT_EQ(written, QDir(dir.path()).filePath("2016-7-20(9-5-3).db"));
    EXPECT_TRUE(prompter.shown().empty());

    spy.succeed = false;
    // A failed copy returns empty, and the message ends with the copier's own error text.
    EXPECT_TRUE(exitBackup({true, false, dir.path()}, prompter, kExit, spy.copier()).isEmpty());
    EXPECT_EQ(prompter.last(), "数据库自动备份失败：磁盘已满");
}

// The exit backup takes the photos along, beside the data, so that a restore
// from it brings both back.
TEST(ExitBackup, TakesThePhotosAlong) {
    QTemporaryDir dir;
    // Points the program folder at the temporary directory; it is reset at the end so that later
    // tests do not use a removed folder.
    setProgramFolder(dir.path());
    {
        // The Database lives in its own scope, so its connections are closed before the program
        // folder is reset and the directory is removed.
        Database dm(DbConfig::sqlite(QDir(dir.path()).filePath(QStringLiteral("syslib"))));
        // Db::Pic sends this insert to the photo database, which the exit backup must copy as
        // well.
        dm.insert(QStringLiteral("mempic"), {{QStringLiteral("cardnum"), QStringLiteral("A1")}}, Db::Pic);
        const QString exits = QDir(dir.path()).filePath(QStringLiteral("exits"));
        ASSERT_TRUE(QDir().mkpath(exits));
        settings::SystemParameters::Values values;
        values.mdbback = true;
        values.path = exits;
        ASSERT_TRUE(settings::SystemParameters::write(values).ok());
        ScriptedPrompter prompter;
        runExitBackup(dm, prompter, FixedClock(kExit));
        EXPECT_TRUE(prompter.shown().empty());
        EXPECT_TRUE(QFileInfo(QDir(exits).filePath(QStringLiteral("2016-7-20(9-5-3).db"))).isFile());
        // The photo copy takes the backup's name with ".piclib.db" in place of ".db".
        const QString photos = QDir(exits).filePath(QStringLiteral("2016-7-20(9-5-3).piclib.db"));
        {
            // A connection named "photos" leaves the default connection alone. The inner scope
            // destroys the handle and the query before removeDatabase, which Qt requires.
            QSqlDatabase copy =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("photos"));
            copy.setDatabaseName(photos);
            ASSERT_TRUE(QFileInfo(photos).isFile());
            ASSERT_TRUE(copy.open());
            QSqlQuery query(QStringLiteral("SELECT group_concat(cardnum) FROM mempic"), copy);
            ASSERT_TRUE(query.next());
            EXPECT_EQ(query.value(0).toString(), "A1");
        }
        QSqlDatabase::removeDatabase(QStringLiteral("photos"));
    }
    setProgramFolder({});
}

} // namespace
} // namespace vd::test
