/*
 * Drives the statistics screens (sales, recharge, redemption, member and summary) against the
 * fixtures' test database, the way an operator would: by finding widgets by object name, setting
 * dates and card numbers, and clicking buttons. The tests then check the lists, totals, page
 * counts, charts and the messages the prompter received. StatisticsScreenTest inserts sales into
 * dindang, recharges into inpay and members into member, with a FixedClock pinned to noon of
 * kToday. SharedCardListTest uses real mouse and key events on a shown window, for two members
 * that share one card number, on both database backends.
 */
#include "data/settings.h"
#include "member_fixture.h"
#include "reports/member_statistics_screen.h"
#include "reports/pdf_output.h"
#include "reports/recharge_statistics_screen.h"
#include "reports/redemption_statistics_screen.h"
#include "reports/sales_statistics_screen.h"
#include "reports/summary_report.h"
#include "reports/summary_screen.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_prompter.h"
#include "ui/list_model.h"
#include "util/clock.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <tuple>

namespace vd::test {
namespace {

// The fixed "today" of every test; each clock in this file returns noon of this day.
const QDate kToday(2016, 3, 15);

// Finds a widget by object name. When none is found, it records a failure that names the widget.
template <typename T> T* child(const QWidget& screen, const char* name) {
    T* found = screen.findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}
// Every named button the screens use here is a QToolButton, except btnNext and btnLast, which the
// tests look up as QPushButton.
void click(const QWidget& screen, const char* name) {
    child<QToolButton>(screen, name)->click();
}
// rd1 holds the first day of the period and rd2 the last.
void setPeriod(const QWidget& screen, const QDate& first, const QDate& last) {
    child<QDateEdit>(screen, "rd1")->setDate(first);
    child<QDateEdit>(screen, "rd2")->setDate(last);
}
// A column of the list as shown, with rows read as the view would scroll.
QStringList column(const QWidget& screen, int c) {
    // The model may hand out its rows in batches, so the loop fetches until no more are available;
    // otherwise rowCount would count only the first batch.
    QAbstractItemModel* model = child<QTableView>(screen, "ag1")->model();
    while (model->canFetchMore({}))
        model->fetchMore({});
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, c).data().toString();
    return texts;
}

class StatisticsScreenTest : public MemberScreenTest {
protected:
    // willpay, dopay and getjifen all take the paid amount, so every sale's figures agree.
    void sale(const QString& card, const QDateTime& time, double paid,
              const QString& method = QStringLiteral("现金支付")) {
        // serial_ is shared with recharge, so each inserted row gets its own number: S1, S2, … for
        // sales and R… for recharges.
        dm->insert(QStringLiteral("dindang"), {{"lsh", QStringLiteral("S%1").arg(++serial_)},
                                               {"cardnum", card},
                                               {"memname", QStringLiteral("店内姓名")},
                                               {"xflx", QStringLiteral("普通会员")},
                                               {"buytime", time},
                                               {"willpay", paid},
                                               {"dopay", paid},
                                               {"getjifen", paid},
                                               {"paywhat", method}});
    }
    void recharge(const QString& card, const QDateTime& time, double amount) {
        dm->insert(QStringLiteral("inpay"), {{"lsh", QStringLiteral("R%1").arg(++serial_)},
                                             {"cardnum", card},
                                             {"pay", amount},
                                             {"mytime", time}});
    }
    // The member's name is "会员" followed by the card number, which the list tests expect as the
    // shown name; the registration time is the start of the given day.
    void registered(const QString& card, const QDate& day, double balance = 0) {
        dm->insert(QStringLiteral("member"), {{"cardnum", card},
                                              {"name", QStringLiteral("会员") + card},
                                              {"memdeji", QStringLiteral("普通会员")},
                                              {"regdate", day.startOfDay()},
                                              {"yuer", balance}});
    }

