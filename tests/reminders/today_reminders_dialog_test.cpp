/*
 * Checks which reminder records the today dialog lists for a fixed Sunday clock, and what its
 * detail box shows as rows are picked. Records are written through ReminderFile into the fixture's
 * program folder, and fill() reads them back. hasRemindersDue is checked on the same folder and
 * date, so the dialog's list and that flag must agree.
 */
#include "reminders/today_reminders_dialog.h"

#include "support/program_folder_fixture.h"
#include "reminders/reminder_file.h"
#include "support/scripted_prompter.h"
#include "util/clock.h"

#include <QPlainTextEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace vd {
namespace {

class TodayRemindersTest : public test::ProgramFolderTest {
protected:
    QTableWidget* list(const TodayRemindersDialog& dialog) const {
        return dialog.findChild<QTableWidget*>(QStringLiteral("msg2"));
    }
    QString detail(const TodayRemindersDialog& dialog) const {
        return dialog.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
    }

    test::ScriptedPrompter prompter_;
    // A Sunday.
    FixedClock clock_{QDateTime(QDate(2026, 12, 20), QTime(9, 0))};
};

// Of the three records, the one for weekday 7 and the daily one are due on the fixed date, and the
// one for weekday 1 is not. That gives two rows, numbered from 1, with the repeat described in
// column 3.
TEST_F(TodayRemindersTest, ListsWhatIsDueAndShowsAClickedRow) {
    ReminderFile file(path(QStringLiteral("syslib")));
    ASSERT_TRUE(file.add(QStringLiteral("周日"), 2, 0, 7, QStringLiteral("盘点")).ok);
    ASSERT_TRUE(file.add(QStringLiteral("周一"), 2, 0, 1, QStringLiteral("no")).ok);
    ASSERT_TRUE(file.add(QStringLiteral("每天"), 1, 0, 0, QString()).ok);
    TodayRemindersDialog dialog(prompter_, clock_, getpath());
    dialog.fill();
    QTableWidget* grid = list(dialog);
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("周日"));
    EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("每周星期天"));
    EXPECT_EQ(grid->item(1, 3)->text(), QStringLiteral("每天提醒"));
    EXPECT_TRUE(detail(dialog).isEmpty());

    dialog.showRow(0);
    EXPECT_EQ(detail(dialog), QStringLiteral("盘点"));
    dialog.showRow(1); // no content: the box keeps the last text
    EXPECT_EQ(detail(dialog), QStringLiteral("盘点"));
    EXPECT_TRUE(hasRemindersDue(getpath(), clock_.today()));
}

TEST_F(TodayRemindersTest, NothingDueShowsTheEmptyMessage) {
    ReminderFile file(path(QStringLiteral("syslib")));
    TodayRemindersDialog dialog(prompter_, clock_, getpath());
    dialog.fill();
    // With nothing due, the grid still holds one row and the message goes into the detail box.
    // Picking that row leaves the message in place.
    EXPECT_EQ(list(dialog)->rowCount(), 1);
    EXPECT_EQ(detail(dialog), QStringLiteral("今日没有任何提醒事项哦!"));
    EXPECT_FALSE(hasRemindersDue(getpath(), clock_.today()));
    dialog.showRow(0);
    EXPECT_EQ(detail(dialog), QStringLiteral("今日没有任何提醒事项哦!"));

    // A due record with a blank title still counts as due.
    ASSERT_TRUE(file.add(QStringLiteral("   "), 1, 0, 0, QStringLiteral("无标题")).ok);
    // Refilling after the add clears the detail box, and the record with the blank title still
    // gets a row, whose column 2 holds the record's content.
    dialog.fill();
    EXPECT_TRUE(detail(dialog).isEmpty());
    EXPECT_EQ(list(dialog)->item(0, 2)->text(), QStringLiteral("无标题"));
    EXPECT_TRUE(hasRemindersDue(getpath(), clock_.today()));
}

} // namespace
} // namespace vd
