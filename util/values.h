#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Small value helpers shared by every screen: the program's date format, rounding
// of entered amounts, the plain decimal text of a number, lenient parsing and the
// system's trimming rule.
namespace vd {

// The program's short date format, shown and stored alike.
inline constexpr const char* kDateFormat = "yyyy-MM-dd";
// The program's time format: the hour without a leading zero. Screens, lists,
// receipts and printouts show times so ("9:05:07").
inline constexpr const char* kTimeFormat = "H:mm:ss";
inline constexpr const char* kShownDateTimeFormat = "yyyy-MM-dd H:mm:ss";
// How the database keeps a date and time: fixed width, so that stored time
// stamps compare as text on SQLite ("2016-07-20 09:05:07").
inline constexpr const char* kStoredDateTimeFormat = "yyyy-MM-dd HH:mm:ss";

QString formatDate(const QDate& date);
// Date and time as shown and printed: "2016-07-20 9:05:07".
QString formatDateTime(const QDateTime& time);
// Date and time as stored: "2016-07-20 09:05:07".
QString storedDateTime(const QDateTime& time);
// A stored date and time as shown: the hour loses its leading zero. Any other
// text is returned as it is.
QString storedToShown(const QString& stored);

// Rounds half away from zero to `decimals` places (2.345 -> 2.35, -2.5 -> -3).
double roundHalfAway(double value, int decimals = 0);

// Amounts are kept to cents and points to whole numbers: two stored figures
// closer than half a cent are the same figure.
inline constexpr double kHalfCent = 0.005;
bool sameFigure(double a, double b);

// The shortest plain decimal text that reads back as the same value: 12, 12.5,
// 0, 0.1, 1234567.89; never an exponent or thousands separators. -0 gives "0".
QString plainNumber(double value);

// Parsing that yields the caller's default on failure. The text is trimmed first;
// an empty text fails.
double toNumber(const QString& text, double fallback = 0.0);
int toInt(const QString& text, int fallback = 0);
QDate toDate(const QString& text, const QDate& fallback = {});

// Removes leading and trailing characters with a code of 32 or less.
QString trimmed(const QString& text);

} // namespace vd