    // The sales of kToday are found without a period being set, because the clock puts the
    // screens' default period on that day.
    FixedClock clock{QDateTime(kToday, QTime(12, 0))};
    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    int serial_ = 0;
};

// A card's 30 orders: page 2 numbered 26 to 30 ends with its page total, the
// whole list with the total of all; a period whose end lies before its start
// is refused and the list stays as it was.
TEST_F(StatisticsScreenTest, SalesListPagesWithTotalsAndRefusesAReversedPeriod) {
    // Card C1 pays 1 to 30, one order a minute; card C2 pays 0.1 thirty times.
    for (int i = 1; i <= 30; ++i) {
        sale(QStringLiteral("C1"), QDateTime(kToday, QTime(9, i)), i);
        sale(QStringLiteral("C2"), QDateTime(kToday, QTime(10, i)), 0.1);
    }
    SalesStatisticsScreen screen(*dm, prompter, clock, dialogs);
    screen.prepare();
    // The spaces around "C1" must be trimmed for the search to find the card. Its 30 orders make
    // two pages, and the second page starts at 26, so a page holds 25 orders.
    child<QLineEdit>(screen, "re1")->setText(QStringLiteral(" C1 "));
    click(screen, "SpeedButton1");
    EXPECT_EQ(child<QLabel>(screen, "tip")->text(), QStringLiteral("共有 2 页"));
    child<QPushButton>(screen, "btnNext")->click();
    EXPECT_EQ(column(screen, 0), (QStringList{"26", "27", "28", "29", "30", "本页合计"}));
    // The page total of page 2 is 26 + 27 + 28 + 29 + 30 = 140.
    EXPECT_EQ(column(screen, 5).last(), QStringLiteral("140"));
    EXPECT_EQ(column(screen, 2).first(), QStringLiteral("C1"));

    // The last day before the first day is refused with a message, and the list still shows page
    // 2, starting at 26.
    setPeriod(screen, kToday, kToday.addDays(-1));
    click(screen, "SpeedButton1");
    EXPECT_EQ(prompter.last(), QStringLiteral("起始时间不能大于结束时间，请重新选择一下哦"));
    EXPECT_EQ(column(screen, 0).first(), QStringLiteral("26"));

    // All cards, the whole list: 0.1 thirty times and 1 to 30 sum to 468 exactly.
    setPeriod(screen, kToday, kToday);
    // SpeedButton2 empties the card box, and CheckBox1 asks for all results on one page: 60 orders
    // and the row "合计" make 61 rows.
    click(screen, "SpeedButton2");
    child<QCheckBox>(screen, "CheckBox1")->setChecked(true);
    click(screen, "SpeedButton1");
    const QStringList numbers = column(screen, 0);
    EXPECT_EQ(numbers.size(), 61);
    EXPECT_EQ(numbers.last(), QStringLiteral("合计"));
    EXPECT_EQ(column(screen, 5).last(), QStringLiteral("468"));

    // The list cannot be exported from the summary page.
    screen.pages().setCurrentIndex(1);
    click(screen, "SpeedButton3");
    EXPECT_EQ(prompter.last(), QStringLiteral("数据汇总界面中无法导出数据"));
}

// The per-member summary sorts its amounts as numbers and numbers its rows
// again after each sort.
TEST_F(StatisticsScreenTest, SalesSummarySortsAmountsAsNumbers) {
    // As text, a descending sort would give 9, 100, 10.5, because "9" is greater than "1…" and "0"
    // is greater than "." in "10.5". Two clicks on column 5 must give 100, 10.5, 9 instead, with
    // the numbers in column 0 running 1 to 3 again.
    for (const auto& [card, paid] : {std::pair{"A", 9.0}, {"B", 10.5}, {"C", 100.0}}) {
        registered(QString::fromLatin1(card), kToday);
        sale(QString::fromLatin1(card), QDateTime(kToday, QTime(9, 0)), paid);
    }
    SalesStatisticsScreen screen(*dm, prompter, clock, dialogs);
    screen.prepare();
    click(screen, "SpeedButton4");
    EXPECT_EQ(prompter.last(), QStringLiteral("统计完毕"));
    QTableWidget& grid = screen.summaryGrid();
    ASSERT_EQ(grid.rowCount(), 3);
    emit grid.horizontalHeader()->sectionClicked(5);
    emit grid.horizontalHeader()->sectionClicked(5);
    QStringList rows;
    for (int r = 0; r < grid.rowCount(); ++r)
        rows << grid.item(r, 0)->text() + ":" + grid.item(r, 5)->text();
    EXPECT_EQ(rows, (QStringList{"1:100", "2:10.5", "3:9"}));

    // The day after has no sales: the summary says so and its grid is emptied.
    setPeriod(screen, kToday.addDays(1), kToday.addDays(1));
    click(screen, "SpeedButton4");
    EXPECT_EQ(prompter.last(), QStringLiteral("该统计期间内未发现任何交易数据"));
    EXPECT_EQ(grid.rowCount(), 0);
}

// A recharge of a card that is no longer a member shows empty name and level;
// a period without recharges lists nothing and says so.
TEST_F(StatisticsScreenTest, RechargeListShowsDeletedMembersEmpty) {
    // The recharge at 23:59:59 falls inside the day, and the one at midnight of the next day falls
    // outside it. The total row sums 100 and 0.2, so the 1000 is not counted. "gone" has no member
    // row, so its name and level are empty.
    registered(QStringLiteral("A"), kToday);
    recharge(QStringLiteral("A"), QDateTime(kToday, QTime(23, 59, 59)), 100);
    recharge(QStringLiteral("gone"), QDateTime(kToday, QTime(8, 0)), 0.2);
    recharge(QStringLiteral("A"), QDateTime(kToday.addDays(1), QTime(0, 0)), 1000);
    RechargeStatisticsScreen screen(*dm, prompter, clock, dialogs);
    screen.prepare();
    click(screen, "SpeedButton1");
    EXPECT_EQ(column(screen, 2), (QStringList{"会员A", "", ""}));
    EXPECT_EQ(column(screen, 3), (QStringList{"普通会员", "", ""}));
    EXPECT_EQ(column(screen, 4), (QStringList{"100", "0.2", "100.2"}));

    // Nine days earlier there are no recharges at all.
    setPeriod(screen, kToday.addDays(-9), kToday.addDays(-9));
    click(screen, "SpeedButton1");
    EXPECT_EQ(prompter.last(), QStringLiteral("该时间段内没有发现任何数据哦"));
    EXPECT_TRUE(column(screen, 0).isEmpty());
}

// Three redemption lines: three pages of one line each.
TEST_F(StatisticsScreenTest, RedemptionLinesAreOneAPage) {
    // Three redemption lines of card A, one a minute, with gifts g1 to g3.
    for (int i = 1; i <= 3; ++i)
        dm->insert(QStringLiteral("getlpminxi"), {{"lsh", QStringLiteral("G%1").arg(i)},
                                                  {"cardnum", "A"},
                                                  {"sid", QStringLiteral("g%1").arg(i)},
                                                  {"gettime", QDateTime(kToday, QTime(10, i))}});
    RedemptionStatisticsScreen screen(*dm, prompter, clock, dialogs);
    screen.prepare();
    click(screen, "SpeedButton1");
    EXPECT_EQ(child<QLabel>(screen, "tip")->text(), QStringLiteral("共有 3 页"));
    // The last page holds only the third line: numbered 3, with gift g3 in column 4.
    child<QPushButton>(screen, "btnLast")->click();
    EXPECT_EQ(column(screen, 0), QStringList{"3"});
    EXPECT_EQ(column(screen, 4), QStringList{"g3"});
}

// The member list shows every configured column, empty where `member` has no
// such column; an empty period lists nothing and says so in its own words.
// The chart draws 12 months on opening and a range when one is chosen.
TEST_F(StatisticsScreenTest, MemberListAndChart) {
    // The member list is configured to show cardnum and nosuch. Column 1 is cardnum, and column 2
    // is nosuch, which member lacks and which shows empty.
    ASSERT_TRUE(settings::DisplayedColumns::write(settings::DisplayedColumns::List::MemberStatistics,
                                                  {QStringLiteral("cardnum"), QStringLiteral("nosuch")}));
    // Member 7 registers on 29 February 2016, which falls in bar 10 of the 12 monthly bars ending
    // with March 2016; member 8 registers today.
    registered(QStringLiteral("7"), QDate(2016, 2, 29));
    registered(QStringLiteral("8"), kToday);
    MemberStatisticsScreen screen(*dm, prompter, clock, dialogs);
    screen.prepare();

    QBarSeries* series = qobject_cast<QBarSeries*>(screen.chart().series().value(0));
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(screen.chart().title(), QStringLiteral("最近一年注册会员对比图"));
    ASSERT_EQ(series->barSets().value(0)->count(), 12);
    EXPECT_EQ(series->barSets().value(0)->at(10), 1); // 2016.2
    EXPECT_TRUE(series->isLabelsVisible());

    // The third radio button picks a 15-day range, which redraws the chart with 15 bars in a new
    // title and colour.
    screen.findChildren<QRadioButton*>().at(2)->click();
    series = qobject_cast<QBarSeries*>(screen.chart().series().value(0));
    EXPECT_EQ(screen.chart().title(), QStringLiteral("最近15天注册会员对比图"));
    EXPECT_EQ(series->barSets().value(0)->count(), 15);
    EXPECT_EQ(series->barSets().value(0)->color(), QColor(166, 202, 240));

    // Starting the statistics from the chart page switches back to the list page. Only member 8
    // registered within today's default period.
    screen.pages().setCurrentIndex(1);
    click(screen, "SpeedButton1");
    EXPECT_EQ(screen.pages().currentIndex(), 0);
    EXPECT_EQ(column(screen, 1), QStringList{"8"});
    EXPECT_EQ(column(screen, 2), QStringList{""});

    // An empty member period gives its own wording, "统计区间", unlike the recharge screen's "时间段".
    setPeriod(screen, kToday.addDays(1), kToday.addDays(1));
    click(screen, "SpeedButton1");
    EXPECT_EQ(prompter.last(), QStringLiteral("该统计区间内没有发现任何数据哦"));
}

// The summary of a day with two sales and a recharge; "清空" sets every
// figure back to "0"; the report prints what the table shows.
TEST_F(StatisticsScreenTest, SummaryFiguresClearingAndReport) {
    // A balance of 120.5, a cash sale of 30, a sale of 20 paid from the card's balance, and a
    // recharge of 100.
    registered(QStringLiteral("A"), kToday, 120.5);
    sale(QStringLiteral("A"), QDateTime(kToday, QTime(18, 0)), 30, QStringLiteral("现金支付"));
    sale(QStringLiteral("A"), QDateTime(kToday, QTime(19, 0)), 20, QStringLiteral("卡内余额支付"));
    recharge(QStringLiteral("A"), QDateTime(kToday, QTime(10, 0)), 100);
    SummaryScreen screen(*dm, prompter, clock);
    screen.prepare();
    // Before any statistics run, the report already has an empty period in its subtitle and "0" as
    // a figure.
    EXPECT_EQ(screen.report().variable(QStringLiteral("SubTitle")), QStringLiteral("统计时间段()"));
    EXPECT_EQ(screen.report().variable(QStringLiteral("sub7")), QStringLiteral("0"));

    click(screen, "sb1");
    QStringList figures;
    for (int f = 1; f <= 8; ++f)
        figures << screen.figureText(f);
    // 50 is the two sales together (30 + 20); 20 and 30 are those sales by payment method; 120.5
    // is the member's balance; 150 is 100 + 50.
    EXPECT_EQ(figures, (QStringList{"1", "100", "50", "20", "30", "0", "120.5", "150"}));
    EXPECT_EQ(screen.periodText(), QStringLiteral("统计时间段(2016-03-15---2016-03-15)"));
    // The cell at row 4, column 0 spans two columns and three rows.
    EXPECT_EQ(screen.table().columnSpan(4, 0), 2);
    EXPECT_EQ(screen.table().rowSpan(4, 0), 3);

    const SummaryReport report = screen.report();
    EXPECT_EQ(report.variable(QStringLiteral("TITLE")), QStringLiteral("综合统计报表"));
    EXPECT_EQ(report.variable(QStringLiteral("sub8")), QStringLiteral("150"));
    // The report has no figure named sub9.
    EXPECT_FALSE(report.variable(QStringLiteral("sub9")).has_value());
    const QString pdf = path(QStringLiteral("summary.pdf"));
    // The report goes to a PDF file through PdfSink; SpeedButton3 prints it, which must end with
    // no error, the report's title, and a non-empty file.
    PdfSink sink(pdf);
    screen.setReportSink(sink);
    click(screen, "SpeedButton3");
    EXPECT_EQ(sink.error(), QString());
    EXPECT_EQ(sink.lastTitle(), QStringLiteral("综合统计报表"));
    EXPECT_GT(QFile(pdf).size(), 0);

    // SpeedButton2 clears every figure and the period text.
    click(screen, "SpeedButton2");
    for (int f = 1; f <= 8; ++f)
        EXPECT_EQ(screen.figureText(f), QStringLiteral("0")) << f;
    EXPECT_EQ(screen.periodText(), QStringLiteral("统计时间段()"));
}

// Two members share a card number (the schema allows it, the data check
// reports it). The recharge and redemption lists still show each recharge and
// line once, under the member with the lower record number, so that the count,
// the rows and the totals agree; on both backends, with the operator's own
// keys and clicks.
class SharedCardListTest : public MemberDbTest {
protected:
    // When the base set-up leaves no database in dm, no members are added.
    void SetUp() override {
        MemberDbTest::SetUp();
        if (!dm)
            return;
        // The two members with card A are added in this order, so 张三 has the lower record number
        // and the ordinary level, while 张三二 is a gold member.
        addMember(QStringLiteral("A"), QStringLiteral("张三"));
        addMember(QStringLiteral("A"), QStringLiteral("张三二"), {}, QStringLiteral("金卡会员"));
        addMember(QStringLiteral("B"), QStringLiteral("李四"));
    }

