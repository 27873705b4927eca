/*
 * Loads the reminder library as a plugin, calls its exported entry point and inspects the modal
 * editor that the entry point opens, from a zero-delay timer that fires inside the editor's own
 * event loop. A record is written into a temporary home folder first, so the grid has a known row.
 * The environment variable points the library at that folder before the first load.
 */
#include "reminders/reminder_file.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLibrary>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace vd {
namespace {

// The real library, loaded and unloaded twice in one process, works on the
// folder named by VIPDESK_HOME and leaves no window or timer of its own behind.
TEST(RemindpadLibraryTest, ShowsTheEditorOnTheHomeFolderAndUnloadsCleanly) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ReminderFile file(home.path() + QStringLiteral("/syslib"));
    ASSERT_TRUE(file.add(QStringLiteral("库里看到"), 1, 0, 0, QStringLiteral("c")).ok);
    qputenv("VIPDESK_HOME", home.path().toLocal8Bit());

    // Two rounds show that loading again after an unload still finds the folder and the function,
    // so nothing left from the first round may get in the way.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QLibrary library(QStringLiteral(REMINDPAD_PATH));
        ASSERT_TRUE(library.load()) << library.errorString().toStdString();
        using MsgShow = void (*)();
        const auto msgshow = reinterpret_cast<MsgShow>(library.resolve("msgshow"));
        ASSERT_NE(msgshow, nullptr);

        QString caption;
        QString listed;
        // The timer is queued before msgshow, so it runs once the modal loop is running. If no
        // modal widget exists, it returns, and the expectations below then fail on empty strings.
        QTimer::singleShot(0, [&] {
            QWidget* editor = QApplication::activeModalWidget();
            if (!editor)
                return;
            caption = editor->windowTitle();
            if (auto* tool = editor->findChild<QAbstractButton*>(QStringLiteral("ToolButton6")))
                tool->click();
            if (auto* grid = editor->findChild<QTableWidget*>(QStringLiteral("msg1"));
                grid && grid->item(0, 1))
                listed = grid->item(0, 1)->text();
            editor->close();
        });
        msgshow();
        EXPECT_EQ(caption, QStringLiteral("温馨提示"));
        EXPECT_EQ(listed, QStringLiteral("库里看到"));
        // Closing only schedules deletion, so deferred deletes are flushed here to let the
        // top-level check see the editor gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
        EXPECT_TRUE(library.unload());
    }
    qunsetenv("VIPDESK_HOME");
}

} // namespace
} // namespace vd
