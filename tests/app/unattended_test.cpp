/*
 * Checks UnattendedPrompter, which answers every prompt by itself with No, a cancel or an empty
 * path, and records each prompt as a line of text in the order it came. It also checks the exit
 * code finishUnattended derives from a task code and those records. ModalWindowGuard is checked
 * too: it closes modal windows that would wait for a click while the guard lives, notes them, and
 * leaves alone the windows it was told to allow.
 */
#include "app/unattended.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace vd {
namespace {

TEST(UnattendedPrompter, AnswersEverythingByItselfAndNotesIt) {
    UnattendedPrompter p;
    p.error(QStringLiteral("无法写入文件"));
    EXPECT_FALSE(p.confirm(QStringLiteral("关闭确认"), QStringLiteral("确定要关闭本模块吗?")));
    EXPECT_FALSE(
        p.input(QStringLiteral("输入"), QStringLiteral("数量"), QStringLiteral("1"), false).has_value());
    EXPECT_EQ(p.openFile(QStringLiteral("打开"), {}, {}), QString());
    EXPECT_EQ(p.saveFile(QStringLiteral("导出"), {}, {}), QString());
    EXPECT_EQ(p.folder(QStringLiteral("备份目录"), {}), QString());
    EXPECT_EQ(p.unexpected(),
              QStringList({"错误「错误」：无法写入文件", "确认「关闭确认」：确定要关闭本模块吗?（答：否）",
                           "输入框「输入」：数量（已取消）", "打开文件「打开」（已取消）",
                           "保存文件「导出」（已取消）", "选择文件夹「备份目录」（已取消）"}));
}

TEST(UnattendedPrompter, ExitCodeTellsFailureFromSurprise) {
    struct Case {
        bool surprised;
        int taskCode;
        int exitCode;
    };
    // Rows are {surprised, taskCode, exitCode}. A nonzero task code passes through unchanged. A
    // surprise after a task code of 0 turns into 2, so failure and surprise stay apart: {true, 0,
    // 2} gives 2, but {true, 1, 1} gives 1.
    for (const Case c : {Case{false, 0, 0}, Case{true, 0, 2}, Case{true, 1, 1}, Case{false, 1, 1}}) {
        UnattendedPrompter p;
        if (c.surprised)
            p.info(QStringLiteral("保存成功"));
        EXPECT_EQ(finishUnattended(p, c.taskCode), c.exitCode) << c.surprised << " " << c.taskCode;
    }
}

// A window run with exec() while the guard lives is closed at once instead of
// waiting for a click; the test gives up after a while rather than hang.
int execWithin(QDialog& dialog, int ms = 10000) {
    bool timedOut = false;
    // The timer has the dialog as its context, so it goes with the dialog. If it fires, reject()
    // ends exec() and the flag marks the wait as a failure.
    QTimer::singleShot(ms, &dialog, [&] {
        timedOut = true;
        dialog.reject();
    });
    const int result = dialog.exec();
    EXPECT_FALSE(timedOut) << "the window waited";
    return result;
}

TEST(ModalWindowGuard, ClosesEveryWindowThatWouldWait) {
    UnattendedPrompter p;
    ModalWindowGuard guard(p);

    QDialog preview;
    preview.setWindowTitle(QStringLiteral("打印预览"));
    EXPECT_EQ(execWithin(preview), QDialog::Rejected);

    // A message box shown by a library itself, past the prompter.
    QMessageBox box;
    box.setText(QStringLiteral("无法加载"));
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    execWithin(box);

    // Both the preview and the library's message box are noted. Only the first line's text is
    // pinned.
    EXPECT_EQ(p.unexpected().size(), 2);
    EXPECT_EQ(p.unexpected().value(0), "窗口「打印预览」（已关闭）");
}

TEST(ModalWindowGuard, LeavesTheTasksOwnWindowsAndEndsWithItsLife) {
    UnattendedPrompter p;
    {
        ModalWindowGuard guard(p);
        QDialog own;
        own.setModal(true);
        // allow() exempts this dialog, so the guard leaves it open and notes nothing for it.
        ModalWindowGuard::allow(&own);
        own.show();
        QApplication::processEvents();
        EXPECT_TRUE(own.isVisible());
        QDialog plain; // not modal: nothing waits for it
        plain.show();
        QApplication::processEvents();
        EXPECT_TRUE(plain.isVisible());
    }
    // The guard's scope has ended, so a modal window shown now stays open and is not recorded.
    QDialog later;
    later.setModal(true);
    later.show();
    QApplication::processEvents();
    EXPECT_TRUE(later.isVisible());
    EXPECT_TRUE(p.unexpected().isEmpty()) << p.unexpected().join('\n').toStdString();
}

} // namespace
} // namespace vd
