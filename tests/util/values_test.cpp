/*
 * Checks the numeric and date helpers: rounding half away from zero to a given number of decimals,
 * writing numbers without an exponent, parsing with a fallback from the caller, the shown and
 * stored date-time forms, and trimming.
 */
#include "util/values.h"

#include "support/case_names.h"

#include <gtest/gtest.h>

namespace {

// A value, the number of decimals to round to, and the expected result.
struct RoundCase {
    double value;
    int decimals;
    double expected;
};

void PrintTo(const RoundCase& c, std::ostream* os) {
    *os << c.value << " to " << c.decimals << " places";
}

class RoundHalfAway : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalfAway, RoundsAsTyped) {
    const RoundCase c = GetParam();
    // EXPECT_DOUBLE_EQ allows a few ULPs, so 2.35 can be compared with a computed result.
    EXPECT_DOUBLE_EQ(vd::roundHalfAway(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
}

// 1.005 is stored just below 1.005 in binary, yet it must round to 1.01, rounding as typed; the
// case name becomes 1_point_005_to_2.
INSTANTIATE_TEST_SUITE_P(Amounts, RoundHalfAway,
                         ::testing::Values(RoundCase{2.5, 0, 3}, RoundCase{-2.5, 0, -3}, RoundCase{3.5, 0, 4},
                                           RoundCase{2.345, 2, 2.35}, RoundCase{1.005, 2, 1.01},
                                           RoundCase{0.05, 1, 0.1}, RoundCase{12.449, 1, 12.4},
                                           RoundCase{-1.005, 2, -1.01}, RoundCase{7, 2, 7}),
                         [](const auto& info) {
                             return vd::test::textCaseName(QString::number(info.param.value)) + "_to_" +
                                    std::to_string(info.param.decimals);
                         });

TEST(PlainNumber, ShortestTextWithoutExponentOrSeparators) {
    EXPECT_EQ(vd::plainNumber(12), "12");
    EXPECT_EQ(vd::plainNumber(12.5), "12.5");
    EXPECT_EQ(vd::plainNumber(0), "0");
    // Negative zero prints without a sign, 0.1 + 0.2 keeps all its round-trip digits, and 1e20 is
    // written out in full.
    EXPECT_EQ(vd::plainNumber(-0.0), "0");
    EXPECT_EQ(vd::plainNumber(0.1), "0.1");
    EXPECT_EQ(vd::plainNumber(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(vd::plainNumber(1234567.89), "1234567.89");
    EXPECT_EQ(vd::plainNumber(1e20), "100000000000000000000");
    EXPECT_EQ(vd::plainNumber(-3.25), "-3.25");
    EXPECT_EQ(vd::plainNumber(0.00001), "0.00001");
}

TEST(Parsing, FallsBackToTheCallersDefault) {
    // toNumber trims first; trailing junk, empty text and "nan" give the default, toInt refuses
    // decimals and defaults to 0, and toDate takes single-digit fields, ignores a time and falls
    // back on dates like February 30.
    EXPECT_DOUBLE_EQ(vd::toNumber(" 12.5 "), 12.5);
    EXPECT_DOUBLE_EQ(vd::toNumber("12a", -1), -1);
    EXPECT_DOUBLE_EQ(vd::toNumber("", 7), 7);
    EXPECT_DOUBLE_EQ(vd::toNumber("nan", 3), 3);
    EXPECT_EQ(vd::toInt("42"), 42);
    EXPECT_EQ(vd::toInt("4.2", 9), 9);
    EXPECT_EQ(vd::toInt("yes"), 0);
    EXPECT_EQ(vd::toDate("2024-03-05"), QDate(2024, 3, 5));
    EXPECT_EQ(vd::toDate("2024-3-5"), QDate(2024, 3, 5));
    EXPECT_EQ(vd::toDate("2024-02-30", QDate(2000, 1, 1)), QDate(2000, 1, 1));
    EXPECT_EQ(vd::toDate("2024-03-05 10:11:12"), QDate(2024, 3, 5));
}

// Times show their hour without a leading zero ("H:mm:ss"); the database keeps
// the fixed-width form, which compares as text.
TEST(Formatting, ProgramDateAndTimeFormat) {
    EXPECT_EQ(vd::formatDate(QDate(2024, 1, 9)), "2024-01-09");
    const struct {
        QTime time;
        const char* shown;
        const char* stored;
    } cases[] = {
        {QTime(9, 5, 3), "2016-07-20 9:05:03", "2016-07-20 09:05:03"},
        {QTime(0, 0, 7), "2016-07-20 0:00:07", "2016-07-20 00:00:07"},
        {QTime(23, 59, 59), "2016-07-20 23:59:59", "2016-07-20 23:59:59"},
    };
    for (const auto& c : cases) {
        const QDateTime time(QDate(2016, 7, 20), c.time);
        EXPECT_EQ(vd::formatDateTime(time), c.shown);
        EXPECT_EQ(vd::storedDateTime(time), c.stored);
        EXPECT_EQ(vd::storedToShown(QString::fromLatin1(c.stored)), c.shown);
    }
    // Only text in the exact stored form is rewritten; a date alone, a time alone, other
    // separators and text already in shown form pass through unchanged.
    for (const char* other : {"2016-07-20", "", "09:05:03", "2016-07-20 09-05-03", "2016-07-20 9:05:03"})
        EXPECT_EQ(vd::storedToShown(QString::fromLatin1(other)), other);
}

TEST(Trimmed, RemovesControlCharactersButNotIdeographicSpace) {
    // Ends lose ASCII whitespace and control characters such as \x01, but U+3000 and inner spaces
    // stay, and all-space text gives an empty QString.
    EXPECT_EQ(vd::trimmed(QStringLiteral(" \t\r\n王小明\x01 ")), QStringLiteral("王小明"));
    EXPECT_EQ(vd::trimmed(QStringLiteral("\u3000王\u3000")), QStringLiteral("\u3000王\u3000"));
    EXPECT_EQ(vd::trimmed(QStringLiteral("   ")), QString());
    EXPECT_EQ(vd::trimmed(QStringLiteral("a b")), QStringLiteral("a b"));
}

} // namespace
