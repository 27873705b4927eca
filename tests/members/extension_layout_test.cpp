/*
 * Exercises layoutFields, which takes each field's label and control size plus a dialog width and
 * returns rectangles for every label and control and the size of the whole content. Short fields
 * sit up to three to a row. A wide field stretches to the right margin, and memos get rows of
 * their own. The parameterised test recovers each field's row from the distinct control tops, then
 * checks spacing, minimum widths, bounds and that no two rectangles meet. Two plain tests cover
 * row height and empty input.
 */
#include "members/extension_layout.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace vd::layout {
namespace {

// Fields written as letters: s short text, w long text (more than 70
// characters), d date, m memo, L short text with a very long caption.
std::vector<FieldMeasure> fieldsOf(const std::string& kinds) {
    // Labels are 60×15 (330 wide for L), controls are 120×21 (100 wide for a date), and memos get
    // a 100 by kMemoHeight control.
    std::vector<FieldMeasure> fields;
    for (const char kind : kinds) {
        FieldMeasure f;
        f.label = QSize(kind == 'L' ? 330 : 60, 15);
        f.control = QSize(kind == 'd' ? 100 : 120, 21);
        f.minControlWidth = kind == 'd' ? 100 : 60;
        f.memo = kind == 'm';
        f.wide = kind == 'w';
        if (f.memo)
            f.control = QSize(100, kMemoHeight);
        fields.push_back(f);
    }
    return fields;
}

struct LayoutCase {
    const char* name;
    std::string kinds;
    int width;
    std::vector<int> rows;        // row of each field, counted by distinct tops
    std::vector<int> toRightEdge; // fields whose control ends 10 pixels before the right edge
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class ExtensionLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ExtensionLayoutTest, PlacesFieldsInRowsOfThreeWithoutOverlap) {
    const LayoutCase& c = GetParam();
    const std::vector<FieldMeasure> fields = fieldsOf(c.kinds);
    const ExtensionLayout placed = layoutFields(fields, c.width);
    ASSERT_EQ(placed.places.size(), fields.size());

    // std::map keeps tops sorted and emplace ignores repeats, so rows are numbered from top to
    // bottom. For "mssd" the memo lands below the other three fields and so gets row 1.
    std::map<int, int> rowOfTop;
    for (const FieldPlace& p : placed.places)
        rowOfTop.emplace(p.control.top(), 0);
    int row = 0;
    for (auto& [top, index] : rowOfTop)
        index = row++;
    std::vector<int> rows;
    for (const FieldPlace& p : placed.places)
        rows.push_back(rowOfTop[p.control.top()]);
    EXPECT_EQ(rows, c.rows);

    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldPlace& p = placed.places[i];
        // A field starts at kLeft when it is first, opens a new row, or sits next to a memo.
        // Otherwise its label starts kGap after the previous control; the +1 is there because
        // QRect::right() is inclusive.
        const bool rowStart = i == 0 || rows[i] != rows[i - 1] || fields[i - 1].memo || fields[i].memo;
        const int expectedLeft = rowStart ? kLeft : placed.places[i - 1].control.right() + 1 + kGap;
        EXPECT_EQ(p.label.left(), expectedLeft) << i;
        EXPECT_EQ(p.control.left(), p.label.right() + 1 + kGap) << i;
        EXPECT_GE(p.control.width(), fields[i].minControlWidth) << i;
        EXPECT_GE(p.label.top(), 0) << i;
        EXPECT_LE(p.control.bottom(), placed.content.height()) << i;
        EXPECT_LE(p.control.right(), placed.content.width()) << i;
        // A memo's control always ends kMemoRightMargin before the full width.
        if (fields[i].memo) {
            EXPECT_EQ(p.control.right() + 1, c.width - kMemoRightMargin) << i;
        }
    }
    for (const int i : c.toRightEdge)
        EXPECT_EQ(placed.places[i].control.right() + 1, c.width - kRightMargin) << i;

    // Every label and control is compared pairwise, so any overlap across rows is caught too.
    std::vector<QRect> rects;
    for (const FieldPlace& p : placed.places) {
        rects.push_back(p.label);
        rects.push_back(p.control);
    }
    for (std::size_t a = 0; a < rects.size(); ++a)
        for (std::size_t b = a + 1; b < rects.size(); ++b)
            EXPECT_FALSE(rects[a].intersects(rects[b])) << a << " and " << b;
}

// In "smsd" the rows are {0,2,1,1}: the fields after the memo start a row of their own, and the
// memo is placed below them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtensionLayoutTest,
    ::testing::Values(LayoutCase{"FourShortFieldsThreeAndOne", "ssss", 700, {0, 0, 0, 1}, {}},
                      LayoutCase{"SevenShortFieldsThreeThreeOne", "sssssss", 700, {0, 0, 0, 1, 1, 1, 2}, {}},
                      LayoutCase{"LongTextTakesTheRestOfItsRow", "swss", 700, {0, 0, 1, 1}, {1}},
                      LayoutCase{"MemoFirstGoesBelowEverything", "mssd", 700, {1, 0, 0, 0}, {}},
                      LayoutCase{"FieldAfterMemoStartsARow", "smsd", 700, {0, 2, 1, 1}, {}},
                      LayoutCase{"FieldReachingFourFifthsClosesItsRow", "sss", 450, {0, 0, 1}, {1}},
                      LayoutCase{"FieldThatDoesNotFitStartsTheNextRow", "sLs", 560, {0, 1, 2}, {1}},
                      LayoutCase{"MemosOneToARow", "smm", 700, {0, 1, 2}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// With 34-pixel controls the second row starts at least 2 pixels below the first row's bottom.
// With the default 21-pixel controls the rows are exactly kRowStep apart.
TEST(ExtensionLayout, RowsGrowWithTallControls) {
    std::vector<FieldMeasure> fields = fieldsOf("ssss");
    for (FieldMeasure& f : fields)
        f.control.setHeight(34);
    const ExtensionLayout placed = layoutFields(fields, 700);
    EXPECT_GE(placed.places[3].control.top() - placed.places[0].control.bottom(), 2);
    EXPECT_EQ(layoutFields(fieldsOf("ssss"), 700).places[3].control.top() -
                  layoutFields(fieldsOf("ssss"), 700).places[0].control.top(),
              kRowStep);
}

// An empty field list gives a content height of 0.
TEST(ExtensionLayout, NoFieldsNeedNoRoom) {
    EXPECT_EQ(layoutFields({}, 700).content.height(), 0);
}

} // namespace
} // namespace vd::layout
