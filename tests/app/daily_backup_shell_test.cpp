#include "app/daily_backup_run.h"
#include "app/embed_panel.h"
#include "app/main_window.h"
#include "app/screen_catalog.h"
#include "data/daily_backup.h"
#include "data/settings.h"
#include "shell_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_prompter.h"
#include "ui/screen_registry.h"
#include "util/clock.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>

namespace vd::test {
namespace {

// The main window on both backends, with the day's backup behind it.
class BackupStatusShellTest : public ShellOnBothTest {
protected:
    static Session administrator() {
        Session s;
        s.user = QStringLiteral("admin");
        s.administrator = true;
        s.rights = Rights::all();
        return s;
    }
    // Starts the day's backup as the program does after sign-in and waits for it.
    static void backUp(MainWindow& window) {
        QSignalSpy finished(window.dailyBackup(), &DailyBackupRun::finished);
        window.startDailyBackup();
        ASSERT_TRUE(finished.wait(10000));
    }
    static QLabel* backupLabel(MainWindow& window) {
        return window.statusBar()->findChild<QLabel*>(QStringLiteral("stbBackup"));
    }
    static bool red(QLabel* label) { return label->styleSheet().contains(QStringLiteral("red")); }
    // "系统设置" in the tool bar, clicked; the text of the page it shows.
    static QString systemPage(MainWindow& window) {
        auto* toolbar = window.findChild<QToolBar*>(QStringLiteral("tb1"));
        for (QAction* action : toolbar->actions())
            if (action->text() == QStringLiteral("系统设置"))
                QTest::mouseClick(toolbar->widgetForAction(action), Qt::LeftButton);
        return window.settingsPanel()->browser()->toPlainText();
    }
};

// The status bar and the system page show the date of the last good backup:
// red before there is one, plain once the day's backup is done.
TEST_P(BackupStatusShellTest, StatusBarAndSystemPageShowTheLastBackup) {
    MainWindow window(services);
    window.setSession(administrator());
    window.resize(1366, 768);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QLabel* label = backupLabel(window);
    ASSERT_NE(label, nullptr);
    if (!isSqlite()) {
        EXPECT_EQ(label->text(), "数据备份由数据库服务器负责");
        EXPECT_FALSE(red(label));
        window.startDailyBackup();
        QTest::qWait(50);
        EXPECT_FALSE(window.dailyBackup()->running());
        EXPECT_FALSE(QFileInfo::exists(daily_backup::defaultFolder()));
        EXPECT_TRUE(systemPage(window).contains("数据备份由数据库服务器负责"));
        EXPECT_EQ(prompter.texts(), QStringList());
        return;
    }
    EXPECT_EQ(label->text(), "最近备份：尚无");
    EXPECT_TRUE(red(label));
    EXPECT_TRUE(systemPage(window).contains("最近备份：尚无"));

    backUp(window);
    EXPECT_EQ(label->text(), "最近备份：2016-07-20");
    EXPECT_FALSE(red(label));
    // The page open at the time follows.
    EXPECT_TRUE(window.settingsPanel()->browser()->toPlainText().contains("最近备份：2016-07-20"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("backup/2016-07-20.db"))).isFile());
    EXPECT_EQ(prompter.texts(), QStringList());

    // Eight days on without a backup (the program not started): red.
    clock.set(clock.now().addDays(8));
    MainWindow later(services);
    EXPECT_EQ(backupLabel(later)->text(), "最近备份：2016-07-20");
    EXPECT_TRUE(red(backupLabel(later)));
}

// A failed backup is told once, the shop works on, and the date turns red.
TEST_P(BackupStatusShellTest, FailedBackupIsToldOnceAndTurnsTheDateRed) {
    if (!isSqlite())
        GTEST_SKIP() << "no backup runs on a server";
    // Yesterday's backup was good.
    daily_backup::State state;
    state.lastAttempt = state.lastGood = clock.today().addDays(-1);
    ASSERT_TRUE(daily_backup::writeState(state).ok());
    QFile blocker(path(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    settings::SystemParameters::Values values;
    values.autopath = path(QStringLiteral("blocker/backup"));
    ASSERT_TRUE(settings::SystemParameters::write(values).ok());

    MainWindow window(services);
    window.setSession(administrator());
    window.show();
    QLabel* label = backupLabel(window);
    EXPECT_EQ(label->text(), "最近备份：2016-07-19");
    EXPECT_FALSE(red(label));
    backUp(window);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown().front().icon, Prompter::Icon::Warning);
    EXPECT_TRUE(prompter.last().startsWith("今天的自动备份没有成功：")) << prompter.last().toStdString();
    EXPECT_EQ(label->text(), "最近备份：2016-07-19");
    EXPECT_TRUE(red(label));
    EXPECT_TRUE(label->toolTip().startsWith("2016-07-20 的自动备份失败：")) << label->toolTip().toStdString();

    // Started again the same day: nothing more is said.
    MainWindow again(services);
    again.startDailyBackup();
    QTest::qWait(50);
    EXPECT_EQ(prompter.shown().size(), 1u);
    EXPECT_TRUE(red(backupLabel(again)));
}

VD_ON_BOTH_BACKENDS(BackupStatusShellTest);

} // namespace
} // namespace vd::test
