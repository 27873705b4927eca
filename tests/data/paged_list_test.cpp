/*
 * Tests PagedList on both backends against member rows made by addMembers, checking page counts,
 * page numbers, the two labels and which card numbers each page shows. expectedPage gives what a
 * page should hold by slicing the whole list 1..total, reversed for newest first, so every way of
 * paging is compared with a plain slice. Each test builds its selection, mostly with members(),
 * and calls start before moving with move or goToField.
 */
#include "data/paged_list.h"
#include "db_fixture.h"
#include "paged_members.h"

namespace vd::test {
namespace {

// Card numbers of the rows on the current page, in display order.
QStringList cards(const PagedList& list) {
    QStringList out;
    for (const Row& row : list.rows())
        out << row.text("cardnum");
    return out;
}

// The cards page `page` should show, computed from the whole list.
QStringList expectedPage(int total, int page, int pageSize, bool newestFirst) {
    QStringList all;
    for (int i = 1; i <= total; ++i)
        all << QString::number(i);
    if (newestFirst)
        std::reverse(all.begin(), all.end());
    // mid takes pageSize items from the page's first index: total 60, page 3, size 25 gives
    // indexes 50 to 59, cards 51 to 60; a page past the end gives an empty list.
    return all.mid((page - 1) * pageSize, pageSize);
}

using PagedListTest = DbTest;
VD_ON_BOTH_BACKENDS(PagedListTest);

// The default page size is 25: 60 records give 3 pages, 10 rows on the last and 51 as its first
// number; 0 records give 0 pages, a refused Last and firstNumber 1 from max(-1, 0) * 25 + 1.
TEST_P(PagedListTest, CountsPagesAndLabels) {
    struct Case {
        int records;
        int pages;
        int rowsOnLastPage;
    };
    for (const Case c : {Case{0, 0, 0}, Case{25, 1, 25}, Case{26, 2, 1}, Case{60, 3, 10}}) {
        // Emptied first so each case counts only its own records.
        dm->exec(QStringLiteral("DELETE FROM member"));
        addMembers(*dm, c.records);
        PagedList list(*dm);
        // Before start the labels have different wording and punctuation from the ones start sets.
        EXPECT_EQ(list.tipText(), QStringLiteral("共 0 页"));
        EXPECT_EQ(list.totalText(), QStringLiteral("共有记录数:0"));
        list.start(members(), 1, QStringLiteral("正常"));
        EXPECT_EQ(list.mytotal(), c.records);
        EXPECT_EQ(list.PageCount(), c.pages);
        EXPECT_EQ(list.PageNo(), 1);
        EXPECT_EQ(list.nowse(), 1);
        EXPECT_EQ(list.nowkey(), QStringLiteral("正常"));
        EXPECT_EQ(list.tipText(), QStringLiteral("共有 %1 页").arg(c.pages));
        EXPECT_EQ(list.totalText(), QStringLiteral("共有记录数：%1").arg(c.records));
        // Last succeeds only when there is something to page through.
        EXPECT_EQ(list.move(PagedList::Move::Last), c.records > 0);
        EXPECT_EQ(int(list.rows().size()), c.rowsOnLastPage) << c.records;
        EXPECT_EQ(list.firstNumber(), std::max(c.pages - 1, 0) * 25 + 1);
    }
}

// With no records every move and the page field are refused and no rows are loaded.
TEST_P(PagedListTest, EmptySelectionRefusesEveryWayOfPaging) {
    PagedList list(*dm);
    list.start(members());
    for (const auto move :
         {PagedList::Move::First, PagedList::Move::Prior, PagedList::Move::Next, PagedList::Move::Last})
        EXPECT_FALSE(list.move(move));
    EXPECT_EQ(list.goToField(QStringLiteral("1")), PagedList::FieldResult::Refused);
    EXPECT_TRUE(list.rows().empty());
}

TEST_P(PagedListTest, NextOnTheOnlyPageStaysThere) {
    addMembers(*dm, 25);
    PagedList list(*dm);
    list.start(members());
    // On a single page Next reports success but stays on page 1.
    EXPECT_TRUE(list.move(PagedList::Move::Next));
    EXPECT_EQ(list.PageNo(), 1);
    EXPECT_EQ(cards(list), expectedPage(25, 1, 25, false));
}

TEST_P(PagedListTest, PageFieldKeepsWithinThePagesAndRefusesText) {
    addMembers(*dm, 60);
    PagedList list(*dm);
    list.start(members());
    // The field clamps 99 to the last page 3 and 0 to page 1, trims surrounding blanks, and text
    // that is no number leaves the page as it was.
    EXPECT_EQ(list.goToField(QStringLiteral("99")), PagedList::FieldResult::Loaded);
    EXPECT_EQ(list.PageNo(), 3);
    EXPECT_EQ(list.firstNumber(), 51);
    EXPECT_EQ(cards(list), expectedPage(60, 3, 25, false));
    EXPECT_EQ(list.goToField(QStringLiteral("abc")), PagedList::FieldResult::NotANumber);
    EXPECT_EQ(list.PageNo(), 3);
    EXPECT_EQ(list.goToField(QStringLiteral("0")), PagedList::FieldResult::Loaded);
    EXPECT_EQ(list.PageNo(), 1);
    EXPECT_EQ(list.goToField(QStringLiteral(" 2 ")), PagedList::FieldResult::Loaded);
    EXPECT_EQ(list.firstNumber(), 26);
}

// Every way of reaching a page shows the same rows as cutting the whole
// selection into pages, in both orders, with gaps in the ids.
TEST_P(PagedListTest, EveryWayToAPageShowsTheSameRows) {
    // 203 is no multiple of 25, so size 25 gives 9 pages with 3 rows on the last, and size 1 gives
    // 203 pages.
    constexpr int kTotal = 203;
    addMembers(*dm, kTotal, true);
    for (const bool newest : {false, true}) {
        for (const int size : {25, 1}) {
            PagedList list(*dm);
            list.start(members(newest, size));
            const int pages = list.PageCount();
            // Ceiling division: (203 + 25 - 1) / 25 = 9.
            ASSERT_EQ(pages, (kTotal + size - 1) / size);
            const auto check = [&](int page) {
                EXPECT_EQ(list.PageNo(), page);
                EXPECT_EQ(list.firstNumber(), (page - 1) * size + 1);
                EXPECT_EQ(cards(list), expectedPage(kTotal, page, size, newest))
                    << "page " << page << " size " << size << (newest ? " newest first" : " oldest first");
            };
            check(1);
            list.move(PagedList::Move::Next);
            check(2);
            list.move(PagedList::Move::Next);
            check(3);
            list.move(PagedList::Move::Prior);
            check(2);
            list.move(PagedList::Move::Last);
            check(pages);
            list.move(PagedList::Move::Prior);
            check(pages - 1);
            list.move(PagedList::Move::First);
            check(1);
            // Prior on the first page keeps it there.
            list.move(PagedList::Move::Prior);
            check(1);
            // Field jumps to pages near the start, near the end and around the middle, each
            // checked against the plain slice.
            for (const int page : {4, pages - 3, pages / 2, pages / 2 + 1}) {
                list.goToField(QString::number(page));
                check(page);
            }
        }
    }
}

TEST_P(PagedListTest, UnpagedListNumbersFromOneAndRefusesPaging) {
    addMembers(*dm, 30);
    PagedList list(*dm);
    // Paged first and moved to page 2, so the reset done by listUnpaged is visible.
    list.start(members());
    list.move(PagedList::Move::Next);
    PageSelection search = members(true);
    search.where = QStringLiteral("cardnum LIKE ?");
    search.params = {QStringLiteral("2%")};
    EXPECT_EQ(list.listUnpaged(search), 11); // 2, 20..29
    EXPECT_EQ(list.firstNumber(), 1);
    EXPECT_EQ(list.mytotal(), 0);
    EXPECT_EQ(list.PageCount(), 0);
    EXPECT_EQ(list.PageNo(), 1);
    // The search is newest first, so the highest matching card leads.
    EXPECT_EQ(cards(list).first(), QStringLiteral("29"));
    EXPECT_FALSE(list.move(PagedList::Move::Next));
    EXPECT_EQ(list.goToField(QStringLiteral("2")), PagedList::FieldResult::Refused);
}

TEST_P(PagedListTest, MissingOrMalformedDisplayedColumnsLeaveEmptyCells) {
    addMembers(*dm, 3);
    PagedList list(*dm);
    PageSelection s = members();
    // The invalid names are mixed in with valid ones to show the valid columns still load.
    s.columns = QStringList{QStringLiteral("cardnum"), QStringLiteral("Unosuch"), QStringLiteral("a;drop"),
                            QStringLiteral("name")};
    list.start(s);
    ASSERT_EQ(list.rows().size(), 3u);
    const Row& row = list.rows().front();
    // columnKey gives the key under which a displayed column's value is stored.
    EXPECT_EQ(row.display(PagedList::columnKey(QStringLiteral("cardnum"))), QStringLiteral("1"));
    EXPECT_EQ(row.display(QStringLiteral("Unosuch")), QString());
    EXPECT_EQ(row.display(QStringLiteral("name")), QStringLiteral("会员1"));
}

TEST_P(PagedListTest, JoinedSelectionPagesOnItsOwnRecordNumber) {
    addMembers(*dm, 5);
    for (int i = 1; i <= 5; ++i)
        dm->insert(QStringLiteral("getlpminxi"),
                   {{"lsh", QStringLiteral("L%1").arg(i)}, {"cardnum", QString::number(i)}});
    PageSelection s;
    s.from = QStringLiteral("getlpminxi g LEFT JOIN member m ON m.cardnum = g.cardnum");
    s.columns = QStringList{QStringLiteral("g.lsh"), QStringLiteral("m.name")};
    // The joined selection names its own id column for paging instead of relying on a default.
    s.idColumn = QStringLiteral("g.id");
    s.pageSize = 1;
    PagedList list(*dm);
    list.start(s);
    EXPECT_EQ(list.PageCount(), 5);
    list.goToField(QStringLiteral("4"));
    ASSERT_EQ(list.rows().size(), 1u);
    // The display key drops the table prefix, so g.lsh reads as lsh.
    EXPECT_EQ(list.rows().front().display(QStringLiteral("lsh")), QStringLiteral("L4"));
    EXPECT_EQ(list.rows().front().display(QStringLiteral("name")), QStringLiteral("会员4"));
}

} // namespace
} // namespace vd::test
