/*
 * Runs table-driven cases over the marker functions, each taking a text, an opening marker and a
 * closing marker and returning a new text. One parameterized test covers both the copying and the
 * deleting forms. Each case picks its function through a plain function pointer and gives UTF-8
 * inputs with the expected result. collectPairsAsLines is tested on its own because it also
 * appends to a list, and a long text checks positions above 65,535.
 */
#include "util/markers.h"

#include "support/case_names.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using MarkerOp = QString (*)(const QString&, const QString&, const QString&);

// what serves as both the printed case name and the failure message, and every text field is
// UTF-8.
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

// Pairs forms keep the markers, while Insides forms keep only the trimmed text between them.
// Paragraphs join with CR LF twice, Lines with one CR LF, and an empty marker yields nothing. The
// closing marker is searched for only after the end of the opening one, so in "aba ab-ba" the "ba"
// at position 1 is passed over and the pair spans the whole text.
INSTANTIATE_TEST_SUITE_P(
    Copy, Markers,
    ::testing::Values(
        MarkerCase{"copyPairsAsParagraphs joins pairs with a blank line", vd::copyPairsAsParagraphs,
                   "x <b> one </b> y <b>two</b> z", "<b>", "</b>", "<b> one </b>\r\n\r\n<b>two</b>"},
        MarkerCase{"copyPairsAsParagraphs skips an unpaired opening marker at the end",
                   vd::copyPairsAsParagraphs, "<b>1</b> <b>2", "<b>", "</b>", "<b>1</b>"},
        MarkerCase{"copyPairsAsParagraphs ignores a closing marker in front", vd::copyPairsAsParagraphs,
                   "</b> a <b>1</b> </b>", "<b>", "</b>", "<b>1</b>"},
        MarkerCase{"copyPairsAsParagraphs pairs equal markers in turn", vd::copyPairsAsParagraphs,
                   "say \"hi\" and \"yo\" \"", "\"", "\"", "\"hi\"\r\n\r\n\"yo\""},
        MarkerCase{"copyPairsAsParagraphs does not let markers overlap", vd::copyPairsAsParagraphs,
                   "aba ab-ba", "ab", "ba", "aba ab-ba"},
        MarkerCase{"copyPairsAsParagraphs without markers", vd::copyPairsAsParagraphs, "plain text", "<b>",
                   "</b>", ""},
        MarkerCase{"copyPairsAsParagraphs with an empty marker", vd::copyPairsAsParagraphs, "abc", "", "c",
                   ""},
        MarkerCase{"copyInsidesAsParagraphs", vd::copyInsidesAsParagraphs, "<b> one </b> <b>two</b> <b>",
                   "<b>", "</b>", "one\r\n\r\ntwo"},
        MarkerCase{"copyFirstInside takes the first", vd::copyFirstInside, "<b> one </b><b>two</b>", "<b>",
                   "</b>", "one"},
        MarkerCase{"copyFirstInside without closing", vd::copyFirstInside, "<b>one", "<b>", "</b>", ""},
        MarkerCase{"copyFirstInside without opening", vd::copyFirstInside, "one</b>", "<b>", "</b>", ""},
        MarkerCase{"copyPairsAsLines stops at an unpaired opening", vd::copyPairsAsLines, "[a] [ b ] [c", "[",
                   "]", "[a]\r\n[ b ]"},
        MarkerCase{"copyPairsAsLines without a complete pair", vd::copyPairsAsLines, "[a", "[", "]", ""},
        MarkerCase{"copyInsidesAsLines resumes behind each closing marker", vd::copyInsidesAsLines,
                   "[ a ]]x[b] [", "[", "]", "a\r\nb"},
        MarkerCase{"copyInsidesAsLines without a complete pair", vd::copyInsidesAsLines, "a] [b", "[", "]",
                   ""},
        MarkerCase{"copyFirstInside of brackets", vd::copyFirstInside, "x[ 会员 ]y[b]", "[", "]", "会员"},
        MarkerCase{"copyFirstInside of brackets without opening", vd::copyFirstInside, "a]", "[", "]", ""},
        MarkerCase{"copyFirstInside of brackets without closing", vd::copyFirstInside, "[a", "[", "]", ""},
        MarkerCase{"markers are case-sensitive", vd::copyInsidesAsLines, "<B>x</B><b>y</b>", "<b>", "</b>",
                   "y"}),
    vd::test::PrintedName());

