#include "support/odd_inputs.h"

namespace vd::test {

namespace {

QString withNul() {
    QString text = QStringLiteral("10");
    text += QChar(u'\0');
    text += QStringLiteral("01");
    return text;
}

// A lone high surrogate inside a name, as a paste of broken UTF-16 delivers it.
QString loneHighSurrogate() {
    QString text = QStringLiteral("张");
    text += QChar(char16_t(0xD83D));
    text += QStringLiteral("三");
    return text;
}

QString loneLowSurrogate() {
    QString text;
    text += QChar(char16_t(0xDC00));
    text += QStringLiteral("abc");
    return text;
}

// What QString makes of bytes that are not UTF-8 (a truncated sequence, a
// stray continuation byte, an overlong form, 0xFF).
QString decodedInvalidUtf8() {
    return QString::fromUtf8("ab\xE4\xB8\x80\xE4\xB8 \x80\xC0\xAF\xFF"
                             "cd");
}

// Far more than any field holds, and unlike itself throughout (a repeated
// piece would compress to a few bytes in a database index): letters, Chinese
// characters and the pattern and quote characters, in a fixed pseudo-random order.
QString longText() {
    const QString alphabet = QStringLiteral("abcXYZ019%_'\\\"!;-会员卡号积分礼品张王李");
    QString text;
    text.reserve(kLongInputLength);
    quint32 state = 17;
    while (text.size() < kLongInputLength) {
        state = state * 1664525u + 1013904223u;
        text += alphabet.at(qsizetype((state >> 16) % quint32(alphabet.size())));
    }
    return text;
}

} // namespace

const std::vector<OddInput>& oddInputs() {
    static const std::vector<OddInput> inputs{
        {"SingleQuote", QStringLiteral("O'Brien")},
        {"DoubleQuote", QStringLiteral("say \"hi\"")},
        {"Percent", QStringLiteral("100%")},
        {"PercentsOnly", QStringLiteral("%%%")},
        {"Underscore", QStringLiteral("a_b")},
        {"UnderscoresOnly", QStringLiteral("___")},
        {"Backslash", QStringLiteral("C:\\x\\")},
        {"LikeEscapeMarks", QStringLiteral("!%!_\\%")},
        {"DropTable", QStringLiteral("'; drop table member; --")},
        {"DropTableQuoted", QStringLiteral("\"; drop table member; --")},
        {"Nul", withNul()},
        {"LoneHighSurrogate", loneHighSurrogate()},
        {"LoneLowSurrogate", loneLowSurrogate()},
        {"ReplacementCharacter", QStringLiteral("\uFFFD\uFFFD\uFFFD")},
        {"DecodedInvalidUtf8", decodedInvalidUtf8()},
        {"RightToLeftMarks", QStringLiteral("\u200F1001\u202E\u200E")},
        {"RightToLeftText", QStringLiteral("\u202Eزبون\u202C")},
        {"Long", longText()},
    };
    return inputs;
}

} // namespace vd::test
