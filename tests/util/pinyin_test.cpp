#include "util/pinyin.h"

#include "support/case_names.h"
#include "util/codepage.h"

#include <QHash>
#include <gtest/gtest.h>

#include <ostream>

namespace {

struct PinyinCase {
    const char* text; // UTF-8
    const char* initials;
};

void PrintTo(const PinyinCase& c, std::ostream* os) {
    *os << c.text;
}

class PinyinInitials : public ::testing::TestWithParam<PinyinCase> {};

TEST_P(PinyinInitials, GivesInitials) {
    EXPECT_EQ(vd::pinyinInitials(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().initials));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PinyinInitials,
    ::testing::Values(PinyinCase{"王小明", "wxm"}, PinyinCase{"VIP会员", "viphy"},
                      PinyinCase{"ABC123", "abc123"}, PinyinCase{"", ""},
                      // 亍 is a second-level character, ， a full-width symbol: both dropped.
                      PinyinCase{"张亍三", "zs"}, PinyinCase{"王，明", "wm"},
                      // Zone boundaries: 啊 first A, 澳 last A, 芭 first B, 哦 N here (O in pinyinInitialOf),
                      // 欧 first O, 寻 X here (none in pinyinInitialOf), 座 last Z.
                      PinyinCase{"啊澳芭哦欧寻座", "aabnoxz"},
                      // GBK extension character (lead byte below 160), the euro sign (one byte),
                      // characters code page 936 cannot hold: all kept as they are, and only
                      // A-Z change case.
                      PinyinCase{"丂€Ő😀X", "丂€Ő😀x"}, PinyinCase{"a-B_c 王 9", "a-b_c w 9"}),
    [](const auto& info) { return "To_" + vd::test::caseName(QString::fromUtf8(info.param.initials)); });

// The two code page 936 bytes of a zone-position code.
QByteArray zonePositionBytes(int d) {
    QByteArray bytes(2, '\0');
    bytes[0] = static_cast<char>(d / 100 + 160);
    bytes[1] = static_cast<char>(d % 100 + 160);
    return bytes;
}

// Every first-level character (zones 16 to 55) gives exactly one letter; the
// letters never go backwards, since the zones are ordered by pinyin, and never
// include I, U or V. This also checks the table for gaps and overlaps.
TEST(PinyinInitialsTable, EveryFirstLevelCharacterGivesOneLetterInPinyinOrder) {
    QChar previous = u'a';
    for (int d = 1601; d <= 5589; ++d) {
        if (d % 100 == 0 || d % 100 > 94)
            continue;
        const QByteArray bytes = zonePositionBytes(d);
        const QString initial = vd::pinyinInitials(vd::fromAnsi(bytes));
        ASSERT_EQ(initial.size(), 1) << "zone-position " << d;
        EXPECT_FALSE(QStringLiteral("iuv").contains(initial)) << "zone-position " << d;
        EXPECT_GE(initial.at(0), previous) << "zone-position " << d;
        previous = initial.at(0);
    }
    EXPECT_EQ(previous, u'z');
}

// pinyinInitialOf's ranges are pinyinInitials's ranges as two-byte codes except for 哦 and the
// end of X.
TEST(PinyinInitialOfTable, AgreesWithPinyinInitialsExceptTheTwoKnownCodes) {
    for (int d = 1601; d <= 5589; ++d) {
        if (d % 100 == 0 || d % 100 > 94)
            continue;
        const QByteArray bytes = zonePositionBytes(d);
        const int code = (d / 100 + 160) * 256 + d % 100 + 160;
        const char expected = code == 50614 ? 'O'
                              : (code >= 53641 && code <= 53688)
                                  ? '\0'
                                  : vd::pinyinInitials(vd::fromAnsi(bytes)).toUpper().at(0).toLatin1();
        EXPECT_EQ(vd::pinyinInitialOf(bytes), expected) << "code " << code;
    }
}

TEST(PinyinInitialOf, KnownCharactersAndShortInput) {
    EXPECT_EQ(vd::pinyinInitialOf(QByteArray("\xD1\xB0")), '\0'); // 寻
    EXPECT_EQ(vd::pinyinInitialOf(QByteArray("\xC5\xB6")), 'O');  // 哦
    EXPECT_EQ(vd::pinyinInitialOf(vd::toAnsi(QStringLiteral("王小"))), 'W');
    EXPECT_EQ(vd::pinyinInitialOf(QByteArray("ab")), '\0');
    EXPECT_EQ(vd::pinyinInitialOf(QByteArray("\xCD")), '\0');
    EXPECT_EQ(vd::pinyinInitialOf(QByteArray()), '\0');
}

// The whole-text conversion must give the same as converting character by
// character, whatever mix of single-byte, double-byte and unmappable characters.
TEST(PinyinInitialsWalk, WholeTextEqualsCharacterByCharacter) {
    QString text = QStringLiteral("会员A1€丂😀，亍王?Ő\u00A0z");
    text += QChar(0xD800); // a lone surrogate
    text += QStringLiteral("明");
    QString oneByOne;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        oneByOne += vd::pinyinInitials(text.mid(i, n));
        i += n - 1;
    }
    EXPECT_EQ(vd::pinyinInitials(text), oneByOne);
    QString expected = QStringLiteral("hya1€丂😀w?Ő\u00A0z");
    expected += QChar(0xD800);
    expected += u'm';
    EXPECT_EQ(vd::pinyinInitials(text), expected);
}