    // Runs the statistics of today as an operator would: the card typed into
    // the emptied card box, "显示全部结果" clicked to `whole`, "开始统计".
    static void run(QWidget& screen, const QString& card, bool whole) {
        // Clicking SpeedButton2 first empties the card box, so each run types its card into an
        // empty box.
        QTest::mouseClick(child<QToolButton>(screen, "SpeedButton2"), Qt::LeftButton);
        QTest::keyClicks(child<QLineEdit>(screen, "re1"), card);
        auto* all = child<QCheckBox>(screen, "CheckBox1");
        // The check box is clicked only when its state differs from the one wanted, and at the
        // centre of its clickable area, where a mouse click toggles it.
        if (all->isChecked() != whole) {
            QStyleOptionButton option;
            option.initFrom(all);
            const QRect box = all->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, all);
            QTest::mouseClick(all, Qt::LeftButton, {}, box.center());
        }
        // On failure this returns from run without starting the statistics.
        ASSERT_EQ(all->isChecked(), whole);
        QTest::mouseClick(child<QToolButton>(screen, "SpeedButton1"), Qt::LeftButton);
    }
    // The window is shown at a fixed size and exposed before events are sent, so the simulated
    // clicks and keys reach real, visible widgets.
    static void show(QWidget& screen) {
        screen.resize(1366, 768);
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    }

