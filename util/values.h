#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Small value helpers shared by every screen: the program's date format, rounding
// of entered amounts, the plain decimal text of a number, lenient parsing and the
// system's trimming rule.
namespace vd {

inline constexpr const char* kDateFormat = "yyyy-MM-dd";
inline constexpr const char* kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";

QString formatDate(const QDate& date);
QString formatDateTime(const QDateTime& time);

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
