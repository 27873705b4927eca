#include "util/money_words.h"

#include "util/values.h"

#include <cmath>

namespace vd {
namespace {

// Every word is one character: the digit words 0-9, the place words inside a
// group of four digits (none for the units) and the group words.
const QString kDigitWords = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QString kPlaceWords = QStringLiteral("拾佰仟");
const QString kGroupWords = QStringLiteral("元万亿");

// Digit word for an ASCII digit; the amount text holds nothing else.
QChar digitWord(QChar digit) {
    return kDigitWords.at(digit.unicode() - u'0');
}

void collapseZeros(QString& words) {
    while (words.contains(QStringLiteral("零零")))
        words.replace(QStringLiteral("零零"), QStringLiteral("零"));
}

} // namespace

std::optional<QString> amountInCapitals(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    // Adding 0.0 turns a negative zero (-0.001 rounded) into zero, which is
    // written as ".00" and not refused.
    const double fen = roundHalfAway(value, 2) + 0.0;
    if (fen < 0)
        return std::nullopt;

    // "#.00": two decimals and no digit before the point when the integer part is
    // zero (0.5 -> ".50", 0 -> ".00").
    QString amount = QString::number(fen, 'f', 2);
    if (amount.startsWith(QStringLiteral("0.")))
        amount.remove(0, 1);
    const qsizetype n = amount.size();

    QString words;
    if (amount.at(n - 1) != u'0')
        words = QString(digitWord(amount.at(n - 1))) + QStringLiteral("分");
    if (amount.at(n - 2) != u'0')
        words.prepend(QString(digitWord(amount.at(n - 2))) + QStringLiteral("角"));

    // Integer digits from the units upwards; a group word starts every fourth one.
    int place = 0;
    int group = 0;
    for (qsizetype k = n - 4; k >= 0; --k) {
        if (place == 0 || place == 4) {
            words.prepend(kGroupWords.at(group));
            group = group + 1 == 3 ? 1 : group + 1;
            place = 0;
        }
        const QChar digit = amount.at(k);
        if (digit != u'0' && place > 0)
            words.prepend(kPlaceWords.at(place - 1));
        words.prepend(digitWord(digit));
        ++place;
    }

    collapseZeros(words);
    words.replace(QStringLiteral("零亿"), QStringLiteral("亿零"));
    collapseZeros(words);
    words.replace(QStringLiteral("零万"), QStringLiteral("万零"));
    collapseZeros(words);
    words.replace(QStringLiteral("零元"), QStringLiteral("元零"));
    collapseZeros(words);
    words.replace(QStringLiteral("亿万"), QStringLiteral("亿"));
    if (words.endsWith(QStringLiteral("零")))
        words.chop(1);
    return words;
}

} // namespace vd
