#pragma once

#include "reminders/reminder_file.h"

#include <QDate>
#include <QList>
#include <QString>

// Which reminders are due on a day, and the texts the lists show for them.
namespace vd {

// True when the record is due on `day`: on its date (time ignored), daily, on its
// weekday (1 Monday .. 7 Sunday) or on its day of the month (a day the month
// lacks is simply not due).
bool isDueOn(const ReminderRecord& record, const QDate& day);

// The "提示日期" text of a record due on `day`.
QString dueText(const ReminderRecord& record, const QDate& day);

// The editor list's "提醒日期" and "提醒类醒" texts.
QString scheduleText(const ReminderRecord& record);
QString kindText(const ReminderRecord& record);

struct DueReminder {
    QString title;
    QString content;
    QString when;
};

// Reminders of `file` due on `day`, in file order; `error` set on a read failure.
QList<DueReminder> dueReminders(const ReminderFile& file, const QDate& day, QString* error = nullptr);

// True when at least one record is due on `day` (stops at the first); `error` set
// on a read failure (nothing is due then).
bool anyDue(const ReminderFile& file, const QDate& day, QString* error = nullptr);

} // namespace vd
