/*
 * Tests the statistics reports on both database backends. Helpers write member, order, recharge
 * and redemption rows. A period and an optional filter build a PageSelection, and a PagedList
 * started on it pages the rows. sumOver, readSummaryFigures, salesByMember and registrationChart
 * compute totals from the same tables. The selection is fixed when a run starts, periods cover
 * whole days, and a missing member or column leaves empty cells instead of failing.
 */
#include "data/paged_list.h"
#include "db_fixture.h"
#include "reports/period_statistics.h"
#include "reports/summary_figures.h"

namespace vd::test {
namespace {

// Fixed reference day for the tests; every seeded time is placed relative to it, so the edges of a
// period can be hit to the second.
const QDate kDay(2024, 5, 10);

// Seconds default to zero, so edge times such as 23:59:59 pass the extra argument.
QDateTime at(const QDate& day, int h, int m, int s = 0) {
    return QDateTime(day, QTime(h, m, s));
}

class StatisticsTest : public DbTest {
protected:
    // Writes one member registered at 00:00 of the given day, with statu 0; the level defaults to
    // the ordinary one.
    void member(const QString& card, const QString& name, const QDate& registered, double balance = 0,
                const QString& level = QStringLiteral("普通会员")) {
        dm->insert(QStringLiteral("member"), {{"cardnum", card},
                                              {"name", name},
                                              {"memdeji", level},
                                              {"regdate", registered.startOfDay()},
                                              {"yuer", balance},
                                              {"statu", 0}});
    }
    // Writes one order; a negative listed amount means the listed price equals the amount paid,
    // and the points earned are set to the amount paid.
    void sale(const QString& card, const QDateTime& time, double paid, const QString& method = cash(),
              double listed = -1) {
        // One counter numbers sales, recharges and redemptions alike, so each flow number in a
        // test is distinct, e.g. S1, R2, G3.
        dm->insert(QStringLiteral("dindang"), {{"lsh", QStringLiteral("S%1").arg(++serial_)},
                                               {"cardnum", card},
                                               {"memname", QStringLiteral("店内姓名")},
                                               {"xflx", QStringLiteral("普通会员")},
                                               {"buytime", time},
                                               {"willpay", listed < 0 ? paid : listed},
                                               {"dopay", paid},
                                               {"getjifen", paid},
                                               {"paywhat", method}});
    }
    void recharge(const QString& card, const QDateTime& time, double amount) {
        // Both pay columns get the same amount.
        dm->insert(QStringLiteral("inpay"), {{"lsh", QStringLiteral("R%1").arg(++serial_)},
                                             {"cardnum", card},
                                             {"pay", amount},
                                             {"pay2", amount},
                                             {"mytime", time},
                                             {"dem", QStringLiteral("备注")}});
    }
    void redemption(const QString& card, const QString& gift, const QDateTime& time) {
        // Each redemption is one gift worth 10 points, named after its id.
        dm->insert(QStringLiteral("getlpminxi"), {{"lsh", QStringLiteral("G%1").arg(++serial_)},
                                                  {"cardnum", card},
                                                  {"sid", gift},
                                                  {"sname", QStringLiteral("礼品") + gift},
                                                  {"getnum", 1},
                                                  {"willjifen", 10},
                                                  {"gettime", time}});
    }
    static QString cash() { return QStringLiteral("现金支付"); }

