/*
 * Formats dates and times in the program's shown and stored forms, rounds and compares money
 * figures, writes numbers as plain decimals, and parses text leniently. Each parser trims with
 * trimmed first and returns the caller's fallback on failure.
 */
#include "values.h"

#include <array>
#include <charconv>
#include <cmath>

namespace vd {

QString formatDate(const QDate& date) {
    return date.toString(QLatin1String(kDateFormat));
}

QString formatDateTime(const QDateTime& time) {
    return time.toString(QLatin1String(kShownDateTimeFormat));
}

QString storedDateTime(const QDateTime& time) {
    return time.toString(QLatin1String(kStoredDateTimeFormat));
}

QString storedToShown(const QString& stored) {
    constexpr qsizetype kHour = 11; // "yyyy-MM-dd " in front
    // Only a 19-character stamp whose hour starts with '0' changes: "2016-07-20 09:05:07" loses
    // index 11 and becomes "2016-07-20 9:05:07"; "10:05:07" stays.
    if (stored.size() != 19 || stored.at(kHour - 1) != u' ' || stored.at(kHour) != u'0' ||
        stored.at(kHour + 2) != u':')
        return stored;
    return QString(stored).remove(kHour, 1);
}

bool sameFigure(double a, double b) {
    return std::abs(a - b) < kHalfCent;
}

double roundHalfAway(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, decimals);
    // Fifteen significant digits decide the half, so that 1.005 (stored as
    // 1.00499999...) still rounds to 1.01 as the operator typed it.
    const double scaled = value * scale;
    // Printing to 15 significant digits drops the binary tail, so a product just below an exact
    // half reads back as the half, and std::round then takes it away from zero.
    const double nudged = QString::number(scaled, 'g', 15).toDouble();
    return std::round(nudged) / scale;
}

QString plainNumber(double value) {
    // -0.0 compares equal to 0.0, so it also gives "0", as do NaN and infinities.
    if (value == 0.0 || !std::isfinite(value))
        return QStringLiteral("0");
    std::array<char, 400> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QString::number(value, 'f');
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

double toNumber(const QString& text, double fallback) {
    bool ok = false;
    const double value = trimmed(text).toDouble(&ok);
    // Parsed infinity or NaN counts as failure.
    return ok && std::isfinite(value) ? value : fallback;
}

int toInt(const QString& text, int fallback) {
    bool ok = false;
    const int value = trimmed(text).toInt(&ok);
    return ok ? value : fallback;
}

QDate toDate(const QString& text, const QDate& fallback) {
    const QString t = trimmed(text);
    // Formats are tried in order and the first valid date wins; "20160720" matches only the last.
    for (const char* format : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyyMMdd"}) {
        const QDate date = QDate::fromString(t, QLatin1String(format));
        if (date.isValid())
            return date;
    }
    const QDateTime time = QDateTime::fromString(t, QLatin1String(kStoredDateTimeFormat));
    return time.isValid() ? time.date() : fallback;
}

QString trimmed(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only codes up to 32 are stripped, so other Unicode spaces stay.
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace vd
