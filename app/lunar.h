#pragma once

#include <QDate>
#include <QString>

namespace vd {

// A day of the Chinese lunar calendar, in Chinese.
struct LunarDay {
    bool valid = false;
    QString year;     // "丙午马年"
    QString month;    // "冬月", "闰四月"
    QString day;      // "初八"
    QString festival; // traditional festivals and solar terms of the day, or empty
    // The short text shown under the day number: the festival, else the month
    // name on the first day of a month, else the day.
    QString cellText() const;
};

LunarDay lunarDay(const QDate& date);

} // namespace vd
