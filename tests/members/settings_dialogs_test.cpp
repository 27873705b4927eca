/*
 * Drives the column chooser dialogs and the report title dialog through their named child widgets.
 * A ScriptedPrompter answers each question in turn and records every message shown. The column
 * tests check three rules: additions and removals ask first, the first two rows are fixed, and
 * only the save button stores the chosen columns. The title test checks that the title is trimmed,
 * that a blank title is refused, and that a second dialog reads the stored title back.
 */
#include "members/column_dialog.h"
#include "members/report_title.h"
#include "members/report_title_dialog.h"

#include "member_fixture.h"
#include "support/program_folder_fixture.h"
#include "support/scripted_prompter.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace vd::test {
namespace {

class ColumnDialogTest : public MemberScreenTest {
protected:
    // "rl" is the right-hand list of shown columns, each item written as "field,caption".
    QStringList rightItems(const ColumnDialog& dialog) {
        QStringList items;
        const auto* rl = dialog.findChild<QListWidget*>(QStringLiteral("rl"));
        for (int i = 0; i < rl->count(); ++i)
            items << rl->item(i)->text();
        return items;
    }
    void click(const ColumnDialog& dialog, const char* name) {
        dialog.findChild<QPushButton*>(QLatin1String(name))->click();
    }
    // Sets the current item as well as emitting itemDoubleClicked, so the dialog finds the same
    // item whichever one its handler reads.
    void doubleClickLeft(const ColumnDialog& dialog, const QString& item) {
        auto* rc1 = dialog.findChild<QListWidget*>(QStringLiteral("rc1"));
        const QList<QListWidgetItem*> found = rc1->findItems(item, Qt::MatchExactly);
        // An ASSERT inside this void helper returns only from the helper, not from the calling
        // test.
        ASSERT_EQ(found.size(), 1);
        rc1->setCurrentItem(found.front());
        emit rc1->itemDoubleClicked(found.front());
    }

    ScriptedPrompter prompter;
};

TEST_F(ColumnDialogTest, AddingMovingAndStoringTheMemberColumns) {
    MemberColumnDialog dialog(*dm, prompter, 1);
    ASSERT_TRUE(dialog.loadItems());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置显示字段"));
    EXPECT_EQ(rightItems(dialog), QStringList({"cardnum,卡号", "name,姓名"}));

    // Answers are consumed in order. The first add is declined and the list stays at two. The next
    // two are accepted. The fourth double click on tel finds it already shown and gets a notice
    // that takes no answer.
    prompter.no().yes().yes();
    doubleClickLeft(dialog, QStringLiteral("tel,手机"));
    EXPECT_EQ(rightItems(dialog).size(), 2);
    doubleClickLeft(dialog, QStringLiteral("tel,手机"));
    doubleClickLeft(dialog, QStringLiteral("yuer,余额"));
    doubleClickLeft(dialog, QStringLiteral("tel,手机"));
    EXPECT_EQ(rightItems(dialog), QStringList({"cardnum,卡号", "name,姓名", "tel,手机", "yuer,余额"}));

    auto* rl = dialog.findChild<QListWidget*>(QStringLiteral("rl"));
    // Row 2 (tel) moving up would enter the two fixed rows, so it is refused. Row 3 (yuer) then
    // moves up past tel.
    rl->setCurrentRow(2);
    click(dialog, "SpeedButton3"); // up into the fixed rows
    rl->setCurrentRow(3);
    click(dialog, "SpeedButton3");
    EXPECT_EQ(rightItems(dialog), QStringList({"cardnum,卡号", "name,姓名", "yuer,余额", "tel,手机"}));
    // The current row stays at index 3 after the move, now holding tel rather than the moved yuer.
    EXPECT_EQ(rl->currentRow(), 3);
    rl->setCurrentRow(0);
    // Row 0 is a fixed column, so SpeedButton5 refuses to remove it. SpeedButton1 then saves and
    // accepts the dialog.
    click(dialog, "SpeedButton5");
    click(dialog, "SpeedButton1");

    EXPECT_EQ(prompter.texts(),
              QStringList({"确定要将选中字段添加到要显示的字段列表当中吗?",
                           "确定要将选中字段添加到要显示的字段列表当中吗?",
                           "确定要将选中字段添加到要显示的字段列表当中吗?",
                           "选定字段已在显示列表当中了，无需再添加", "前两行为固定列，不能调整",
                           "前两列为固定列，不能删除和调整顺序", "保存完毕"}));
    EXPECT_EQ(prompter.shown().front().caption, QStringLiteral("信息确认"));
    EXPECT_EQ(prompter.shown().back().caption, QStringLiteral("信息提示"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Only the field names are stored, in the order of the right-hand list.
    EXPECT_EQ(settings::DisplayedColumns::tabformem(), QStringList({"cardnum", "name", "yuer", "tel"}));
}

TEST_F(ColumnDialogTest, RemovingAskesFirstAndClosingStoresNothing) {
    HistoryColumnDialog dialog(*dm, prompter);
    ASSERT_TRUE(dialog.loadItems());
    auto* rl = dialog.findChild<QListWidget*>(QStringLiteral("rl"));
    rl->setCurrentRow(1);
    // The first removal is declined and leaves two columns; the second is accepted and leaves only
    // lsh.
    prompter.no().yes();
    click(dialog, "SpeedButton5");
    EXPECT_EQ(rightItems(dialog).size(), 2);
    click(dialog, "SpeedButton5");
    EXPECT_EQ(rightItems(dialog), QStringList({"lsh,流水号"}));
    EXPECT_EQ(prompter.shown().back().caption, QStringLiteral("信息确认"));
    EXPECT_EQ(prompter.last(), QStringLiteral("确定要将选中字段从显示的字段中移除吗?"));
    // SpeedButton2 closes the dialog rejected. Neither column file exists afterwards, which proves
    // nothing was stored.
    click(dialog, "SpeedButton2");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("syslib/myitemhis.txt"))));
    EXPECT_FALSE(QFile::exists(settings::DisplayedColumns::filePath()));
}

class TitleDialogTest : public ProgramFolderTest {
protected:
    ScriptedPrompter prompter;
};

TEST_F(TitleDialogTest, StoresTheTrimmedTitleAndRefusesAnEmptyOne) {
    // With nothing stored, the printed title falls back to the default, and the dialog's edit
    // starts empty.
    EXPECT_EQ(report_title::printedTitle(), QStringLiteral("会员列表"));
    ReportTitleDialog dialog(prompter);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("报表显示标题设置"));
    dialog.showStoredTitle();
    auto* edit2 = dialog.findChild<QLineEdit*>(QStringLiteral("Edit2"));
    EXPECT_TRUE(edit2->text().isEmpty());
    auto* save = dialog.findChild<QPushButton*>(QStringLiteral("Button1"));
    // All-space text trims to empty and is refused with a notice, so the dialog stays unaccepted.
    edit2->setText(QStringLiteral("   "));
    save->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Surrounding spaces are dropped before storing, as the printedTitle check below shows.
    edit2->setText(QStringLiteral("  三月会员名单 "));
    save->click();
    EXPECT_EQ(prompter.texts(), QStringList({"请输入报表标题", "保存完毕"}));
    EXPECT_EQ(prompter.shown().front().caption, QStringLiteral("信息提示"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(report_title::printedTitle(), QStringLiteral("三月会员名单"));

    // A fresh dialog reads back the trimmed title the first one stored.
    ReportTitleDialog again(prompter);
    again.showStoredTitle();
    EXPECT_EQ(again.findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(), QStringLiteral("三月会员名单"));
}

} // namespace
} // namespace vd::test