struct DisCase {
    const char* name; // UTF-8, converted to code page 936
    const char* typed;
    bool matches;
};

void PrintTo(const DisCase& c, std::ostream* os) {
    *os << '"' << c.name << "\" typed \"" << c.typed << '"';
}

class KeepIfInitialsMatch : public ::testing::TestWithParam<DisCase> {};

// The names in pinyin, for case names that read in a test listing.
std::string spelt(const QString& name) {
    static const QHash<QString, QString> pinyin{
        {"红烧肉", "hongshaorou"}, {"红烧", "hongshao"}, {"哦", "o"}, {"寻", "xun"}};
    return vd::test::textCaseName(pinyin.value(name, name));
}

TEST_P(KeepIfInitialsMatch, ReturnsTheNameOnlyWhenTheTypedTextMatches) {
    const QByteArray name = vd::toAnsi(QString::fromUtf8(GetParam().name));
    const QByteArray typed = vd::toAnsi(QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(vd::keepIfInitialsMatch(name, typed), GetParam().matches ? name : QByteArray());
    EXPECT_EQ(vd::matchesInitials(name, typed), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    Names, KeepIfInitialsMatch,
    ::testing::Values(
        DisCase{"红烧肉", "hs", true}, DisCase{"红烧肉", "HSR", true}, DisCase{"红烧肉", "hx", false},
        DisCase{"红烧肉", "?s", true}, DisCase{"红烧肉", "??r", true}, DisCase{"红烧肉", "?", true},
        DisCase{"红烧肉", "", true}, DisCase{"", "?", true}, DisCase{"", "", true}, DisCase{"", "a", false},
        // ASCII names match typed prefixes byte by byte, ignoring case of A-Z.
        DisCase{"Apple", "aPP", true}, DisCase{"apple", "apple", true}, DisCase{"apple", "apb", false},
        // Longer than the name: more positions than bytes and units.
        DisCase{"apple", "apples", false}, DisCase{"红烧", "hsr", false}, DisCase{"红烧", "hsrou", false},
        // 哦 has the initial O for the search, 寻 has none.
        DisCase{"哦", "o", true}, DisCase{"寻", "x", false}),
    [](const auto& info) {
        return spelt(QString::fromUtf8(info.param.name)) + "_typed_" +
               vd::test::textCaseName(QString::fromUtf8(info.param.typed));
    });

TEST(KeepIfInitialsMatchUnicode, ReturnsTheNameAsPassed) {
    const QString name = QStringLiteral("红烧肉😀");
    EXPECT_EQ(vd::keepIfInitialsMatch(name, QStringLiteral("hsr")), name);
    EXPECT_EQ(vd::keepIfInitialsMatch(name, QStringLiteral("x")), QString());
}

// A typed character that code page 936 cannot hold is no "?" wildcard: it
// matches no name, while a typed "?" still matches any character.
TEST(KeepIfInitialsMatchUnicode, ACharacterCodePage936LacksMatchesNothing) {
    const QString name = QStringLiteral("红烧肉");
    EXPECT_EQ(vd::keepIfInitialsMatch(name, QStringLiteral("???")), name);
    for (const QString& typed : {QStringLiteral("\uFFFD"), QStringLiteral("\u200Fh"),
                                 QStringLiteral("h\u0632"), QStringLiteral("😀")})
        EXPECT_EQ(vd::keepIfInitialsMatch(name, typed), QString()) << typed.toStdString();
}

} // namespace
