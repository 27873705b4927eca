/*
 * Turns arbitrary text into a stable test-case name built only from ASCII letters, digits and '_'.
 * textCaseName first spells out a fixed set of blanks and signs as space-separated words, then
 * hands the result to caseName, which splits it into pieces.
 */
#include "case_names.h"

#include <QStringList>

#include <algorithm>
#include <iterator>
#include <utility>

namespace vd::test {

std::string caseName(const QString& text) {
    QStringList pieces;
    QString run;
    const auto endRun = [&] {
        if (!run.isEmpty())
            pieces << run;
        run.clear();
    };
    // Iterating code points keeps characters outside the 16-bit range whole; above U+FFFF they
    // print five or six hex digits.
    for (const auto c : text.toUcs4()) {
        if (c < 0x80 && QChar::isLetterOrNumber(c)) {
            run += QChar(char16_t(c));
            continue;
        }
        // Any other character ends the current run. ASCII punctuation and blanks leave nothing
        // else behind.
        endRun();
        if (c >= 0x80)
            pieces << QLatin1Char('u') + QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    }
    endRun();
    return pieces.isEmpty() ? std::string("Empty") : pieces.join(QLatin1Char('_')).toStdString();
}

std::string textCaseName(const QString& text) {
    static const std::pair<QChar, const char*> spelt[] = {
        {u' ', "space"}, {u'\t', "tab"},  {u'\r', "cr"},   {u'\n', "lf"},      {u'-', "minus"},
        {u'+', "plus"},  {u'.', "point"}, {u',', "comma"}, {u'?', "question"},
    };
    QString words;
    for (const QChar c : text) {
        const auto* word =
            std::find_if(std::begin(spelt), std::end(spelt), [c](const auto& s) { return s.first == c; });
        if (word != std::end(spelt))
            words += QLatin1Char(' ') + QLatin1String(word->second) + QLatin1Char(' ');
        else
            words += c;
    }
    return caseName(words);
}

} // namespace vd::test