    int serial_ = 0;
};
VD_ON_BOTH_BACKENDS(StatisticsTest);

// One display text per row, in list order, looked up under the key PageSelection gives the column
// name.
QStringList texts(const std::vector<Row>& rows, const QString& column) {
    QStringList out;
    for (const Row& row : rows)
        out << row.display(PageSelection::columnKey(column));
    return out;
}

// The period covers its days whole: from the first day at 00:00 to the end of
// the last, on the lists and in the summary alike.
TEST_P(StatisticsTest, PeriodCoversWholeDaysFromFirstToLast) {
    // Two-day period; the sales sit one second before its start, at its start, one second before
    // its end and at the next midnight, so only 2 and 4 fall inside (summary 6).
    const StatisticsPeriod period{kDay, kDay.addDays(1)};
    const QDate after = kDay.addDays(2);
    sale(QStringLiteral("A"), at(kDay.addDays(-1), 23, 59, 59), 1);
    sale(QStringLiteral("A"), at(kDay, 0, 0), 2);
    sale(QStringLiteral("A"), at(kDay.addDays(1), 23, 59, 59), 4);
    sale(QStringLiteral("A"), at(after, 0, 0), 8);
    recharge(QStringLiteral("A"), at(kDay.addDays(1), 23, 59, 59), 16);
    recharge(QStringLiteral("A"), at(after, 0, 0), 32);
    // A, registered on the last day, is new; B, registered on the day after, is not.
    member(QStringLiteral("A"), QStringLiteral("张三"), kDay.addDays(1));
    member(QStringLiteral("B"), QStringLiteral("李四"), after);

    PagedList sales(*dm);
    sales.start(statistics::sales(*dm, period, {}));
    EXPECT_EQ(texts(sales.rows(), QStringLiteral("dopay")), (QStringList{"2", "4"}));

    PagedList recharges(*dm);
    recharges.start(statistics::recharges(*dm, period, {}));
    EXPECT_EQ(texts(recharges.rows(), QStringLiteral("p.pay")), QStringList{"16"});

    PagedList members(*dm);
    members.start(statistics::members(*dm, period, {QStringLiteral("cardnum")}));
    EXPECT_EQ(texts(members.rows(), QStringLiteral("cardnum")), QStringList{"A"});

    const SummaryFigures f = readSummaryFigures(*dm, period);
    EXPECT_EQ(f.sales, 6);
    EXPECT_EQ(f.recharges, 16);
    EXPECT_EQ(f.newMembers, 1);

    // reversed holds only when the end precedes the start; a one-day period is not reversed.
    EXPECT_TRUE((StatisticsPeriod{kDay, kDay.addDays(-1)}.reversed()));
    EXPECT_FALSE((StatisticsPeriod{kDay, kDay}.reversed()));
}

// 30 orders of one card among others: two pages of that card's orders, the
// second numbered 26 to 30, each page summed on its own.
TEST_P(StatisticsTest, CardFilterPagesOnlyThatCardsOrders) {
    // C1's orders cost 1 to 30 in minute order; C2's orders of 1000 must never appear under the C1
    // filter.
    for (int i = 1; i <= 30; ++i) {
        sale(QStringLiteral("C1"), at(kDay, 9, i), i);
        sale(QStringLiteral("C2"), at(kDay, 10, i), 1000);
    }
    // The card text keeps its surrounding blanks to show that the filter trims them.
    const PageSelection selection =
        statistics::sales(*dm, {kDay, kDay}, statistics::cardFilter(QStringLiteral("  C1 ")));
    PagedList pages(*dm);
    pages.start(selection);
    EXPECT_EQ(pages.mytotal(), 30);
    // 30 rows on two pages, with the second starting at 26, means pages of 25; the first page sums
    // 1+…+25 = 325.
    EXPECT_EQ(pages.PageCount(), 2);
    EXPECT_EQ(pages.tipText(), QStringLiteral("共有 2 页"));
    EXPECT_EQ(statistics::sumOver(pages.rows(), statistics::salesAmountColumn()), 325);

    ASSERT_TRUE(pages.move(PagedList::Move::Next));
    EXPECT_EQ(pages.firstNumber(), 26);
    EXPECT_EQ(texts(pages.rows(), QStringLiteral("cardnum")), QStringList(5, QStringLiteral("C1")));
    EXPECT_EQ(statistics::sumOver(pages.rows(), statistics::salesAmountColumn()), 26 + 27 + 28 + 29 + 30);
    // Summing over the selection instead of the page covers all 30 orders: 325 + 140 = 465.
    EXPECT_EQ(statistics::sumOver(*dm, selection, statistics::salesAmountColumn()), 465);
    // A card box with blanks only is no filter.
    EXPECT_TRUE(statistics::cardFilter(QStringLiteral("   ")).isEmpty());
}

// Rows written after "开始统计" stay out of the count, the pages and the
// whole list of that run.
TEST_P(StatisticsTest, SelectionStaysAsItWasWhenTheRunStarted) {
    // 26 orders of 1: one full page of 25 and a last page of one.
    for (int i = 0; i < 26; ++i)
        sale(QStringLiteral("C1"), at(kDay, 9, i), 1);
    const PageSelection selection = statistics::sales(*dm, {kDay, kDay}, {});
    PagedList pages(*dm);
    pages.start(selection);
    // Inside the period but written after start; if the selection were read again, the last page
    // would hold 2 rows and the sum would be 126.
    sale(QStringLiteral("C1"), at(kDay, 12, 0), 100);

    ASSERT_TRUE(pages.move(PagedList::Move::Last));
    EXPECT_EQ(pages.rows().size(), 1u);
    EXPECT_EQ(statistics::sumOver(*dm, selection, statistics::salesAmountColumn()), 26);
    // A reader over the same selection also sees only the 26 rows captured at start.
    SelectionReader whole(*dm, selection);
    EXPECT_EQ(whole.next(100).size(), 26u);
}

// Three redemption lines page one at a time, in line order.
TEST_P(StatisticsTest, RedemptionLinesPageOneAtATime) {
    member(QStringLiteral("A"), QStringLiteral("张三"), kDay);
    for (const char* gift : {"g1", "g2", "g3"})
        redemption(QStringLiteral("A"), QString::fromLatin1(gift), at(kDay, 15, 0));
    // Next-day redemption of a card with no member row; the one-day period keeps it out, so three
    // pages remain.
    redemption(QStringLiteral("gone"), QStringLiteral("g4"), at(kDay.addDays(1), 0, 0));

    PagedList pages(*dm);
    pages.start(statistics::redemptions(*dm, {kDay, kDay}, {}));
    EXPECT_EQ(pages.tipText(), QStringLiteral("共有 3 页"));
    QStringList seen;
    for (int page = 1; page <= 3; ++page) {
        // One line per page here, so the first number shown equals the page number.
        pages.listforpage(page);
        ASSERT_EQ(pages.rows().size(), 1u);
        EXPECT_EQ(pages.firstNumber(), page);
        // The name comes from the joined member row.
        seen << pages.rows().front().text("sid") + pages.rows().front().text("name");
    }
    EXPECT_EQ(seen, (QStringList{"g1张三", "g2张三", "g3张三"}));
}

// A recharge of a card that is no longer a member is listed with an empty
// name and level; a configured member column that the table lacks shows
// empty cells instead of failing the list.
TEST_P(StatisticsTest, MissingMemberOrColumnLeavesCellsEmpty) {
    member(QStringLiteral("A"), QStringLiteral("张三"), kDay);
    recharge(QStringLiteral("A"), at(kDay, 8, 0), 50);
    // No member row for this card: the joined name and level come back empty, while its card
    // number and the count still include it.
    recharge(QStringLiteral("deleted"), at(kDay, 9, 0), 70);

    PagedList recharges(*dm);
    recharges.start(statistics::recharges(*dm, {kDay, kDay}, {}));
    EXPECT_EQ(texts(recharges.rows(), QStringLiteral("m.name")), (QStringList{"张三", ""}));
    EXPECT_EQ(texts(recharges.rows(), QStringLiteral("m.memdeji")), (QStringList{"普通会员", ""}));
    EXPECT_EQ(texts(recharges.rows(), QStringLiteral("p.cardnum")), (QStringList{"A", "deleted"}));
    EXPECT_EQ(recharges.mytotal(), 2);

    PagedList members(*dm);
    members.start(
        statistics::members(*dm, {kDay, kDay}, {QStringLiteral("cardnum"), QStringLiteral("nosuchcolumn")}));
    ASSERT_EQ(members.rows().size(), 1u);
    EXPECT_EQ(members.rows().front().display(QStringLiteral("nosuchcolumn")), QString());
}

// Orders are summed per card before the member is joined: a card held by two
// member rows is still counted once; a member who paid nothing gets no row.
TEST_P(StatisticsTest, SalesByMemberCountsEachOrderOnce) {
    member(QStringLiteral("A"), QStringLiteral("张三"), kDay);
    // Second member row for card A; joining before summing would double A's totals.
    member(QStringLiteral("A"), QStringLiteral("张三（重复）"), kDay);
    member(QStringLiteral("B"), QStringLiteral("李四"), kDay);
    member(QStringLiteral("Z"), QStringLiteral("王五"), kDay);
    // A pays 0.1 of a listed 0.15 and then 0.2 of 0.2, so its totals are 0.3 paid and 0.35 listed.
    sale(QStringLiteral("A"), at(kDay, 9, 0), 0.1, cash(), 0.15);
    sale(QStringLiteral("A"), at(kDay, 9, 5), 0.2, cash(), 0.2);
    // Z pays nothing, B's order falls on the next day and the last card has no member, so only A
    // gets a totals row.
    sale(QStringLiteral("Z"), at(kDay, 9, 9), 0);
    sale(QStringLiteral("B"), at(kDay.addDays(1), 0, 0), 5);
    sale(QStringLiteral("nomember"), at(kDay, 9, 0), 9);

    const statistics::SalesByMember all = statistics::salesByMember(*dm, {kDay, kDay}, {});
    EXPECT_EQ(all.groups, 2);
    ASSERT_EQ(all.totals.size(), 1u);
    const statistics::MemberTotals& a = all.totals.front();
    EXPECT_EQ(a.name, QStringLiteral("张三"));
    EXPECT_EQ(amountText(a.dopay), QStringLiteral("0.3"));
    EXPECT_EQ(amountText(a.willpay), QStringLiteral("0.35"));
    EXPECT_EQ(a.points, 0);

    // B's only order lies outside the period, so filtering on B yields no group.
    EXPECT_EQ(statistics::salesByMember(*dm, {kDay, kDay}, QStringLiteral("B")).groups, 0);
}

// Two sales, 30 in cash and 20 from the balance, and a recharge of 100.
TEST_P(StatisticsTest, SummaryOfADay) {
    // Balances 80.1 and 0.2 make the 80.3 figure; B registered three days earlier, so only A
    // counts as new.
    member(QStringLiteral("A"), QStringLiteral("张三"), kDay, 80.1);
    member(QStringLiteral("B"), QStringLiteral("李四"), kDay.addDays(-3), 0.2);
    sale(QStringLiteral("A"), at(kDay, 18, 0), 30, QStringLiteral("现金支付"));
    sale(QStringLiteral("A"), at(kDay, 19, 0), 20, QStringLiteral("卡内余额支付"));
    recharge(QStringLiteral("A"), at(kDay, 10, 0), 100);

    const SummaryFigures f = readSummaryFigures(*dm, {kDay, kDay});
    QStringList shown;
    // Figures are read by position 1 to 8; 150 in the last equals the 100 recharged plus the 50
    // sold, and 50 splits into 20 from the balance and 30 in cash.
    for (int figure = 1; figure <= 8; ++figure)
        shown << f.text(figure);
    EXPECT_EQ(shown, (QStringList{"1", "100", "50", "20", "30", "0", "80.3", "150"}));

    // A reversed period gives no sales, yet the balance figure stays 80.3, since it does not
    // depend on the period.
    const SummaryFigures none = readSummaryFigures(*dm, {kDay.addDays(1), kDay});
    EXPECT_EQ(none.text(3), QStringLiteral("0"));
    EXPECT_EQ(none.text(7), QStringLiteral("80.3"));
    EXPECT_EQ(summaryPeriodText({kDay, kDay}), QStringLiteral("统计时间段(2024-05-10---2024-05-10)"));
}

// The 12-month chart in March of a leap year runs from April of the year
// before; the leap day counts in February and the last day of a month in it.
TEST_P(StatisticsTest, RegistrationChartByMonthCrossesTheYearEnd) {
    // Edge dates: the leap day, the last day of the reference month (after the 15th), the day
    // before the window opens, its first day and a year end.
    member(QStringLiteral("1"), QStringLiteral("a"), QDate(2016, 2, 29));
    member(QStringLiteral("2"), QStringLiteral("b"), QDate(2016, 3, 31));
    member(QStringLiteral("3"), QStringLiteral("c"), QDate(2015, 3, 31));
    member(QStringLiteral("4"), QStringLiteral("d"), QDate(2015, 4, 1));
    member(QStringLiteral("5"), QStringLiteral("e"), QDate(2015, 12, 31));

    // A year chart ending in March 2016 covers April 2015 to March 2016, so 2015-03-31 falls
    // outside it.
    const statistics::RegistrationChart chart =
        statistics::registrationChart(*dm, statistics::ChartRange::Year, QDate(2016, 3, 15));
    EXPECT_EQ(chart.title, QStringLiteral("最近一年注册会员对比图"));
    // Only bars with a count are kept, so the expected list shows where the four counted members
    // land.
    QStringList bars;
    for (const statistics::ChartBar& bar : chart.bars)
        if (bar.count > 0)
            bars << QStringLiteral("%1=%2").arg(bar.label).arg(bar.count);
    ASSERT_EQ(chart.bars.size(), 12u);
    EXPECT_EQ(chart.bars.front().label, QStringLiteral("2015.4"));
    EXPECT_EQ(chart.bars.back().label, QStringLiteral("2016.3"));
    EXPECT_EQ(bars, (QStringList{"2015.4=1", "2015.12=1", "2016.2=1", "2016.3=1"}));

    // A month chart on 2016-03-30 has 31 daily bars starting 2016-02-29, so the leap-day member is
    // in the first bar.
    const statistics::RegistrationChart month =
        statistics::registrationChart(*dm, statistics::ChartRange::Month, QDate(2016, 3, 30));
    EXPECT_EQ(month.title, QStringLiteral("最近一月注册会员对比图"));
    ASSERT_EQ(month.bars.size(), 31u);
    EXPECT_EQ(month.bars.front().label, QStringLiteral("2016-02-29"));
    EXPECT_EQ(month.bars.front().count, 1);
    // A fortnight chart has 15 daily bars.
    EXPECT_EQ(statistics::registrationChart(*dm, statistics::ChartRange::Fortnight, kDay).bars.size(), 15u);
}

} // namespace
} // namespace vd::test
