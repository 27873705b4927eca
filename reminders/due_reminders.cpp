/*
 * Decides by record kind which reminders fall on a day, and builds their list texts. Kind 0 is a
 * fixed date, 1 daily, 2 weekly with param as the weekday, and 3 monthly with param as the day of
 * the month. dueReminders and anyDue each read the file once and apply isDueOn to every record.
 */
#include "reminders/due_reminders.h"

#include "util/values.h"

namespace vd {

bool isDueOn(const ReminderRecord& record, const QDate& day) {
    switch (record.kind()) {
    case 0:
        return record.day() == day;
    case 1:
        return true;
    case 2:
        return record.param() == day.dayOfWeek();
    case 3:
        return record.param() == day.day();
    default:
        return false;
    }
}

QString dueText(const ReminderRecord& record, const QDate& day) {
    static const char* const weekdays[] = {"星期一", "星期二", "星期三", "星期四",
                                           "星期五", "星期六", "星期天"};
    switch (record.kind()) {
    case 0:
        return QStringLiteral("指定日期");
    case 1:
        return QStringLiteral("每天提醒");
    case 2:
        // The weekday comes from the day being checked, not from param; on a due day the two
        // agree, so a Wednesday gives "每周星期三".
        return QStringLiteral("每周") + QString::fromUtf8(weekdays[day.dayOfWeek() - 1]);
    case 3:
        // The month day also comes from day, so the 15th gives "每月15号".
        return QStringLiteral("每月%1号").arg(day.day());
    default:
        return {};
    }
}

QString scheduleText(const ReminderRecord& record) {
    static const char* const weekdays[] = {"一", "二", "三", "四", "五", "六", "日"};
    const qint32 param = record.param();
    switch (record.kind()) {
    // Daily records (kind 1) fall to default and get no schedule text.
    case 0: {
        const QDate day = record.day();
        return day.isValid() ? formatDate(day) : QString();
    }
    case 2:
        // A param outside 1..7 gives just "每周星期" with no day, instead of indexing past the table.
        return QStringLiteral("每周星期") +
               (param >= 1 && param <= 7 ? QString::fromUtf8(weekdays[param - 1]) : QString());
    case 3:
        // The monthly param is shown as stored, with no range check.
        return QStringLiteral("每月%1号").arg(param);
    default:
        return {};
    }
}

QString kindText(const ReminderRecord& record) {
    switch (record.kind()) {
    case 0:
        return QStringLiteral("指定日期");
    case 1:
        return QStringLiteral("每天");
    case 2:
        return QStringLiteral("每周");
    case 3:
        return QStringLiteral("每月");
    default:
        return {};
    }
}

QList<DueReminder> dueReminders(const ReminderFile& file, const QDate& day, QString* error) {
    ReminderFile::Result result;
    QList<DueReminder> due;
    for (const ReminderRecord& record : file.read(&result))
        if (isDueOn(record, day))
            due.append({record.title(), record.content(), dueText(record, day)});
    // error is written whenever a pointer is given, after the read, whatever its outcome.
    if (error)
        *error = result.error;
    return due;
}

bool anyDue(const ReminderFile& file, const QDate& day, QString* error) {
    ReminderFile::Result result;
    const QList<ReminderRecord> records = file.read(&result);
    if (error)
        *error = result.error;
    // The records are read in full first; only the check stops at the first due record.
    for (const ReminderRecord& record : records)
        if (isDueOn(record, day))
            return true;
    return false;
}

} // namespace vd
