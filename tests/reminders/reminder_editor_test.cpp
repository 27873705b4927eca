/*
 * Drives ReminderEditorDialog through its public slots and through widgets found by object name.
 * It uses a program folder from ProgramFolderTest, a ScriptedPrompter that logs every message and
 * answers confirmations, and a FixedClock set to 2026-12-16 10:30. The stacked widget pc1 is on
 * page 0 at start, page 1 for the list and page 2 while a row is edited. Results are read from the
 * prompter's log, the table msg1, and the size of syslib/msg.dat, which is 384 bytes per record.
 */
#include "reminders/reminder_editor.h"

#include "support/program_folder_fixture.h"
#include "support/scripted_prompter.h"
#include "util/clock.h"
#include "util/program_folder.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace vd {
namespace {

class ReminderEditorTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        editor_ = std::make_unique<ReminderEditorDialog>(prompter_, clock_, programFolder());
    }

    // Records a failure naming the widget when no child has that object name.
    template <typename T> T* child(const char* name) const {
        T* widget = editor_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    int page() const { return child<QStackedWidget>("pc1")->currentIndex(); }
    QTableWidget* list() const { return child<QTableWidget>("msg1"); }
    // A cell that was never filled has no item, so it reads as an empty string rather than
    // dereferencing null.
    QString cell(int row, int column) const {
        const QTableWidgetItem* item = list()->item(row, column);
        return item ? item->text() : QString();
    }

    // The kind is chosen before the selector index, because chooseKind refills the selector. Only
    // kinds 2 and 3 use the selector.
    void add(const QString& title, int kind, int paramIndex, const QString& content) {
        editor_->startNew();
        child<QLineEdit>("Edit1")->setText(title);
        editor_->chooseKind(kind);
        if (kind >= 2)
            child<QComboBox>("cb1")->setCurrentIndex(paramIndex);
        child<QPlainTextEdit>("Memo1")->setPlainText(content);
        editor_->save();
    }

    test::ScriptedPrompter prompter_;
    // With today fixed, the past-date check and the default date of a date record are the same on
    // every run.
    FixedClock clock_{QDateTime(QDate(2026, 12, 16), QTime(10, 30))};
    std::unique_ptr<ReminderEditorDialog> editor_;
};

