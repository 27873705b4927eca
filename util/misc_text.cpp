#include "util/misc_text.h"

#include "util/values.h"

#include <QRandomGenerator>

namespace vd {
namespace {

// Lower-case letters first, then the digits.
constexpr char kRandomAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kRandomAlphabetSize = sizeof(kRandomAlphabet) - 1;

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// 2 plus a random number from 0 to `extra` characters.
QString randomText(QRandomGenerator& generator, int extra) {
    const int length = 2 + generator.bounded(extra + 1);
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(kRandomAlphabet[generator.bounded(kRandomAlphabetSize)]);
    return text;
}

} // namespace

bool isPlainNumber(const QString& number) {
    if (number.isEmpty() || number.startsWith(u'.') || number.endsWith(u'.'))
        return false;
    qsizetype point = -1;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number.at(i);
        if (c == u'.') {
            if (point >= 0)
                return false;
            point = i;
        } else if (!isAsciiDigit(c)) {
            return false;
        }
    }
    // With a point, two or more zeros in the integer part refuse the text (100.5);
    // a text without a point is not counted (100).
    return point < 0 || QStringView(number).left(point).count(u'0') < 2;
}

// The process-wide generator is seeded once from the system's entropy source, so
// two calls in the same millisecond still differ.
QString randomToken() {
    return randomToken(*QRandomGenerator::global());
}

QString randomToken(QRandomGenerator& generator) {
    return randomText(generator, 7);
}

QString shortRandomToken() {
    return shortRandomToken(*QRandomGenerator::global());
}

QString shortRandomToken(QRandomGenerator& generator) {
    return randomText(generator, 4);
}

QString idAttributeDigits(const QString& source) {
    const QString text = trimmed(source);
    const qsizetype at = text.indexOf(u"id=");
    if (at < 0)
        return QString();
    const QString rest = trimmed(text.mid(at + 3));
    qsizetype digits = 0;
    while (digits < rest.size() && isAsciiDigit(rest.at(digits)))
        ++digits;
    return rest.left(digits);
}

QString lineValue(const QStringList& lines, const QString& name) {
    const QString wanted = trimmed(name);
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq) == wanted)
            return line.mid(eq + 1);
    }
    return QString();
}

} // namespace vd
