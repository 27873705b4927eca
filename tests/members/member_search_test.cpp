/*
 * Tests member search: the rule that refuses a search text before any query, and, on a seeded
 * database, which members a text, a level or a status selects. It also covers how the level and
 * status tree counts members and how a level list pages. ms::refusal and unsearchableText are
 * checked on the same texts and must agree. MemberSearchTest seeds seven members with near misses:
 * "139" sits in two telephones and one card, and "a_c"/"abc" and "满50%送"/"满500送" tell pattern
 * characters from literal ones.
 */
#include "members/member_search.h"
#include "members/search_text.h"

#include "member_fixture.h"

#include <gtest/gtest.h>

namespace vd::test {
namespace {

namespace ms = member_search;

struct RefusalCase {
    const char* text;
    const char* refusal; // empty: the text may be searched for
};

class SearchTextRule : public ::testing::TestWithParam<RefusalCase> {};

// The minimum is counted in bytes of code page 936: a Chinese character is two.
TEST_P(SearchTextRule, RefusesEmptyAndShortTexts) {
    // value_or(QString()) turns no refusal into the empty text the accepted cases list.
    const RefusalCase c = GetParam();
    EXPECT_EQ(ms::refusal(QString::fromUtf8(c.text)).value_or(QString()), QString::fromUtf8(c.refusal));
}

// Texts are trimmed before counting: " 王 " and "ab " fall short, while "王a" is three bytes and
// passes.
INSTANTIATE_TEST_SUITE_P(Cases, SearchTextRule,
                         ::testing::Values(RefusalCase{"", "请输入要搜索的内容"},
                                           RefusalCase{" \t ", "请输入要搜索的内容"},
                                           RefusalCase{"王", "最少要输入3个字符或2个汉字才能搜索的哦"},
                                           RefusalCase{" 王 ", "最少要输入3个字符或2个汉字才能搜索的哦"},
                                           RefusalCase{"ab", "最少要输入3个字符或2个汉字才能搜索的哦"},
                                           RefusalCase{"ab ", "最少要输入3个字符或2个汉字才能搜索的哦"},
                                           RefusalCase{"王小", ""}, RefusalCase{"王a", ""},
                                           RefusalCase{"ab1", ""}));

// Texts the database cannot take (a NUL) or that no member field is as long as
// are refused before any query; a NUL at either end is trimmed away like a blank.
TEST(SearchTextRule, RefusesNulAndOverLongTexts) {
    const QString nul = QStringLiteral("搜索内容中含有无效字符，请重新输入");
    const QString tooLong = QStringLiteral("搜索内容太长，最多只能输入100个字符");
    // The longest accepted text; the cases show blanks around it are trimmed before the length
    // check, and one more character is refused.
    const QString longest(kLongestSearchText, u'1');
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("王小") + QChar(u'\0') + QStringLiteral("明"), nul},
        {QChar(u'\0') + QStringLiteral("王小明") + QChar(u'\0'), {}},
        {longest, {}},
        {QStringLiteral("  ") + longest + QStringLiteral("  "), {}},
        {longest + u'1', tooLong},
        {QString(100'000, u'王'), tooLong},
    };
    for (const auto& [text, refusal] : cases) {
        // The size, not the text, labels a failure, since one case runs to 100000 characters.
        EXPECT_EQ(unsearchableText(text).value_or(QString()), refusal) << text.size();
        EXPECT_EQ(ms::refusal(text).value_or(QString()), refusal) << text.size();
    }
}

class MemberSearchTest : public MemberDbTest {
protected:
    // Seeded rows are not added when the base SetUp skipped the test.
    void SetUp() override {
        MemberDbTest::SetUp();
        if (IsSkipped())
            return;
        addMember(QStringLiteral("A001"), QStringLiteral("王小明"), QStringLiteral("13912345678"));
        addMember(QStringLiteral("A002"), QStringLiteral("王小红"), QStringLiteral("0211390000"));
        addMember(QStringLiteral("B139"), QStringLiteral("李四"), QStringLiteral("13800001111"));
        addMember(QStringLiteral("abc123"), QStringLiteral("a_c"), QStringLiteral("1"));
        addMember(QStringLiteral("C004"), QStringLiteral("abc"), QStringLiteral("2"));
        addMember(QStringLiteral("C005"), QStringLiteral("满50%送"), QStringLiteral("3"));
        addMember(QStringLiteral("C006"), QStringLiteral("满500送"), QStringLiteral("4"));
    }

