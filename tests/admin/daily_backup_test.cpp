#include "admin/maintenance_dialogs.h"
#include "admin/settings_screens.h"
#include "app/daily_backup_run.h"
#include "damaged_file.h"
#include "data/administrator.h"
#include "data/daily_backup.h"
#include "data/settings.h"
#include "member_fixture.h"
#include "support/operator_input.h"
#include "support/scripted_prompter.h"
#include "util/clock.h"
#include "util/password_hash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace vd::test {
namespace {

using daily_backup::Outcome;

QDate day(const char* text) {
    return QDate::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd"));
}

void writeFile(const QString& path, const QByteArray& bytes = "x") {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// The card numbers in a copy, read on a connection of its own.
QString cardsIn(const QString& file) {
    sqlite3* db = nullptr;
    QString cards;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT group_concat(cardnum) FROM member", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
            cards = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return cards;
}

// ---- when a backup is due, and what the status line says -------------------

TEST(DailyBackupRules, DueOnceADayWhateverWayTheClockWent) {
    const QDate today = day("2024-03-05");
    const struct {
        const char* lastAttempt;
        bool due;
    } cases[] = {
        {"", true},            // never backed up
        {"2024-03-05", false}, // tried today already, good or not
        {"2024-03-04", true},
        {"2023-12-31", true},
        {"2024-03-06", true}, // the clock was put back: today was not tried
    };
    for (const auto& c : cases) {
        daily_backup::State state;
        state.lastAttempt = day(c.lastAttempt);
        EXPECT_EQ(daily_backup::isDue(state, today), c.due) << c.lastAttempt;
    }
}

TEST(DailyBackupRules, StatusIsRedWhenTheCopyIsOldMissingOrTheLastRunFailed) {
    const QDate today = day("2024-03-12");
    const struct {
        const char* lastGood;
        const char* failure;
        const char* text;
        bool alarm;
    } cases[] = {
        {"2024-03-12", "", "最近备份：2024-03-12", false},
        {"2024-03-05", "", "最近备份：2024-03-05", false}, // 7 days
        {"2024-03-04", "", "最近备份：2024-03-04", true},  // 8 days
        {"", "", "最近备份：尚无", true},
        {"2024-03-11", "磁盘已满", "最近备份：2024-03-11", true},
    };
    for (const auto& c : cases) {
        daily_backup::State state;
        state.lastGood = day(c.lastGood);
        state.lastAttempt = today;
        state.failure = QString::fromUtf8(c.failure);
        const daily_backup::Status status = daily_backup::status(state, today, false, QStringLiteral("/b"));
        EXPECT_EQ(status.text, QString::fromUtf8(c.text)) << c.lastGood;
        EXPECT_EQ(status.alarm, c.alarm) << c.lastGood;
        if (*c.failure) {
            EXPECT_EQ(status.detail, "2024-03-12 的自动备份失败：磁盘已满");
        }
    }
    const daily_backup::Status server = daily_backup::status({}, today, true);
    EXPECT_EQ(server.text, "数据备份由数据库服务器负责");
    EXPECT_FALSE(server.alarm);
}

// ---- retention --------------------------------------------------------------

struct RetentionCase {
    const char* name;
    QStringList files;
    QStringList remaining;
};
void PrintTo(const RetentionCase& c, std::ostream* os) {
    *os << c.name;
}

// Daily copies from `first` to `last`, each with its picture copy.
QStringList dailies(const char* first, const char* last) {
    QStringList names;
    for (QDate d = day(first); d <= day(last); d = d.addDays(1))
        names << daily_backup::copyName(d) << d.toString(QStringLiteral("yyyy-MM-dd")) + ".piclib.db";
    return names;
}

// Files of the folder that are not ours: they stay whatever their names look like.
const QStringList kForeign{
    "notes.txt",
    "2024-3-5(9-5-3).db",
    "恢复前2024-01-01(09-00-00).db",
    "2023-02-30.db",
    "2020-01-01.db.part",
    "x2020-01-01.db",
    "2020-01-01.DB",
    "2020-01-01.db.bak",
    "2020-01-01.sqlite",
    "2019-12-31.piclib.db.old",
};

class Retention : public ::testing::TestWithParam<RetentionCase> {};

TEST_P(Retention, KeepsFourteenDaysAndTheLatestOfTwelveMonthsAndNothingElseGoes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const RetentionCase& c = GetParam();
    for (const QString& name : c.files + kForeign)
        writeFile(QDir(dir.path()).filePath(name));
    daily_backup::prune(dir.path());
    QStringList expected = c.remaining + kForeign;
    expected.sort();
    EXPECT_EQ(filesIn(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Retention,
    ::testing::Values(
        RetentionCase{"FourteenDaysStay", dailies("2024-03-01", "2024-03-14"),
                      dailies("2024-03-01", "2024-03-14")},
        // 20 Feb to 10 Mar: the 14 newest reach back to 26 Feb; February keeps
        // its latest (29th, among them); January its 31st; the rest goes.
        RetentionCase{"AcrossAMonthEnd",
                      dailies("2024-01-15", "2024-01-15") + dailies("2024-01-31", "2024-01-31") +
                          dailies("2024-02-20", "2024-03-10"),
                      dailies("2024-01-31", "2024-01-31") + dailies("2024-02-26", "2024-03-10")},
        // Fourteen days in March and the 28th of each of the 13 months before:
        // March and 11 months more are kept, March and February 2023 go.
        RetentionCase{"TwelveMonths",
                      [] {
                          QStringList files = dailies("2024-03-01", "2024-03-14");
                          for (QDate d = day("2023-02-28"); d < day("2024-03-01"); d = d.addMonths(1))
                              files << daily_backup::copyName(d);
                          return files;
                      }(),
                      [] {
                          QStringList files = dailies("2024-03-01", "2024-03-14");
                          for (QDate d = day("2023-04-28"); d < day("2024-03-01"); d = d.addMonths(1))
                              files << daily_backup::copyName(d);
                          return files;
                      }()},
        // A copy without its picture copy, and a picture copy without its copy.
        RetentionCase{"PictureCopyGoesWithItsDay",
                      dailies("2024-03-01", "2024-03-15") << "2023-01-05.db"
                                                          << "2022-12-01.piclib.db",
                      dailies("2024-03-02", "2024-03-15") << "2023-01-05.db"
                                                          << "2022-12-01.piclib.db"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the run ----------------------------------------------------------------

class DailyBackupTest : public MemberDbTest {
protected:
    void SetUp() override {
        MemberDbTest::SetUp();
        if (!dm)
            return;
        createAdministrator(*dm, QStringLiteral("boss"), *hashPassword(QStringLiteral("root1")));
        addMember(QStringLiteral("A001"), QStringLiteral("张三"));
    }
    Outcome runOn(const char* today) {
        return daily_backup::run(daily_backup::jobForToday(config(), day(today)));
    }
    // Points the daily backups at `folder`.
    static void useFolder(const QString& folder) {
        settings::SystemParameters::Values values = settings::SystemParameters::read();
        values.autopath = folder;
        ASSERT_TRUE(settings::SystemParameters::write(values).ok());
    }
    // A folder that cannot be made: its parent is a file.
    QString unwritableFolder() {
        writeFile(path(QStringLiteral("plainfile")));
        return path(QStringLiteral("plainfile/backup"));
    }
};

// Once a day, into backup/ of the program folder: a copy of both databases
// that holds the data of the moment, checked, remembered as the last good one.
TEST_P(DailyBackupTest, FirstStartOfEachDayCopiesBothDatabases) {
    if (!isSqlite()) {
        // The server keeps its own backups: nothing runs, nothing is written.
        const Outcome outcome = runOn("2024-03-05");
        EXPECT_EQ(outcome.result, Outcome::Result::NotDue);
        EXPECT_FALSE(QFileInfo::exists(daily_backup::defaultFolder()));
        EXPECT_FALSE(QFileInfo::exists(daily_backup::stateFile()));
        return;
    }
    const QString folder = path(QStringLiteral("backup"));
    EXPECT_EQ(daily_backup::folder(), folder);
    Outcome outcome = runOn("2024-03-05");
    ASSERT_EQ(outcome.result, Outcome::Result::Done) << outcome.error.toStdString();
    EXPECT_EQ(outcome.file, folder + "/2024-03-05.db");
    EXPECT_EQ(filesIn(folder), (QStringList{"2024-03-05.db", "2024-03-05.piclib.db"}));
    EXPECT_EQ(cardsIn(outcome.file), "A001");
    const daily_backup::State state = daily_backup::readState();
    EXPECT_EQ(state.lastGood, day("2024-03-05"));
    EXPECT_TRUE(state.failure.isEmpty());

    // The same day again: not due, the copy stays as it was.
    addMember(QStringLiteral("A002"), QStringLiteral("李四"));
    EXPECT_EQ(runOn("2024-03-05").result, Outcome::Result::NotDue);
    EXPECT_EQ(cardsIn(outcome.file), "A001");

    // The next day: a new copy beside the first.
    outcome = runOn("2024-03-06");
    ASSERT_EQ(outcome.result, Outcome::Result::Done);
    EXPECT_EQ(cardsIn(outcome.file), "A001,A002");
    EXPECT_EQ(daily_backup::copies(folder).size(), 2u);
}

// A copy that does not pass its check is no backup: it is not kept, the last
// good date stays, the older copies stay, and the status turns red.
TEST_P(DailyBackupTest, CopyFailingItsCheckIsNotCountedAsGood) {
    if (!isSqlite())
        GTEST_SKIP() << "SQLite files only";
    ASSERT_EQ(runOn("2024-03-04").result, Outcome::Result::Done);
    // Damage copied page for page into the copy, as a failing disk would leave it.
    dm->exec(QStringLiteral("CREATE TABLE filler (x TEXT)"));
    for (int i = 0; i < 40; ++i)
        dm->exec(QStringLiteral("INSERT INTO filler VALUES (?)"), {QString(500, QLatin1Char('f'))});
    dm.reset();
    ASSERT_TRUE(damageLastPage(config().mainFile));

    const Outcome outcome = runOn("2024-03-05");
    EXPECT_EQ(outcome.result, Outcome::Result::Failed);
    EXPECT_TRUE(outcome.error.contains("未通过完整性检查")) << outcome.error.toStdString();
    EXPECT_EQ(filesIn(daily_backup::folder()), (QStringList{"2024-03-04.db", "2024-03-04.piclib.db"}));
    const daily_backup::State state = daily_backup::readState();
    EXPECT_EQ(state.lastGood, day("2024-03-04"));
    EXPECT_EQ(state.lastAttempt, day("2024-03-05"));
    EXPECT_TRUE(daily_backup::status(state, day("2024-03-05"), false).alarm);
}

// A clock set back finds the day's copy already there: a run that cannot
// write leaves that copy as it was instead of taking it away.
TEST_P(DailyBackupTest, FailedRunKeepsAnEarlierCopyOfTheSameDay) {
    if (!isSqlite())
        GTEST_SKIP() << "SQLite files only";
    ASSERT_EQ(runOn("2024-03-05").result, Outcome::Result::Done);
    daily_backup::State state = daily_backup::readState();
    state.lastAttempt = day("2024-03-09");
    ASSERT_TRUE(daily_backup::writeState(state).ok());
    // The copy's work file cannot be made: a folder stands in its place.
    ASSERT_TRUE(QDir(daily_backup::folder()).mkdir("2024-03-05.db.part"));
    EXPECT_EQ(runOn("2024-03-05").result, Outcome::Result::Failed);
    EXPECT_EQ(filesIn(daily_backup::folder()), (QStringList{"2024-03-05.db", "2024-03-05.piclib.db"}));
    EXPECT_EQ(cardsIn(daily_backup::folder() + "/2024-03-05.db"), "A001");
}

TEST_P(DailyBackupTest, CheckOfACopyTellsSoundFilesFromTheRest) {
    if (!isSqlite())
        GTEST_SKIP() << "SQLite files only";
    const QString good = QDir(folder()).filePath("good.db");
    QString error;
    ASSERT_TRUE(backupShop(*dm, good, &error)) << error.toStdString();
    const QString damaged = QDir(folder()).filePath("damaged.db");
    ASSERT_TRUE(QFile::copy(good, damaged));
    ASSERT_TRUE(damageLastPage(damaged));
    const QString text = QDir(folder()).filePath("text.db");
    writeFile(text, QByteArray(8192, 'a'));
    const struct {
        QString file;
        bool sound;
        const char* why;
    } cases[] = {
        {good, true, ""},
        {damaged, false, "未通过完整性检查"},
        {text, false, "未通过完整性检查"},
        {QDir(folder()).filePath("gone.db"), false, "不存在"},
    };
    for (const auto& c : cases) {
        error.clear();
        EXPECT_EQ(checkBackupCopy(c.file, &error), c.sound) << c.file.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.why))) << error.toStdString();
    }
}

// An unwritable folder: the run fails without throwing, once a day; the
// program hears it once, and the status line turns red with the reason.
TEST_P(DailyBackupTest, FailureIsToldOnceAndTurnsTheStatusRed) {
    FixedClock clock{QDateTime(day("2024-03-05"), QTime(8, 0))};
    useFolder(unwritableFolder());
    DailyBackupRun run(*dm, clock);
    QSignalSpy failed(&run, &DailyBackupRun::failed);
    QSignalSpy finished(&run, &DailyBackupRun::finished);
    if (!isSqlite()) {
        EXPECT_FALSE(run.startIfDue());
        EXPECT_EQ(run.status().text, "数据备份由数据库服务器负责");
        EXPECT_FALSE(run.status().alarm);
        EXPECT_FALSE(QFileInfo::exists(daily_backup::stateFile()));
        return;
    }
    ASSERT_TRUE(run.startIfDue());
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed.at(0).at(0).toString().startsWith("今天的自动备份没有成功：无法建立备份文件夹"))
        << failed.at(0).at(0).toString().toStdString();
    const daily_backup::Status status = run.status();
    EXPECT_EQ(status.text, "最近备份：尚无");
    EXPECT_TRUE(status.alarm);
    EXPECT_TRUE(status.detail.startsWith("2024-03-05 的自动备份失败：")) << status.detail.toStdString();

    // Started again the same day: not tried, not told again.
    EXPECT_FALSE(run.startIfDue());
    QTest::qWait(50);
    EXPECT_EQ(failed.size(), 1);

    // Next day with a folder that works: green again.
    useFolder(path(QStringLiteral("elsewhere")));
    clock.set(QDateTime(day("2024-03-06"), QTime(8, 0)));
    ASSERT_TRUE(run.startIfDue());
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(run.status().text, "最近备份：2024-03-06");
    EXPECT_FALSE(run.status().alarm);
    EXPECT_EQ(filesIn(path(QStringLiteral("elsewhere"))),
              (QStringList{"2024-03-06.db", "2024-03-06.piclib.db"}));
}

VD_ON_BOTH_BACKENDS(DailyBackupTest);

// ---- the screens --------------------------------------------------------------

class DailyBackupScreensTest : public DailyBackupTest {
protected:
    ScriptedPrompter prompter;
};

// The restore window lists the daily copies, newest first, with their size; a
// picked copy is restored as a chosen file is, after the same checks.
TEST_P(DailyBackupScreensTest, RestoreListsTheDailyCopiesToPickFrom) {
    FixedClock clock{QDateTime(day("2024-03-07"), QTime(9, 0))};
    if (!isSqlite()) {
        BackupDialog dialog(*dm, prompter, clock);
        EXPECT_EQ(dialog.findChild<QTableWidget*>(QStringLiteral("dailyCopies")), nullptr);
        return;
    }
    ASSERT_EQ(runOn("2024-03-05").result, Outcome::Result::Done);
    addMember(QStringLiteral("A002"), QStringLiteral("李四"));
    ASSERT_EQ(runOn("2024-03-06").result, Outcome::Result::Done);
    addMember(QStringLiteral("A003"), QStringLiteral("王五"));
    writeFile(QDir(daily_backup::folder()).filePath("notes.txt"));
    // A damaged file with a copy's name is listed, and refused when picked.
    const QString damaged = QDir(daily_backup::folder()).filePath("2024-03-01.db");
    writeFile(damaged, QByteArray(5000, 'z'));

    BackupDialog dialog(*dm, prompter, clock);
    dialog.resize(900, 760);
    showActive(dialog);
    auto* list = dialog.findChild<QTableWidget*>(QStringLiteral("dailyCopies"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 3);
    const qint64 bytes = QFileInfo(daily_backup::folder() + "/2024-03-06.db").size() +
                         QFileInfo(daily_backup::folder() + "/2024-03-06.piclib.db").size();
    EXPECT_EQ(list->item(0, 0)->text(), "2024-03-06");
    EXPECT_EQ(list->item(0, 1)->text(), QStringLiteral("%1 KB").arg((bytes + 512) / 1024));
    EXPECT_EQ(list->item(1, 0)->text(), "2024-03-05");
    EXPECT_EQ(list->item(2, 0)->text(), "2024-03-01");
    EXPECT_EQ(list->item(2, 1)->text(), "5 KB");

    const auto pick = [&](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row, 0)).center());
    };
    auto* source = dialog.findChild<QLineEdit*>(QStringLiteral("ffe2"));
    auto* restore = dialog.findChild<QPushButton*>(QStringLiteral("restoreButton"));
    pick(2);
    EXPECT_EQ(source->text(), damaged);
    prompter.yes();
    QTest::mouseClick(restore, Qt::LeftButton);
    EXPECT_TRUE(prompter.last().startsWith("选择的数据库有错，请重新选择\n备份文件"))
        << prompter.last().toStdString();
    EXPECT_EQ(count("member"), 3);

    pick(1);
    EXPECT_EQ(source->text(), daily_backup::folder() + "/2024-03-05.db");
    prompter.yes();
    QTest::mouseClick(restore, Qt::LeftButton);
    EXPECT_EQ(prompter.last(), "恢复完毕，请退出系统重新登陆");
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT group_concat(cardnum) FROM member")).toString(), "A001");
}

// The folder of the daily backups is typed or chosen on the parameters
// screen; an empty box means backup/ in the program folder again.
TEST_P(DailyBackupScreensTest, ParametersScreenSetsTheDailyFolder) {
    ParametersScreen screen(prompter, !isSqlite());
    screen.load();
    showActive(screen);
    auto* box = screen.findChild<QLineEdit*>(QStringLiteral("autopath"));
    auto* browse = screen.findChild<QPushButton*>(QStringLiteral("autopathButton"));
    auto* save = screen.findChild<QPushButton*>(QStringLiteral("saveButton"));
    ASSERT_TRUE(box && browse && save);
    if (!isSqlite()) {
        EXPECT_FALSE(box->isEnabled());
        EXPECT_FALSE(browse->isEnabled());
        return;
    }
    EXPECT_EQ(box->placeholderText(), path(QStringLiteral("backup")));

    // Typed: a folder not there yet is made on saving.
    const QString usb = path(QStringLiteral("usb/每日备份"));
    typeOver(box, usb);
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(prompter.texts(), QStringList{"保存完毕"});
    EXPECT_EQ(settings::SystemParameters::autopath(), usb);
    EXPECT_EQ(daily_backup::folder(), usb);
    EXPECT_TRUE(QFileInfo(usb).isDir());

    // Chosen with the button, starting from the folder in the box.
    ParametersScreen again(prompter, false);
    again.load();
    showActive(again);
    auto* againBox = again.findChild<QLineEdit*>(QStringLiteral("autopath"));
    EXPECT_EQ(againBox->text(), usb);
    prompter.clear();
    prompter.answer(folder());
    QTest::mouseClick(again.findChild<QPushButton*>(QStringLiteral("autopathButton")), Qt::LeftButton);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown().front().caption, "请选择每日自动备份的文件夹");
    EXPECT_EQ(againBox->text(), folder());

    // A folder that cannot be made: refused, and chosen again.
    prompter.clear();
    writeFile(path(QStringLiteral("plainfile")));
    typeOver(againBox, path(QStringLiteral("plainfile/sub")));
    prompter.cancel();
    QTest::mouseClick(again.findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
    ASSERT_EQ(prompter.shown().size(), 2u);
    EXPECT_TRUE(prompter.texts().first().startsWith("无法建立自动备份文件夹"));
    EXPECT_EQ(settings::SystemParameters::autopath(), usb);

    // Emptied: back to the program folder's backup/.
    QTest::mouseClick(againBox, Qt::LeftButton);
    QTest::keyClick(againBox, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(againBox, Qt::Key_Delete);
    prompter.clear();
    QTest::mouseClick(again.findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
    EXPECT_EQ(prompter.texts(), QStringList{"保存完毕"});
    EXPECT_EQ(settings::SystemParameters::autopath(), QString());
    EXPECT_EQ(daily_backup::folder(), path(QStringLiteral("backup")));
}

VD_ON_BOTH_BACKENDS(DailyBackupScreensTest);

} // namespace
} // namespace vd::test