    FixedClock clock{QDateTime(kToday, QTime(12, 0))};
    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
};

TEST_P(SharedCardListTest, RechargesAreListedOnceWithTheirTotals) {
    dm->insert(QStringLiteral("inpay"),
               {{"lsh", "R1"}, {"cardnum", "A"}, {"pay", 100}, {"mytime", QDateTime(kToday, QTime(9, 0))}});
    dm->insert(QStringLiteral("inpay"),
               {{"lsh", "R2"}, {"cardnum", "B"}, {"pay", 50}, {"mytime", QDateTime(kToday, QTime(10, 0))}});
    RechargeStatisticsScreen screen(*dm, prompter, clock, dialogs);
    screen.prepare();
    show(screen);
    // Each case gives the card to type, whether all results are shown on one page, the expected
    // numbers column with its total row, the names, and the total. Card A always shows 张三, never
    // 张三二, and level 普通会员.
    const struct {
        QString card;
        bool whole;
        QStringList numbers, names;
        QString total;
    } cases[] = {
        {"", false, {"1", "2", "本页合计"}, {"张三", "李四", ""}, "150"},
        {"", true, {"1", "2", "合计"}, {"张三", "李四", ""}, "150"},
        {"A", false, {"1", "本页合计"}, {"张三", ""}, "100"},
        {"A", true, {"1", "合计"}, {"张三", ""}, "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.card + (c.whole ? " whole" : " paged")).toStdString());
        run(screen, c.card, c.whole);
        EXPECT_EQ(column(screen, 0), c.numbers);
        EXPECT_EQ(column(screen, 2), c.names);
        EXPECT_EQ(column(screen, 3).first(), QStringLiteral("普通会员"));
        EXPECT_EQ(column(screen, 4).last(), c.total);
        if (!c.whole) {
            // The record count leaves out the total row, so it is one less than the numbers
            // column.
            EXPECT_EQ(child<QLabel>(screen, "Label4")->text(),
                      QStringLiteral("共有记录数：%1").arg(c.numbers.size() - 1));
        }
    }
}

TEST_P(SharedCardListTest, RedemptionLinesAreListedOnce) {
    // One line for card A at 10:01 (gift g1) and one for card B at 10:02 (g2).
    for (const auto& [card, gift, minute] : {std::tuple{"A", "g1", 1}, {"B", "g2", 2}})
        dm->insert(QStringLiteral("getlpminxi"), {{"lsh", QStringLiteral("G%1").arg(minute)},
                                                  {"cardnum", card},
                                                  {"sid", gift},
                                                  {"gettime", QDateTime(kToday, QTime(10, minute))}});
    RedemptionStatisticsScreen screen(*dm, prompter, clock, dialogs);
    screen.prepare();
    show(screen);
    // Paged, a page holds one line, so the paged cases show only g1 on the first page.
    const struct {
        QString card;
        bool whole;
        QStringList gifts, names;
    } cases[] = {
        {"", true, {"g1", "g2"}, {"张三", "李四"}},
        {"A", true, {"g1"}, {"张三"}},
        {"", false, {"g1"}, {"张三"}},
        {"A", false, {"g1"}, {"张三"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.card + (c.whole ? " whole" : " paged")).toStdString());
        run(screen, c.card, c.whole);
        EXPECT_EQ(column(screen, 4), c.gifts);
        EXPECT_EQ(column(screen, 2), c.names);
    }
    // Paged, a line a page: the last page holds the last line.
    EXPECT_EQ(child<QLabel>(screen, "tip")->text(), QStringLiteral("共有 1 页"));
    run(screen, {}, false);
    EXPECT_EQ(child<QLabel>(screen, "tip")->text(), QStringLiteral("共有 2 页"));
    QTest::mouseClick(child<QPushButton>(screen, "btnLast"), Qt::LeftButton);
    EXPECT_EQ(column(screen, 0), QStringList{"2"});
    EXPECT_EQ(column(screen, 2), QStringList{"李四"});
}

// Runs every SharedCardListTest test once on each database backend.
VD_ON_BOTH_BACKENDS(SharedCardListTest);

} // namespace
} // namespace vd::test
