/*
 * Checks when a ReminderRecord is due on a day and the texts shown for it: isDueOn and dueText per
 * record, scheduleText and kindText for the editor's list, and anyDue and dueReminders over a
 * ReminderFile in a temporary folder, where stored titles and contents come back trimmed.
 */
#include "reminders/due_reminders.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

namespace vd {
namespace {

// Fixes id, title and content, so cases differ only in kind, param and date.
ReminderRecord make(qint32 kind, qint32 param, double date = 0) {
    return ReminderRecord::create(1, QStringLiteral("t"), kind, date, param, QStringLiteral("c"));
}

struct DueCase {
    const char* name;
    ReminderRecord record;
    QDate day;
    bool due;
    const char* text; // when due
};

TEST(DueRemindersTest, DueRulesAndTexts) {
    const QDate sunday(2026, 12, 20);
    const double todayAt18 = toFileDate(QDateTime(QDate(2026, 12, 16), QTime(18, 0)));
    // A date record is due only on its own calendar day, and a NaN date never is, even on day 0.
    // Weekly param 1 to 7 runs Monday to Sunday (2026-12-20 is a Sunday) and 0 is never due.
    // Monthly is not moved to a month's last day, so 31 misses 30 April. An unknown kind is never
    // due.
    const DueCase cases[] = {
        {"date today, time ignored", make(0, 0, todayAt18), QDate(2026, 12, 16), true, "指定日期"},
        {"date yesterday", make(0, 0, todayAt18), QDate(2026, 12, 17), false, ""},
        {"date NaN", make(0, 0, std::numeric_limits<double>::quiet_NaN()), QDate(1899, 12, 30), false, ""},
        {"daily", make(1, 0), QDate(2027, 2, 28), true, "每天提醒"},
        {"weekly Sunday", make(2, 7), sunday, true, "每周星期天"},
        {"weekly Monday on Sunday", make(2, 1), sunday, false, ""},
        {"weekly Monday", make(2, 1), sunday.addDays(1), true, "每周星期一"},
        {"weekly out of range", make(2, 0), sunday, false, ""},
        {"monthly 31 on 30 April", make(3, 31), QDate(2027, 4, 30), false, ""},
        {"monthly 31 on 31 May", make(3, 31), QDate(2027, 5, 31), true, "每月31号"},
        {"monthly 29 in leap February", make(3, 29), QDate(2028, 2, 29), true, "每月29号"},
        {"unknown kind", make(7, 1), sunday, false, ""},
    };
    for (const DueCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isDueOn(c.record, c.day), c.due);
        if (c.due) {
            EXPECT_EQ(dueText(c.record, c.day), QString::fromUtf8(c.text));
        }
    }
}

TEST(DueRemindersTest, EditorListTexts) {
    struct Case {
        ReminderRecord record;
        const char* schedule;
        const char* kind;
    };
    // A date shows as yyyy-MM-dd with its time dropped and an infinite date shows nothing. Daily
    // has no schedule text. Weekly param 9 leaves the prefix bare. An unknown kind such as -4 gets
    // both texts empty.
    const Case cases[] = {
        {make(0, 3, 46372.75), "2026-12-16", "指定日期"},
        {make(0, 3, std::numeric_limits<double>::infinity()), "", "指定日期"},
        {make(1, 5), "", "每天"},
        {make(2, 7), "每周星期日", "每周"},
        {make(2, 9), "每周星期", "每周"},
        {make(3, 31), "每月31号", "每月"},
        {make(-4, 1), "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scheduleText(c.record), QString::fromUtf8(c.schedule));
        EXPECT_EQ(kindText(c.record), QString::fromUtf8(c.kind));
    }
}

TEST(DueRemindersTest, ListsDueRecordsOfTheFileInOrder) {
    QTemporaryDir dir;
    ReminderFile file(dir.path() + QStringLiteral("/syslib"));
    const QDate day(2027, 4, 30);
    EXPECT_FALSE(anyDue(file, day));
    EXPECT_TRUE(dueReminders(file, day).isEmpty());

    ASSERT_TRUE(file.add(QStringLiteral("月底"), 3, 0, 31, QStringLiteral("不到")).ok);
    EXPECT_FALSE(anyDue(file, day));
    ASSERT_TRUE(file.add(QStringLiteral(" 每天 "), 1, 0, 0, QStringLiteral(" 喝水 ")).ok);
    // Param 5 is Friday, and 30 April 2027 is a Friday, so the weekly and daily records are due
    // but the monthly one is not.
    ASSERT_TRUE(file.add(QStringLiteral("周五"), 2, 0, 5, QString()).ok);
    EXPECT_TRUE(anyDue(file, day));
    const auto due = dueReminders(file, day);
    ASSERT_EQ(due.size(), 2);
    EXPECT_EQ(due[0].title, QStringLiteral("每天"));
    EXPECT_EQ(due[0].content, QStringLiteral("喝水"));
    EXPECT_EQ(due[1].when, QStringLiteral("每周星期五"));
}

} // namespace
} // namespace vd
