/*
 * Checks amountInCapitals, which writes a non-negative amount in Chinese capital numerals with
 * yuan, jiao and fen units. It returns no value for negative or non-finite input. The table covers
 * zero fills between units, the wan and yi groups, and amounts that round to zero fen, which give
 * an empty string rather than no value.
 */
#include "util/money_words.h"

#include "support/case_names.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

// An amount and the words expected for it, in UTF-8.
struct MoneyCase {
    double money;
    const char* words; // UTF-8
};

void PrintTo(const MoneyCase& c, std::ostream* os) {
    *os << c.money;
}

class AmountInCapitals : public ::testing::TestWithParam<MoneyCase> {};

TEST_P(AmountInCapitals, WritesCapitalNumerals) {
    const std::optional<QString> words = vd::amountInCapitals(GetParam().money);
    ASSERT_TRUE(words.has_value());
    EXPECT_EQ(*words, QString::fromUtf8(GetParam().words));
}

// -0.001 rounds to zero fen, so it is written as "" and not refused; 9.999 rounds up to 10.00 and
// becomes "壹拾元".
INSTANTIATE_TEST_SUITE_P(
    Amounts, AmountInCapitals,
    ::testing::Values(MoneyCase{0, ""}, MoneyCase{0.05, "伍分"}, MoneyCase{10, "壹拾元"},
                      MoneyCase{10.5, "壹拾元零伍角"}, MoneyCase{100.07, "壹佰元零柒分"},
                      MoneyCase{105, "壹佰零伍元"}, MoneyCase{1010, "壹仟零壹拾元"},
                      MoneyCase{1234.56, "壹仟贰佰叁拾肆元伍角陆分"}, MoneyCase{100000, "壹拾万元"},
                      MoneyCase{100010000, "壹亿零壹万元"}, MoneyCase{1000000000000, "壹万亿元"},
                      MoneyCase{100000000, "壹亿元"}, MoneyCase{0.5, "伍角"}, MoneyCase{0.004, ""},
                      MoneyCase{-0.001, ""},
                      // Rounded to fen half away from zero first.
                      MoneyCase{2.345, "贰元叁角伍分"}, MoneyCase{9.999, "壹拾元"}),
    [](const auto& info) {
        // The shortest text keeps names exact: 0.05 is listed as Amount_0_point_05.
        return "Amount_" +
               vd::test::textCaseName(QString::number(info.param.money, 'f', QLocale::FloatingPointShortest));
    });

// These stay at least one fen below zero after rounding, unlike -0.001 above, so they are refused.
TEST(AmountInCapitalsFailure, NegativeOrNotFiniteAmountsCannotBeWritten) {
    EXPECT_FALSE(vd::amountInCapitals(-1).has_value());
    EXPECT_FALSE(vd::amountInCapitals(-0.01).has_value());
    EXPECT_FALSE(vd::amountInCapitals(-1234.56).has_value());
    EXPECT_FALSE(vd::amountInCapitals(std::numeric_limits<double>::quiet_NaN()).has_value());
    EXPECT_FALSE(vd::amountInCapitals(std::numeric_limits<double>::infinity()).has_value());
}

} // namespace