// removeStretches puts one space in place of each marked stretch and always trims the result, so
// "[all]" becomes nothing. blankPairs leaves one space between the markers, and blankPairsToEnd
// also puts one after an unpaired opening marker. clearPairs empties each pair but trims only when
// an opening marker is found, so "  text  " comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Delete, Markers,
    ::testing::Values(
        MarkerCase{"removeStretches joins with one space", vd::removeStretches,
                   " keep<!--x-->this <!--y-->too ", "<!--", "-->", "keep this  too"},
        MarkerCase{"removeStretches keeps a last opening marker without closing", vd::removeStretches,
                   "a<x>b</x>c<x>d", "<x>", "</x>", "a c<x>d"},
        MarkerCase{"removeStretches without opening marker", vd::removeStretches, "  plain  ", "<x>", "</x>",
                   "plain"},
        MarkerCase{"removeStretches with a closing marker in front", vd::removeStretches, "x] a [y] b", "[",
                   "]", "x] a   b"},
        MarkerCase{"removeStretches of the whole text", vd::removeStretches, "[all]", "[", "]", ""},
        MarkerCase{"removeStretches", vd::removeStretches, "a<x>b</x>c<x>d", "<x>", "</x>", "a c<x>d"},
        MarkerCase{"blankPairs empties each pair", vd::blankPairs, "  a<p>hello</p> and <p>x</p>  ", "<p>",
                   "</p>", "a<p> </p> and <p> </p>"},
        MarkerCase{"blankPairs keeps the rest after an unpaired opening", vd::blankPairs, "<p>x</p> <p>rest ",
                   "<p>", "</p>", "<p> </p> <p>rest"},
        MarkerCase{"blankPairs without opening marker", vd::blankPairs, "  text</p>  ", "<p>", "</p>",
                   "text</p>"},
        MarkerCase{"blankPairsToEnd puts a space after an unpaired opening", vd::blankPairsToEnd,
                   "<p>x</p> <p>rest", "<p>", "</p>", "<p> </p> <p> rest"},
        MarkerCase{"clearPairs", vd::clearPairs, " <p>x</p>y<p>z</p> ", "<p>", "</p>", "<p></p>y<p></p>"},
        MarkerCase{"clearPairs without opening marker", vd::clearPairs, "  text  ", "<p>", "</p>",
                   "  text  "},
        MarkerCase{"clearPairs with an unpaired opening", vd::clearPairs, "<p>x</p><p>rest ", "<p>", "</p>",
                   "<p></p><p>rest"},
        MarkerCase{"blankPairs with an empty closing marker", vd::blankPairs, "<p>x", "<p>", "", "<p>x"}),
    vd::test::PrintedName());

// "< i>" is no marker and the unpaired "<i>c" is dropped; the two pairs are appended after "kept"
// and also returned joined by CR LF.
TEST(CopyAllToList, AppendsEachStretchAndReturnsTheJoinedText) {
    QStringList td{QStringLiteral("kept")};
    EXPECT_EQ(vd::collectPairsAsLines(td, QStringLiteral("<i>a</i> x < i> <i> b </i> <i>c"),
                                      QStringLiteral("<i>"), QStringLiteral("</i>")),
              QStringLiteral("<i>a</i>\r\n<i> b </i>"));
    EXPECT_EQ(
        td, (QStringList{QStringLiteral("kept"), QStringLiteral("<i>a</i>"), QStringLiteral("<i> b </i>")}));
}

TEST(CopyAllToList, LeavesTheListAloneForEqualMarkersOrBlankText) {
    QStringList td{QStringLiteral("kept")};
    // These markers differ only by surrounding white space; trimmed, both are a double quote,
    // which counts as equal, so nothing is collected.
    EXPECT_EQ(vd::collectPairsAsLines(td, QStringLiteral("\"a\" \"b\""), QStringLiteral(" \""),
                                      QStringLiteral("\"\t")),
              QString());
    // Text that is only white space also gives an empty result and leaves the list as it was.
    EXPECT_EQ(
        vd::collectPairsAsLines(td, QStringLiteral(" \r\n "), QStringLiteral("<i>"), QStringLiteral("</i>")),
        QString());
    EXPECT_EQ(td, QStringList{QStringLiteral("kept")});
}

// Positions past 65,535 are no different.
TEST(MarkersOnLongText, FindsMarkersBeyondSixteenBitPositions) {
    // 70000 x's push both pairs past position 65,535.
    const QString text = QString(70000, u'x') + QStringLiteral("[k] [v]") + QString(10, u'y');
    EXPECT_EQ(vd::copyInsidesAsLines(text, QStringLiteral("["), QStringLiteral("]")),
              QStringLiteral("k\r\nv"));
    // Each of [k] and [v] becomes one space, and the space between them stays: 70000 + 1 + 1 + 1 +
    // 10.
    EXPECT_EQ(vd::removeStretches(text, QStringLiteral("["), QStringLiteral("]")).size(),
              70000 + 1 + 1 + 1 + 10);
}

} // namespace
