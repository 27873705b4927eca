#include "util/markers.h"

#include "support/case_names.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using MarkerOp = QString (*)(const QString&, const QString&, const QString&);

struct MarkerCase {
    const char* what;
    MarkerOp op;
    const char* src;
    const char* before;
    const char* after;
    const char* expected;
};

void PrintTo(const MarkerCase& c, std::ostream* os) {
    *os << c.what;
}

class Markers : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(Markers, GivesTheExpectedText) {
    const MarkerCase& c = GetParam();
    EXPECT_EQ(c.op(QString::fromUtf8(c.src), QString::fromUtf8(c.before), QString::fromUtf8(c.after)),
              QString::fromUtf8(c.expected))
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Copy, Markers,
    ::testing::Values(
        MarkerCase{"copyab joins pairs with a blank line", vd::copyab, "x <b> one </b> y <b>two</b> z", "<b>",
                   "</b>", "<b> one </b>\r\n\r\n<b>two</b>"},
        MarkerCase{"copyab skips an unpaired opening marker at the end", vd::copyab, "<b>1</b> <b>2", "<b>",
                   "</b>", "<b>1</b>"},
        MarkerCase{"copyab ignores a closing marker in front", vd::copyab, "</b> a <b>1</b> </b>", "<b>",
                   "</b>", "<b>1</b>"},
        MarkerCase{"copyab pairs equal markers in turn", vd::copyab, "say \"hi\" and \"yo\" \"", "\"", "\"",
                   "\"hi\"\r\n\r\n\"yo\""},
        MarkerCase{"copyab does not let markers overlap", vd::copyab, "aba ab-ba", "ab", "ba", "aba ab-ba"},
        MarkerCase{"copyab without markers", vd::copyab, "plain text", "<b>", "</b>", ""},
        MarkerCase{"copyab with an empty marker", vd::copyab, "abc", "", "c", ""},
        MarkerCase{"copyabnoab", vd::copyabnoab, "<b> one </b> <b>two</b> <b>", "<b>", "</b>",
                   "one\r\n\r\ntwo"},
        MarkerCase{"copyabnoab2 takes the first", vd::copyabnoab2, "<b> one </b><b>two</b>", "<b>", "</b>",
                   "one"},
        MarkerCase{"copyabnoab2 without closing", vd::copyabnoab2, "<b>one", "<b>", "</b>", ""},
        MarkerCase{"copyabnoab2 without opening", vd::copyabnoab2, "one</b>", "<b>", "</b>", ""},
        MarkerCase{"copyalls1tos2 stops at an unpaired opening", vd::copyalls1tos2, "[a] [ b ] [c", "[", "]",
                   "[a]\r\n[ b ]"},
        MarkerCase{"copyalls1tos2 without a complete pair", vd::copyalls1tos2, "[a", "[", "]", ""},
        MarkerCase{"copyallnos1s2 resumes behind each closing marker", vd::copyallnos1s2, "[ a ]]x[b] [", "[",
                   "]", "a\r\nb"},
        MarkerCase{"copyallnos1s2 without a complete pair", vd::copyallnos1s2, "a] [b", "[", "]", ""},
        MarkerCase{"copyonenos1s2", vd::copyonenos1s2, "x[ 会员 ]y[b]", "[", "]", "会员"},
        MarkerCase{"copyonenos1s2 without opening", vd::copyonenos1s2, "a]", "[", "]", ""},
        MarkerCase{"copyonenos1s2 without closing", vd::copyonenos1s2, "[a", "[", "]", ""},
        MarkerCase{"markers are case-sensitive", vd::copyallnos1s2, "<B>x</B><b>y</b>", "<b>", "</b>", "y"}),
    vd::test::PrintedName());

