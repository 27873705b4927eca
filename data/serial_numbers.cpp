#include "data/serial_numbers.h"

#include "data/data_module.h"
#include "util/clock.h"
#include "util/values.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace vd {

namespace {

// Two upper-case letters: the day and kind of a number are its first ten characters.
bool isMarker(const QString& marker) {
    if (marker.size() != 2)
        return false;
    for (const QChar c : marker)
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return false;
    return true;
}

// One advisory-lock key per kind of serial number (PostgreSQL).
qint64 lockKey(const QString& marker) {
    qint64 key = 0x5644'0000'0000;
    for (const QChar c : marker)
        key = key * 31 + c.unicode();
    return key;
}

// The counter that follows `counter`: n + 1 for a decimal number n, 101 for
// anything else (a counter someone typed by hand, for instance).
qint64 following(const QString& counter) {
    if (counter.isEmpty())
        return 101;
    for (const QChar c : counter)
        if (!c.isDigit() || c.unicode() > 127)
            return 101;
    bool ok = false;
    const qint64 n = counter.toLongLong(&ok);
    return ok && n < std::numeric_limits<qint64>::max() ? n + 1 : 101;
}

} // namespace

QString serialDatePart(const QDate& date) {
    return date.toString(QStringLiteral("yyyyMMdd"));
}

namespace {

// The counter that follows today's highest number of this kind in `table`; 1
// when it has none. The highest by the counter's numeric value (BH10 above
// BH9; a counter with trailing non-digits ranks by its leading digits), the
// newest of equal ones first: one seek in the index on these expressions.
qint64 nextCounter(Database& dm, const QString& table, const QString& prefix) {
    const SqlDialect& d = dm.dialect();
    const auto highest =
        dm.selectOne(QStringLiteral("SELECT lsh FROM %1 WHERE %2 = ? ORDER BY %3 DESC, id DESC LIMIT 1")
                         .arg(dm.quote(table), d.serialDay(), d.serialCounter()),
                     {prefix});
    if (!highest)
        return 1;
    return following(trimmed(highest->text(QStringLiteral("lsh")).mid(prefix.size())));
}

QString nextSerial(Database& dm, const Clock& clock, const QString& table, const QString& marker,
                   const QString& alsoTakenIn) {
    if (!dm.inTransaction())
        throw std::logic_error("serial numbers are taken inside the transaction that writes them");
    if (!isMarker(marker))
        throw std::logic_error("a serial number marker is upper-case letters");
    const QString prefix = serialDatePart(clock.today()) + marker;
    if (const QString lock = dm.dialect().writerLock(); !lock.isEmpty())
        dm.scalar(lock, {lockKey(marker)});
    qint64 counter = nextCounter(dm, table, prefix);
    if (!alsoTakenIn.isEmpty())
        counter = std::max(counter, nextCounter(dm, alsoTakenIn, prefix));
    return prefix + QString::number(counter);
}

} // namespace

QString nextSerial(Database& dm, const Clock& clock, const QString& table, const QString& marker) {
    return nextSerial(dm, clock, table, marker, {});
}

QString getautonum(Database& dm, const Clock& clock) {
    // An undone order leaves its number in `undolog` (and on its points
    // rows): the number is not given to another sale.
    return nextSerial(dm, clock, QStringLiteral("dindang"), QStringLiteral("BH"), QStringLiteral("undolog"));
}

QString getautonumlp(Database& dm, const Clock& clock) {
    return nextSerial(dm, clock, QStringLiteral("getliping"), QStringLiteral("LP"));
}

QString getautonumcz(Database& dm, const Clock& clock) {
    return nextSerial(dm, clock, QStringLiteral("inpay"), QStringLiteral("CZ"));
}

} // namespace vd