TEST_F(ReminderEditorTest, AddsListsAndRefusesDuplicates) {
    EXPECT_EQ(page(), 0);
    // Weekly index 6 is Sunday and monthly index 30 is the 31st, as the list rows show.
    add(QStringLiteral(" 周末盘点 "), 2, 6, QStringLiteral("清点库存"));
    add(QStringLiteral("月底结账"), 3, 30, QString());
    // The date picker is left untouched, so the record takes the clock's day, 2026-12-16.
    add(QStringLiteral("今天"), 0, 0, QStringLiteral("x"));
    // After trimming, this is the first record's title, so it is refused although its kind
    // differs. Only three records reach the file.
    add(QStringLiteral("周末盘点"), 1, 0, QString());
    EXPECT_EQ(prompter_.texts(), QStringList({QStringLiteral("消息添加完毕"), QStringLiteral("消息添加完毕"),
                                              QStringLiteral("消息添加完毕"),
                                              QStringLiteral("该提醒名称已存在，请换个名称吧")}));
    EXPECT_EQ(QFileInfo(path(QStringLiteral("syslib/msg.dat"))).size(), 3 * 384);

    editor_->showList();
    EXPECT_EQ(page(), 1);
    ASSERT_EQ(list()->rowCount(), 3);
    // The columns are the row number counted from 1, the trimmed title, the schedule, the kind and
    // the content.
    const QStringList row0 = {"1", "周末盘点", "每周星期日", "每周", "清点库存"};
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(cell(0, column), row0[column]);
    EXPECT_EQ(cell(1, 2), QStringLiteral("每月31号"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("2026-12-16"));
    EXPECT_EQ(cell(2, 3), QStringLiteral("指定日期"));
}

TEST_F(ReminderEditorTest, SaveRefusesEmptyTitleAndPastDate) {
    // A title of blanks only counts as empty and is refused.
    add(QStringLiteral("   "), 1, 0, QString());
    editor_->startNew();
    child<QLineEdit>("Edit1")->setText(QStringLiteral("昨天"));
    editor_->chooseKind(0);
    // A day before the clock's day is refused.
    child<QDateTimeEdit>("rd1")->setDateTime(QDateTime(QDate(2026, 12, 15), QTime(23, 59)));
    editor_->save();
    // Earlier today is still today.
    child<QDateTimeEdit>("rd1")->setDateTime(QDateTime(QDate(2026, 12, 16), QTime(0, 0)));
    // The picker shows the hour without a leading zero, as every time is shown.
    EXPECT_EQ(child<QDateTimeEdit>("rd1")->text(), QStringLiteral("2026-12-16 0:00"));
    editor_->save();
    EXPECT_EQ(prompter_.texts(),
              QStringList({QStringLiteral("请输入提醒名称"), QStringLiteral("选定的日期不能小于当前日期哦"),
                           QStringLiteral("消息添加完毕")}));
}

TEST_F(ReminderEditorTest, KindSwitchesTheSelector) {
    auto* selector = child<QComboBox>("cb1");
    // The dialog opens with the selector disabled. Its starting label differs in its first
    // character from the label chooseKind(2) sets.
    EXPECT_FALSE(selector->isEnabled());
    EXPECT_EQ(child<QLabel>("Label4")->text(), QStringLiteral("毎周星期"));
    editor_->chooseKind(3);
    EXPECT_TRUE(selector->isEnabled());
    EXPECT_FALSE(child<QDateTimeEdit>("rd1")->isEnabled());
    // Monthly fills 31 days. The date picker is disabled, since only the date kind uses it.
    EXPECT_EQ(selector->count(), 31);
    EXPECT_EQ(child<QLabel>("Label4")->text(), QStringLiteral("每  月"));
    EXPECT_EQ(child<QLabel>("Label5")->text(), QStringLiteral("号,软件启动时提醒"));
    editor_->chooseKind(2);
    // Weekly fills seven day names and starts at the first, Monday.
    EXPECT_EQ(selector->count(), 7);
    EXPECT_EQ(selector->currentText(), QStringLiteral("一"));
    EXPECT_EQ(child<QLabel>("Label4")->text(), QStringLiteral("每周星期"));
    editor_->chooseKind(1);
    EXPECT_FALSE(selector->isEnabled());
    EXPECT_FALSE(child<QDateTimeEdit>("rd1")->isEnabled());
}

TEST_F(ReminderEditorTest, EditsAndDeletesTheSelectedRow) {
    add(QStringLiteral("a"), 2, 2, QStringLiteral("old"));
    add(QStringLiteral("b"), 1, 0, QString());
    editor_->showList();
    prompter_.clear();

    // Any column of a row selects it.
    list()->setCurrentCell(0, 1);
    editor_->editSelected();
    EXPECT_EQ(page(), 2);
    // The title is locked while editing, since records are changed and removed by title.
    EXPECT_FALSE(child<QLineEdit>("Edit1")->isEnabled());
    EXPECT_EQ(child<QComboBox>("cb1")->currentText(), QStringLiteral("三"));
    EXPECT_EQ(child<QPlainTextEdit>("Memo1")->toPlainText(), QStringLiteral("old"));
    // An edit may change the kind. Monthly index 14 is the 15th, and the content is saved trimmed.
    editor_->chooseKind(3);
    child<QComboBox>("cb1")->setCurrentIndex(14);
    child<QPlainTextEdit>("Memo1")->setPlainText(QStringLiteral(" new "));
    editor_->save();
    EXPECT_EQ(prompter_.last(), QStringLiteral("修改完毕"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("每月15号"));
    EXPECT_EQ(cell(0, 4), QStringLiteral("new"));

    // The next confirmation is answered no, so this delete keeps both rows.
    prompter_.no();
    list()->setCurrentCell(0, 0);
    editor_->deleteSelected();
    EXPECT_EQ(list()->rowCount(), 2);
    prompter_.yes();
    // Answered yes: the row goes, the list renumbers from 1, and no message follows the
    // confirmation.
    editor_->deleteSelected();
    ASSERT_EQ(list()->rowCount(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("1"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("b"));
    EXPECT_EQ(QFileInfo(path(QStringLiteral("syslib/msg.dat"))).size(), 384);
    EXPECT_EQ(prompter_.texts().last(), QStringLiteral("确定要删除选定的消息吗"));
}

TEST_F(ReminderEditorTest, EditWithoutARowSaysSo) {
    editor_->showList();
    // With no rows, a message shows and the list page stays.
    editor_->editSelected();
    EXPECT_EQ(prompter_.last(), QStringLiteral("没有任何数据可编辑哦"));
    EXPECT_EQ(page(), 1);
}

// The home page: the shop's own msg.htm when the program folder has one, else
// the page that ships with the program.
TEST_F(ReminderEditorTest, HomePageIsTheShopsOwnOrTheShippedOne) {
    QTemporaryDir shipped;
    // An ASSERT inside the lambda ends only the lambda, but the failure is still recorded.
    const auto write = [](const QString& file, const QByteArray& text) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    };
    write(shipped.filePath(QStringLiteral("msg.htm")), "<p>shipped</p>");
    setInstallation({shipped.path() + QLatin1Char('/'), {}, true});
    // A new dialog is built for each check, so it sees the files as they stand when it is built.
    // toPlainText drops the markup.
    const auto homeText = [this] {
        ReminderEditorDialog editor(prompter_, clock_, programFolder());
        return editor.findChild<QTextBrowser*>(QStringLiteral("wb1"))->toPlainText();
    };
    EXPECT_EQ(homeText(), QStringLiteral("shipped"));
    // A msg.htm in the program folder wins over the shipped one.
    write(path(QStringLiteral("msg.htm")), "<p>our own</p>");
    EXPECT_EQ(homeText(), QStringLiteral("our own"));
    // Clears the installation before the temporary folder is removed.
    setInstallation({});
}

} // namespace
} // namespace vd