INSTANTIATE_TEST_SUITE_P(
    Delete, Markers,
    ::testing::Values(
        MarkerCase{"dels1tos2 joins with one space", vd::dels1tos2, " keep<!--x-->this <!--y-->too ", "<!--",
                   "-->", "keep this  too"},
        MarkerCase{"dels1tos2 keeps a last opening marker without closing", vd::dels1tos2, "a<x>b</x>c<x>d",
                   "<x>", "</x>", "a c<x>d"},
        MarkerCase{"dels1tos2 without opening marker", vd::dels1tos2, "  plain  ", "<x>", "</x>", "plain"},
        MarkerCase{"dels1tos2 with a closing marker in front", vd::dels1tos2, "x] a [y] b", "[", "]",
                   "x] a   b"},
        MarkerCase{"dels1tos2 of the whole text", vd::dels1tos2, "[all]", "[", "]", ""},
        MarkerCase{"mydels1tos2", vd::mydels1tos2, "a<x>b</x>c<x>d", "<x>", "</x>", "a c<x>d"},
        MarkerCase{"delab empties each pair", vd::delab, "  a<p>hello</p> and <p>x</p>  ", "<p>", "</p>",
                   "a<p> </p> and <p> </p>"},
        MarkerCase{"delab keeps the rest after an unpaired opening", vd::delab, "<p>x</p> <p>rest ", "<p>",
                   "</p>", "<p> </p> <p>rest"},
        MarkerCase{"delab without opening marker", vd::delab, "  text</p>  ", "<p>", "</p>", "text</p>"},
        MarkerCase{"mydelab puts a space after an unpaired opening", vd::mydelab, "<p>x</p> <p>rest", "<p>",
                   "</p>", "<p> </p> <p> rest"},
        MarkerCase{"delabnospace", vd::delabnospace, " <p>x</p>y<p>z</p> ", "<p>", "</p>", "<p></p>y<p></p>"},
        MarkerCase{"delabnospace without opening marker", vd::delabnospace, "  text  ", "<p>", "</p>",
                   "  text  "},
        MarkerCase{"delabnospace with an unpaired opening", vd::delabnospace, "<p>x</p><p>rest ", "<p>",
                   "</p>", "<p></p><p>rest"},
        MarkerCase{"delab with an empty closing marker", vd::delab, "<p>x", "<p>", "", "<p>x"}),
    vd::test::PrintedName());

TEST(CopyAllToList, AppendsEachStretchAndReturnsTheJoinedText) {
    QStringList td{QStringLiteral("kept")};
    EXPECT_EQ(vd::copyalltotd(td, QStringLiteral("<i>a</i> x < i> <i> b </i> <i>c"), QStringLiteral("<i>"),
                              QStringLiteral("</i>")),
              QStringLiteral("<i>a</i>\r\n<i> b </i>"));
    EXPECT_EQ(
        td, (QStringList{QStringLiteral("kept"), QStringLiteral("<i>a</i>"), QStringLiteral("<i> b </i>")}));
}

TEST(CopyAllToList, LeavesTheListAloneForEqualMarkersOrBlankText) {
    QStringList td{QStringLiteral("kept")};
    EXPECT_EQ(
        vd::copyalltotd(td, QStringLiteral("\"a\" \"b\""), QStringLiteral(" \""), QStringLiteral("\"\t")),
        QString());
    EXPECT_EQ(vd::copyalltotd(td, QStringLiteral(" \r\n "), QStringLiteral("<i>"), QStringLiteral("</i>")),
              QString());
    EXPECT_EQ(td, QStringList{QStringLiteral("kept")});
}

// Positions past 65,535 are no different.
TEST(MarkersOnLongText, FindsMarkersBeyondSixteenBitPositions) {
    const QString text = QString(70000, u'x') + QStringLiteral("[k] [v]") + QString(10, u'y');
    EXPECT_EQ(vd::copyallnos1s2(text, QStringLiteral("["), QStringLiteral("]")), QStringLiteral("k\r\nv"));
    EXPECT_EQ(vd::dels1tos2(text, QStringLiteral("["), QStringLiteral("]")).size(), 70000 + 1 + 1 + 1 + 10);
}

} // namespace
