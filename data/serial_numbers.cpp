#include "data/serial_numbers.h"

#include "data/data_module.h"
#include "util/clock.h"
#include "util/values.h"

#include <limits>
#include <stdexcept>

namespace vd {

namespace {

bool isMarker(const QString& marker) {
    if (marker.isEmpty())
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

QString nextSerial(Tdm& dm, const Clock& clock, const QString& table, const QString& marker) {
    if (!dm.inTransaction())
        throw std::logic_error("serial numbers are taken inside the transaction that writes them");
    if (!isMarker(marker))
        throw std::logic_error("a serial number marker is upper-case letters");

    const QString prefix = serialDatePart(clock.today()) + marker;
    // Today's numbers of this kind are exactly the keys from "yyyyMMddBH" up to,
    // not including, "yyyyMMddBI": a short range of the index on `lsh`.
    QString end = prefix;
    end.back() = QChar(end.back().unicode() + 1);

    if (const QString lock = dm.dialect().writerLock(); !lock.isEmpty())
        dm.scalar(lock, {lockKey(marker)});

    // Highest counter first, by its numeric value (BH10 above BH9); a counter
    // with trailing non-digits ranks by its leading digits.
    const QString sql =
        QStringLiteral("SELECT lsh FROM %1 WHERE lsh >= ? AND lsh < ? ORDER BY %2 DESC, id DESC LIMIT 1")
            .arg(dm.quote(table), dm.dialect().leadingInteger(QStringLiteral("substr(lsh, ?)")));
    const auto highest = dm.selectOne(sql, {prefix, end, int(prefix.size()) + 1});
    if (!highest)
        return prefix + QLatin1Char('1');
    const QString counter = trimmed(highest->text(QStringLiteral("lsh")).mid(prefix.size()));
    return prefix + QString::number(following(counter));
}

QString getautonum(Tdm& dm, const Clock& clock) {
    return nextSerial(dm, clock, QStringLiteral("dindang"), QStringLiteral("BH"));
}

QString getautonumlp(Tdm& dm, const Clock& clock) {
    return nextSerial(dm, clock, QStringLiteral("getliping"), QStringLiteral("LP"));
}

QString getautonumcz(Tdm& dm, const Clock& clock) {
    return nextSerial(dm, clock, QStringLiteral("inpay"), QStringLiteral("CZ"));
}

} // namespace vd
