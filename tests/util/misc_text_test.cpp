/*
 * Checks the small text helpers in vd against fixed inputs. It covers which strings count as plain
 * decimal numbers, the length range and alphabet of the random tokens, the digits taken from an
 * id= attribute, and looking up a value in name=value lines. The parameterised cases print their
 * text through PrintTo and take readable names from textCaseName, so a test listing shows each
 * case by its text.
 */
#include "util/misc_text.h"

#include "support/case_names.h"

#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One input and whether isPlainNumber must accept it; the text is UTF-8 so full-width and
// Arabic-Indic digits can sit in the table.
struct DigitCase {
    const char* text; // UTF-8
    bool plain;
};

// Lets gtest print the quoted text instead of the raw bytes of the struct in listings and
// failures.
void PrintTo(const DigitCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class PlainNumber : public ::testing::TestWithParam<DigitCase> {};

TEST_P(PlainNumber, AcceptsOnlyPlainDecimalNumbers) {
    EXPECT_EQ(vd::isPlainNumber(QString::fromUtf8(GetParam().text)), GetParam().plain);
}

// The refused non-ASCII digits show that only ASCII 0-9 count; case names spell punctuation out,
// so "10.5" is listed as Text_10_point_5.
INSTANTIATE_TEST_SUITE_P(
    Texts, PlainNumber,
    ::testing::Values(DigitCase{"0", true}, DigitCase{"123", true}, DigitCase{"100", true},
                      DigitCase{"10.5", true}, DigitCase{"0.5", true}, DigitCase{"1.00", true},
                      // With a point, two zeros in the integer part refuse the text.
                      DigitCase{"100.5", false}, DigitCase{"00.5", false}, DigitCase{"1010.25", false},
                      DigitCase{"", false}, DigitCase{" 1", false}, DigitCase{"1 ", false},
                      DigitCase{".5", false}, DigitCase{"5.", false}, DigitCase{"1.2.3", false},
                      DigitCase{"-1", false}, DigitCase{"1e5", false}, DigitCase{"1,000", false},
                      DigitCase{"１２", false}, DigitCase{"٣", false}),
    [](const auto& info) { return "Text_" + vd::test::textCaseName(QString::fromUtf8(info.param.text)); });

TEST(RandomText, LengthsAndAlphabet) {
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    // A fixed seed makes all 2000 draws the same on every run, so the sets below are repeatable.
    QRandomGenerator generator(20240601);
    QSet<qsizetype> lengths;
    QSet<QChar> seen;
    QSet<qsizetype> lengths5;
    for (int i = 0; i < 2000; ++i) {
        // Both token kinds draw from the same generator in turn, so each changes the sequence the
        // other sees.
        const QString text = vd::randomToken(generator);
        lengths.insert(text.size());
        for (QChar c : text) {
            ASSERT_TRUE(alphabet.contains(c)) << text.toStdString();
            seen.insert(c);
        }
        lengths5.insert(vd::shortRandomToken(generator).size());
    }
    // Set equality checks both ends: every length from 2 to 9 occurred and none outside it, and
    // the short token stays within 2 to 6.
    EXPECT_EQ(lengths, (QSet<qsizetype>{2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(lengths5, (QSet<qsizetype>{2, 3, 4, 5, 6}));
    // The assert above keeps seen within the alphabet, so an equal size means all 36 characters
    // appeared.
    EXPECT_EQ(seen.size(), alphabet.size());

    // Without a generator the output is not repeatable, so only the length range is checked.
    const QString text = vd::randomToken();
    EXPECT_TRUE(text.size() >= 2 && text.size() <= 9);
    const QString text5 = vd::shortRandomToken();
    EXPECT_TRUE(text5.size() >= 2 && text5.size() <= 6);
}

TEST(IdAttributeDigits, LeadingDigitsBehindId) {
    // Digits come after the first lowercase "id=", with spaces skipped; reading stops at the first
    // non-digit, leading zeros stay, and "ID=" or no digits gives a null QString.
    EXPECT_EQ(vd::idAttributeDigits(QStringLiteral("<td id=42>")), QStringLiteral("42"));
    EXPECT_EQ(vd::idAttributeDigits(QStringLiteral("  x id=  007abc ")), QStringLiteral("007"));
    EXPECT_EQ(vd::idAttributeDigits(QStringLiteral("a id=5 b id=6")), QStringLiteral("5"));
    EXPECT_EQ(vd::idAttributeDigits(QStringLiteral("no id here")), QString());
    EXPECT_EQ(vd::idAttributeDigits(QStringLiteral("id=abc")), QString());
    EXPECT_EQ(vd::idAttributeDigits(QStringLiteral("ID=5")), QString());
    EXPECT_EQ(vd::idAttributeDigits(QStringLiteral("id=")), QString());
}

TEST(LineValue, FirstLineWithTheTrimmedName) {
    // The name is trimmed of spaces and tabs and compared case-sensitively; the value is
    // everything after the first "=", so "expr=x=y" gives "x=y", while "b" (no "=") and " c =3"
    // (spaces around the key) never match.
    const QStringList ts{QStringLiteral("a=1"),    QStringLiteral("b"),        QStringLiteral("name=王"),
                         QStringLiteral("name=2"), QStringLiteral("expr=x=y"), QStringLiteral(" c =3")};
    EXPECT_EQ(vd::lineValue(ts, QStringLiteral(" name\t")), QStringLiteral("王"));
    EXPECT_EQ(vd::lineValue(ts, QStringLiteral("expr")), QStringLiteral("x=y"));
    EXPECT_EQ(vd::lineValue(ts, QStringLiteral("b")), QString());
    EXPECT_EQ(vd::lineValue(ts, QStringLiteral("c")), QString());
    EXPECT_EQ(vd::lineValue(ts, QStringLiteral("Name")), QString());
    EXPECT_EQ(vd::lineValue(ts, QStringLiteral("missing")), QString());
}

} // namespace
