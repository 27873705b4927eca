/*
 * Reads values from one result row by column name and converts them for callers. Each typed getter
 * starts from value(column) and gives the caller's default on NULL or a failed conversion.
 * integer() tries an exact whole-number parse before a rounded double, date() goes through time(),
 * and time() accepts QDateTime, QDate, or text in the stored format, ISO form or a date alone.
 * displayText shapes a value for a grid, turning stored date/time text into a date alone when its
 * time is midnight.
 */
#include "data/row.h"

#include "util/values.h"

#include <cmath>

namespace vd {

namespace {

// Bool counts as a number, so num() reads true as 1 and false as 0.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Date/time text as the data module writes it on SQLite, or an ISO form.
QDateTime parseTime(const QString& text) {
    // Formats are tried in order, stored format, then ISO, then a date alone at midnight; the
    // first valid one wins, and an invalid QDateTime comes back when none fits.
    const QString t = trimmed(text);
    QDateTime time = QDateTime::fromString(t, QLatin1String(kStoredDateTimeFormat));
    if (!time.isValid())
        time = QDateTime::fromString(t, Qt::ISODate);
    if (!time.isValid()) {
        const QDate date = toDate(t);
        if (date.isValid())
            time = QDateTime(date, QTime(0, 0));
    }
    return time;
}

// Exactly "yyyy-MM-dd HH:mm:ss": how SQLite holds date/time columns.
bool looksLikeStoredTime(const QString& text) {
    // Length and the two separator positions are checked first, so most texts skip the full parse;
    // a date without its time part fails at the length check.
    if (text.size() != 19 || text.at(4) != QLatin1Char('-') || text.at(10) != QLatin1Char(' '))
        return false;
    return QDateTime::fromString(text, QLatin1String(kStoredDateTimeFormat)).isValid();
}

// A value at exactly midnight shows as its date alone; any other time shows the full date and
// time.
QString timeText(const QDateTime& time) {
    if (time.time() == QTime(0, 0))
        return formatDate(time.date());
    return formatDateTime(time);
}

} // namespace

// Names are stored lower-cased, and indexOf lowers the asked name too, so a lookup matches in any
// letter case.
RowColumns::RowColumns(QStringList names) : names_(std::move(names)) {
    // The first of two equal names wins, as a lookup by name would find it.
    for (int i = int(names_.size()) - 1; i >= 0; --i)
        index_.insert(names_.at(i).toLower(), i);
}

Row::Row(std::shared_ptr<const RowColumns> columns, QVariantList values)
    : columns_(std::move(columns)), values_(std::move(values)) {}

QVariant Row::value(const QString& column) const {
    return value(indexOf(column));
}

QString Row::text(const QString& column, const QString& fallback) const {
    const QVariant v = value(column);
    if (v.isNull())
        return fallback;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Doubles go through plainNumber, so they read as plain decimals rather than QVariant's
        // own text for them.
        return plainNumber(v.toDouble());
    case QMetaType::QDateTime:
        return storedDateTime(v.toDateTime());
    case QMetaType::QDate:
        // A date alone reads in the stored date/time form with a midnight time.
        return storedDateTime(QDateTime(v.toDate(), QTime(0, 0)));
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

double Row::num(const QString& column, double fallback) const {
    const QVariant v = value(column);
    if (v.isNull())
        return fallback;
    if (isNumber(v)) {
        const double d = v.toDouble();
        // NaN or infinity gives the fallback rather than the value.
        return std::isfinite(d) ? d : fallback;
    }
    return toNumber(v.toString(), fallback);
}

qint64 Row::integer(const QString& column, qint64 fallback) const {
    const QVariant v = value(column);
    if (v.isNull())
        return fallback;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return v.toLongLong();
    default:
        break;
    }
    bool ok = false;
    // Text holding a whole number is taken exactly, keeping digits that a double would lose above
    // 2^53.
    const qint64 whole = trimmed(v.toString()).toLongLong(&ok);
    if (ok)
        return whole;
    // NaN as the fallback lets the finite check below catch a value that is missing or cannot be
    // read as a number.
    const double d = num(column, std::nan(""));
    // Magnitudes above 9e18 give the fallback, keeping the cast inside qint64's range of about
    // 9.22e18; otherwise 2.5 becomes 3 and -2.5 becomes -3.
    if (!std::isfinite(d) || std::fabs(d) > 9.0e18)
        return fallback;
    return qint64(roundHalfAway(d));
}

QDate Row::date(const QString& column, const QDate& fallback) const {
    // The time of day is dropped; a value that time() cannot read gives the fallback.
    const QDateTime t = time(column);
    return t.isValid() ? t.date() : fallback;
}

QDateTime Row::time(const QString& column, const QDateTime& fallback) const {
    const QVariant v = value(column);
    if (v.isNull())
        return fallback;
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QDateTime t = parseTime(v.toString());
    return t.isValid() ? t : fallback;
}

QByteArray Row::bytes(const QString& column) const {
    // A NULL or missing column gives an empty array.
    return value(column).toByteArray();
}

QString Row::displayText(const QVariant& v) {
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return plainNumber(v.toDouble());
    case QMetaType::QDateTime:
        return timeText(v.toDateTime());
    case QMetaType::QDate:
        return formatDate(v.toDate());
    // Text in the exact stored form is shown as a date/time, so it displays as a QDateTime value
    // would.
    case QMetaType::QString: {
        const QString s = v.toString();
        return looksLikeStoredTime(s)
                   ? timeText(QDateTime::fromString(s, QLatin1String(kStoredDateTimeFormat)))
                   : s;
    }
    default:
        return v.toString();
    }
}

} // namespace vd
