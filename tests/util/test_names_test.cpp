/*
 * Checks the test-listing support. listingProblems reads the text gtest prints when listing tests
 * and reports cases named by position, parameters shown as raw bytes, and printed parameters that
 * are not printable UTF-8. caseName and textCaseName turn any text into ASCII case names.
 */
#include "support/case_names.h"
#include "support/test_listing.h"

#include <gtest/gtest.h>

namespace {

using vd::test::listingProblems;

TEST(TestListing, ReadableListingHasNoProblems) {
    // Named cases whose parameters print as text, including UTF-8 Chinese and emoji, give no
    // problem.
    const QByteArray listing = "Plain.\n"
                               "  Works\n"
                               "Backends/Named.\n"
                               "  Reads/Sqlite  # GetParam() = Sqlite\n"
                               "  Reads/Postgres_TenPoints  # GetParam() = (Postgres, TenPoints)\n"
                               "Cases/PrintedText.\n"
                               "  Reads/wxm  # GetParam() = \"\xE7\x8E\x8B\" \xF0\x9F\x98\x80\n";
    EXPECT_EQ(listingProblems(listing), QStringList());
}

TEST(TestListing, NamesThatChangeOrCannotBeTypedAreReported) {
    // Each case lists the expected problems by their start, in order, since the messages go on
    // after it.
    const struct {
        const char* what;
        QByteArray listing;
        QStringList expected; // the start of each problem, in order
    } cases[] = {
        {"a parameter without PrintTo, named by position",
         "Cases/Dumped.\n  Reads/0  # GetParam() = 8-byte object <01-00 00-00 2A-7F 00-00>\n",
         {"Cases/Dumped.Reads/0: the parameter shows as raw bytes",
          "Cases/Dumped.Reads/0: named by its position"}},
        {"a printed parameter, named by position",
         "Cases/Printed.\n  Reads/12  # GetParam() = \"abc\"\n",
         {"Cases/Printed.Reads/12: named by its position"}},
        {"a control character", "Cases/Bytes.\n  Reads/x  # GetParam() = \"\x01\"\n", {"not printable text"}},
        {"bytes that are not UTF-8",
         "Cases/Bytes.\n  Reads/x  # GetParam() = \"\xFF\xFE\"\n",
         {"not printable text"}},
    };
    // SCOPED_TRACE tags failures with the case, and ASSERT_EQ on the count runs before
    // expected.at(i) is indexed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList problems = listingProblems(c.listing);
        ASSERT_EQ(problems.size(), c.expected.size()) << problems.join('\n').toStdString();
        for (qsizetype i = 0; i < problems.size(); ++i)
            EXPECT_TRUE(problems.at(i).startsWith(c.expected.at(i))) << problems.at(i).toStdString();
    }
}

TEST(TestListing, CaseNamesAreAsciiWordsJoinedByUnderscores) {
    // caseName drops punctuation and joins the words with underscores; textCaseName spells
    // punctuation and spaces out, so "-1" and "1" stay distinct. Non-ASCII characters become u
    // plus the hex code point, and text with nothing left gives "Empty".
    const struct {
        QString text;
        std::string name;
        std::string spelt; // textCaseName
    } cases[] = {
        {"sales.xls", "sales_xls", "sales_point_xls"},
        {"a -> b", "a_b", "a_space_minus_space_b"},
        {" 1,000 ", "1_000", "space_1_comma_000_space"},
        {"-1", "1", "minus_1"},
        {"会员.xls", "u4F1A_u5458_xls", "u4F1A_u5458_point_xls"},
        {"x😀?", "x_u1F600", "x_u1F600_question"},
        {"", "Empty", "Empty"},
        {"<>", "Empty", "Empty"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vd::test::caseName(c.text), c.name) << c.text.toStdString();
        EXPECT_EQ(vd::test::textCaseName(c.text), c.spelt) << c.text.toStdString();
    }
}

} // namespace