    // Runs the search unpaged over cardnum and name and returns the card numbers in the order the
    // query gives them.
    QStringList cards(ms::Field field, const QString& text) {
        PagedList list(*dm);
        list.listUnpaged(ms::search(field, text, {QStringLiteral("cardnum"), QStringLiteral("name")}));
        QStringList found;
        for (const Row& row : list.rows())
            found << row.text(QStringLiteral("cardnum"));
        return found;
    }
};

TEST_P(MemberSearchTest, FindsTheTextAnywhereInTheChosenColumn) {
    // Matching is on any part of the chosen column only: "139" as a telephone finds A001 and A002
    // but not card B139. Padding is trimmed, and the card search ignores case, so "ABC" finds
    // abc123.
    EXPECT_EQ(cards(ms::Field::Name, QStringLiteral("王小")), QStringList({"A001", "A002"}));
    EXPECT_EQ(cards(ms::Field::Name, QStringLiteral(" 小明 ")), QStringList({"A001"}));
    EXPECT_EQ(cards(ms::Field::Telephone, QStringLiteral("139")), QStringList({"A001", "A002"}));
    EXPECT_EQ(cards(ms::Field::CardNumber, QStringLiteral("139")), QStringList({"B139"}));
    EXPECT_EQ(cards(ms::Field::CardNumber, QStringLiteral("ABC")), QStringList({"abc123"}));
    EXPECT_TRUE(cards(ms::Field::Name, QStringLiteral("王大")).isEmpty());
}

TEST_P(MemberSearchTest, PatternCharactersInTheTextMatchOnlyThemselves) {
    // "_" and "%" match only themselves: "a_c" misses the name abc and "50%" misses 满500送.
    EXPECT_EQ(cards(ms::Field::Name, QStringLiteral("a_c")), QStringList({"abc123"}));
    EXPECT_EQ(cards(ms::Field::Name, QStringLiteral("50%")), QStringList({"C005"}));
    EXPECT_TRUE(cards(ms::Field::Name, QStringLiteral("a!c")).isEmpty());
}

TEST_P(MemberSearchTest, TreeCountsMembersPerLevelAndStatus) {
    // G1 and G2 take 金卡会员 with statuses 1 and 2; the seven seeded members count as 普通会员 and 正常.
    addMember(QStringLiteral("G1"), QStringLiteral("金一"), {}, QStringLiteral("金卡会员"), 1);
    addMember(QStringLiteral("G2"), QStringLiteral("金二"), {}, QStringLiteral("金卡会员"), 2);
    std::vector<std::pair<QString, int>> levels;
    for (const ms::Node& node : ms::levelNodes(*dm))
        levels.emplace_back(node.text, node.count);
    // Levels with no members still get a node, with count 0.
    EXPECT_EQ(levels, (std::vector<std::pair<QString, int>>{
                          {"普通会员", 7}, {"银卡会员", 0}, {"金卡会员", 2}, {"钻石会员", 0}}));
    std::vector<std::pair<QString, int>> statuses;
    for (const ms::Node& node : ms::statusNodes(*dm))
        statuses.emplace_back(node.text, node.count);
    EXPECT_EQ(statuses, (std::vector<std::pair<QString, int>>{{"正常", 7}, {"锁定", 1}, {"挂失", 1}}));
}

TEST_P(MemberSearchTest, ThirtyMembersOfALevelMakeTwoPages) {
    // Cards are padded to three digits so that text order matches number order, putting S026 to
    // S030 last.
    for (int i = 1; i <= 30; ++i)
        addMember(QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("银%1").arg(i), {},
                  QStringLiteral("银卡会员"));
    PagedList list(*dm);
    list.start(ms::byLevel(QStringLiteral("银卡会员"), {QStringLiteral("cardnum")}), ms::kByLevel,
               QStringLiteral("银卡会员"));
    // With 25 rows to a page, 30 members make pages of 25 and 5, and the second page numbers its
    // first row 26.
    EXPECT_EQ(list.PageCount(), 2);
    EXPECT_EQ(list.tipText(), QStringLiteral("共有 2 页"));
    EXPECT_EQ(list.rows().size(), 25u);
    // Pages are counted from 1.
    list.listforpage(2);
    ASSERT_EQ(list.rows().size(), 5u);
    EXPECT_EQ(list.firstNumber(), 26);
    EXPECT_EQ(list.rows().front().text(QStringLiteral("cardnum")), QStringLiteral("S026"));
    EXPECT_EQ(list.rows().back().text(QStringLiteral("cardnum")), QStringLiteral("S030"));
}

TEST_P(MemberSearchTest, StatusSelectionUsesTheStatusNumber) {
    addMember(QStringLiteral("L1"), QStringLiteral("锁一"), {}, QStringLiteral("普通会员"), 1);
    // statusOf maps a status name to its number and gives nothing for a name it does not know.
    ASSERT_EQ(ms::statusOf(QStringLiteral("锁定")), 1);
    EXPECT_FALSE(ms::statusOf(QStringLiteral("其它")).has_value());
    PagedList list(*dm);
    list.listUnpaged(ms::byStatus(1, {QStringLiteral("cardnum")}));
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_EQ(list.rows().front().text(QStringLiteral("cardnum")), QStringLiteral("L1"));
}

VD_ON_BOTH_BACKENDS(MemberSearchTest);

} // namespace
} // namespace vd::test
