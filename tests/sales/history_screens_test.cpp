/*
 * Drives the member history screens as a user would: consumption, recharge, redemption, points and
 * balance. Each test uses a SQLite shop with one member "M", the program folder pointed at the
 * fixture folder, and a clock fixed at 10:30 on 5 March 2024. Screens get a context of
 * fixture-owned services. ScriptedPrompter records every message and answers yes/no prompts from a
 * queue. ScriptedDialogs runs a callback when a given dialog type opens, and ReceiptRecorder keeps
 * receipts instead of printing them. Tests find widgets by object name, click them, and read the
 * grid model's display text. Orders are added as raw rows with addOrder, so each test sets exactly
 * the history it checks.
 */
#include "data/db_fixture.h"
#include "data/settings.h"
#include "members/card_lookup_panel.h"
#include "members/column_dialog.h"
#include "members/member_form.h"
#include "members/member_rules.h"
#include "reports/report.h"
#include "sales/consumption_history_screen.h"
#include "sales/history_dialogs.h"
#include "sales/history_screens.h"
#include "sales/receipt_printing.h"
#include "sales/recharge_posting.h"
#include "support/case_names.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_prompter.h"
#include "ui/link_label.h"
#include "ui/screen_registry.h"
#include "ui/session.h"
#include "util/clock.h"
#include "util/program_folder.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vd::test {
namespace {

// The message the consumption screen shows when the member has no orders in the searched range.
const QString kNoOrders = QStringLiteral("没有找到该会员交易记录哦");

// Receipts as they would be printed or previewed.
class ReceiptRecorder final : public ReceiptOutput {
public:
    // Receipts are joined into one string so tests can search for a serial or a label anywhere in
    // them.
    void print(const ReceiptDocument& receipt) override { printed << receipt.lines().join('\n'); }
    void preview(const ReceiptDocument& receipt) override { previewed << receipt.lines().join('\n'); }
    QStringList printed;
    QStringList previewed;
};

// A shop with one member "M" on SQLite, in a program folder of its own, and a
// clock at 5 March 2024, 10:30.
class HistoryScreenTest : public DbFixture {
protected:
    // Only SQLite is opened here. The syslib subfolder is created before the program folder is set
    // to the fixture folder. M starts with balance 100, points 50 and paycount 0, which later
    // tests compare against.
    void SetUp() override {
        open(Backend::Sqlite);
        QDir(folder()).mkpath(QStringLiteral("syslib"));
        setProgramFolder(folder());
        dm->insert(QStringLiteral("member"), {{"cardnum", "M"},
                                              {"name", "王小明"},
                                              {"memdeji", "普通会员"},
                                              {"statu", 0},
                                              {"yuer", 100},
                                              {"jifen", 50},
                                              {"paycount", 0}});
    }
    // Clears the program folder first, so later tests do not keep pointing at this fixture's
    // folder once it is torn down.
    void TearDown() override {
        setProgramFolder({});
        DbFixture::TearDown();
    }

    // The context holds raw pointers to fixture members, so a screen built from it must not
    // outlive the test.
    ScreenContext context() {
        ScreenContext c;
        c.dm = dm.get();
        c.prompter = &prompter;
        c.clock = &clock;
        c.session = &session;
        c.dialogs = &dialogs;
        return c;
    }
    // Calls prepare() first, then attaches the recorder, so reprints are captured rather than sent
    // to a printer.
    template <typename Screen> std::unique_ptr<Screen> make() {
        auto screen = std::make_unique<Screen>(context());
        screen->prepare();
        screen->setReceiptOutput(receipts);
        return screen;
    }

    // Adds a cash order for M in which amount due and amount paid are both "paid". Unless withLine
    // is false, it also adds one line for product P1 (洗发, 10 × 1). For example, addOrder(s, t, 30,
    // 3) adds a 30 order worth 3 points.
    void addOrder(const QString& serial, const QDateTime& time, double paid = 10, double points = 1,
                  bool withLine = true) {
        dm->insert(QStringLiteral("dindang"), {{"lsh", serial},
                                               {"cardnum", "M"},
                                               {"memname", "王小明"},
                                               {"buytime", time},
                                               {"willpay", paid},
                                               {"dopay", paid},
                                               {"youhuiquan", 0},
                                               {"getjifen", points},
                                               {"paywhat", "现金支付"}});
        if (withLine)
            dm->insert(
                QStringLiteral("buydemo"),
                {{"lsh", serial}, {"bm", "P1"}, {"canping", "洗发"}, {"danjia", "10"}, {"mynum", "1"}});
    }

    // Types the card and runs the lookup, as pressing the search button would.
    static void lookUp(HistoryScreen& screen, const QString& card) {
        screen.lookup().setCardText(card);
        screen.lookUp();
    }
    // A missing child records a failure naming it and returns nullptr.
    template <typename T> static T* child(const QWidget& screen, const char* name) {
        T* found = screen.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Reads the display text of column c for every row. Column 0 holds the row number, so with the
    // default columns the serial is column 1.
    static QStringList column(const HistoryScreen& screen, int c) {
        QAbstractItemModel* model = screen.list().grid().model();
        QStringList texts;
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, c).data().toString();
        return texts;
    }
    // Makes the row current through its column 1 cell, the way a click on the row would.
    static void selectRow(const HistoryScreen& screen, int row) {
        QTableView& grid = screen.list().grid();
        grid.setCurrentIndex(grid.model()->index(row, 1));
    }

    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    ReceiptRecorder receipts;
    // Orders placed relative to clock.now() get predictable ages; clock.now() minus 60 s is
    // 10:29:00.
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 30))};
    Session session{QStringLiteral("收银员"), false, Rights::all()};
};

// Adds 26 orders from 09:01 to 09:26 on 1 March, then one order from 28 February entered last.
TEST_F(HistoryScreenTest, TwentySixOrdersArePagedNewestFirstAndListedWholeByTime) {
    const QDateTime start(QDate(2024, 3, 1), QTime(9, 0));
    for (int i = 1; i <= 26; ++i)
        addOrder(QStringLiteral("20240301BH%1").arg(i), start.addSecs(i * 60));
    // Entered late: the newest record but not the latest purchase.
    addOrder(QStringLiteral("20240228BH1"), QDateTime(QDate(2024, 2, 28), QTime(12, 0)));
    const auto screen = make<ConsumptionHistoryScreen>();
    lookUp(*screen, QStringLiteral("M"));

    EXPECT_TRUE(prompter.texts().isEmpty());
    // 27 orders make 2 pages, 25 on the first.
    EXPECT_EQ(screen->pages().PageCount(), 2);
    const QStringList first = column(*screen, 1);
    ASSERT_EQ(first.size(), 25);
    // The paged list runs newest entry first: the late-entered 28 February order, then BH26 down
    // to BH3. That is 1 + 24 = 25 rows, leaving BH2 and BH1 for page two.
    EXPECT_EQ(first.front(), QStringLiteral("20240228BH1"));
    EXPECT_EQ(first.back(), QStringLiteral("20240301BH3"));
    child<QPushButton>(*screen, "btnNext")->click();
    EXPECT_EQ(column(*screen, 1), QStringList({"20240301BH2", "20240301BH1"}));

    // Ticking CheckBox1 lists all 27 orders by purchase time instead, with the 28 February order
    // last, and hides the pager panel "pnl".
    child<QCheckBox>(*screen, "CheckBox1")->setChecked(true);
    const QStringList whole = column(*screen, 1);
    ASSERT_EQ(whole.size(), 27);
    EXPECT_EQ(whole.front(), QStringLiteral("20240301BH26"));
    EXPECT_EQ(whole.back(), QStringLiteral("20240228BH1"));
    EXPECT_TRUE(child<QWidget>(*screen, "pnl")->isHidden());
}

TEST_F(HistoryScreenTest, DaySearchTakesWholeDaysAndRefusesABackwardRange) {
    // A and D lie just outside 5 March; B and C are its first and last second.
    addOrder(QStringLiteral("A"), QDateTime(QDate(2024, 3, 4), QTime(23, 59, 59)));
    addOrder(QStringLiteral("B"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    addOrder(QStringLiteral("C"), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)));
    addOrder(QStringLiteral("D"), QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
    const auto screen = make<ConsumptionHistoryScreen>();
    auto* group = child<QWidget>(*screen, "GroupBox3");
    // The date range box stays hidden until CheckBox2 is ticked.
    EXPECT_TRUE(group->isHidden());
    child<QCheckBox>(*screen, "CheckBox2")->setChecked(true);
    EXPECT_FALSE(group->isHidden());

    auto* search = child<QPushButton>(*screen, "Button1");
    // The first click has no card, the second a backward range (6 March to 5 March); each gives
    // its own message and no search.
    search->click();
    screen->lookup().setCardText(QStringLiteral("M"));
    child<QDateEdit>(*screen, "dt1")->setDate(QDate(2024, 3, 6));
    child<QDateEdit>(*screen, "dt2")->setDate(QDate(2024, 3, 5));
    search->click();
    EXPECT_EQ(prompter.texts(), QStringList({"请输入要会员卡号哦", "起始时间不能大于结束时间哦"}));

    child<QDateEdit>(*screen, "dt1")->setDate(QDate(2024, 3, 5));
    // A range of 5 to 5 March takes the whole day: B at midnight and C at 23:59:59, listed newest
    // first, while A and D are left out.
    search->click();
    EXPECT_EQ(column(*screen, 1), QStringList({"C", "B"}));
    // Ticking "显示全部结果" runs the same search, whole.
    child<QCheckBox>(*screen, "CheckBox1")->setChecked(true);
    EXPECT_EQ(column(*screen, 1), QStringList({"C", "B"}));

    child<QDateEdit>(*screen, "dt1")->setDate(QDate(2024, 3, 7));
    child<QDateEdit>(*screen, "dt2")->setDate(QDate(2024, 3, 9));
    // Clears the earlier messages so that only the empty-range message is compared.
    prompter.clear();
    search->click();
    EXPECT_EQ(prompter.texts(), QStringList({kNoOrders}));
    // "查找" lists every order again.
    lookUp(*screen, QStringLiteral("M"));
    // A plain lookup ignores the dates and lists all four orders.
    EXPECT_EQ(column(*screen, 1).size(), 4);
}

// One history screen under test: a name for the test's label, a factory for the screen, and the
// message it shows for a member without records.
struct EmptyCase {
    const char* name;
    std::function<std::unique_ptr<HistoryScreen>(const ScreenContext&)> make;
    const char* text;
};
// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const EmptyCase& c, std::ostream* os) {
    *os << c.name;
}

class HistoryEmptyListTest : public HistoryScreenTest, public ::testing::WithParamInterface<EmptyCase> {};

// A member without records, and a card that is no member's, are told apart.
TEST_P(HistoryEmptyListTest, EmptyListsSayWhatIsMissing) {
    // Built without make(), so prepare() is called here and no receipt output is attached.
    const auto screen = GetParam().make(context());
    screen->prepare();
    lookUp(*screen, QStringLiteral("M"));
    lookUp(*screen, QStringLiteral("NOBODY"));
    lookUp(*screen, QStringLiteral(" "));
    const QString empty = QString::fromUtf8(GetParam().text);
    // Messages come in lookup order. M has no rows, so the screen's own empty message appears.
    // NOBODY gives the not-a-member message, and the lookup after it gives the empty message
    // again. A card of only a space counts as no card.
    EXPECT_EQ(prompter.texts(),
              QStringList({empty, "没有找到该会员，请确定卡号是否输错了", empty, "请输入要会员卡号哦"}));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, HistoryEmptyListTest,
    ::testing::Values(
        EmptyCase{"Sales",
                  [](const ScreenContext& c) { return std::make_unique<ConsumptionHistoryScreen>(c); },
                  "没有找到该会员交易记录哦"},
        EmptyCase{"Recharges",
                  [](const ScreenContext& c) { return std::make_unique<RechargeHistoryScreen>(c); },
                  "没有找到该会员所充值记录哦"},
        EmptyCase{"Redemptions",
                  [](const ScreenContext& c) { return std::make_unique<RedemptionHistoryScreen>(c); },
                  "没有找到该会员兑换记录哦"},
        EmptyCase{"Points", [](const ScreenContext& c) { return std::make_unique<PointsHistoryScreen>(c); },
                  "没有找到该会员积分记录哦"}),
    PrintedName());

TEST_F(HistoryScreenTest, OrderActionsUseTheSerialNumberOfTheDefaultList) {
    // BH2 is newer and has no lines, so it lists first and row 0 is the order without lines.
    addOrder(QStringLiteral("20240305BH1"), clock.now().addSecs(-60));
    addOrder(QStringLiteral("20240305BH2"), clock.now().addSecs(-30), 10, 1, false);
    const auto screen = make<ConsumptionHistoryScreen>();
    lookUp(*screen, QStringLiteral("M"));
    ASSERT_EQ(column(*screen, 1), QStringList({"20240305BH2", "20240305BH1"}));

    // Lines of an order, and an order without any.
    dialogs.answer<OrderLinesDialog>([](OrderLinesDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("Tmyviewhis"));
        ASSERT_EQ(d.grid()->rowCount(), 1);
        EXPECT_EQ(d.grid()->item(0, 0)->text(), QStringLiteral("1"));
        EXPECT_EQ(d.grid()->item(0, 2)->text(), QStringLiteral("洗发"));
    });
    // Row 1 (BH1) opens the lines dialog; row 0 (BH2) has no lines and gives a message instead.
    emit screen->list().rowActivated(1);
    emit screen->list().rowActivated(0);
    EXPECT_EQ(prompter.texts(), QStringList({"该订单没有具体的交易详情"}));

    // The reprint always previews, whatever the printing parameter says.
    child<QToolButton>(*screen, "ToolButton5")->click();
    selectRow(*screen, 1);
    child<QToolButton>(*screen, "ToolButton5")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("没有选定任何订单重打"));
    ASSERT_EQ(receipts.previewed.size(), 1);
    EXPECT_TRUE(receipts.previewed.front().contains(QStringLiteral("20240305BH1")));
    // A reprinted receipt carries the reprint time label as well as the serial.
    EXPECT_TRUE(receipts.previewed.front().contains(QStringLiteral("重打时间")));
    EXPECT_TRUE(receipts.printed.isEmpty());
}

// With the time in front, the first column holds no serial number: the order
// actions find nothing, and say so, instead of acting on a wrong order.
TEST_F(HistoryScreenTest, OrderActionsFindNothingWhenTheTimeComesFirst) {
    ASSERT_TRUE(
        settings::DisplayedColumns::write(settings::DisplayedColumns::List::History, {"buytime", "lsh"}));
    addOrder(QStringLiteral("20240305BH1"), clock.now().addSecs(-60));
    const auto screen = make<ConsumptionHistoryScreen>();
    lookUp(*screen, QStringLiteral("M"));
    ASSERT_EQ(column(*screen, 2), QStringList({"20240305BH1"}));
    selectRow(*screen, 0);

    emit screen->list().rowActivated(0);
    child<QToolButton>(*screen, "ToolButton5")->click();
    // Queues a yes for the delete confirmation, so the run reaches the lookup of the order.
    prompter.yes();
    child<QToolButton>(*screen, "ToolButton4")->click();
    const QStringList texts = prompter.texts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], QStringLiteral("该订单没有具体的交易详情"));
    EXPECT_EQ(texts[1], QStringLiteral("没有找到该订单，无法重打"));
    // The confirmation shows the time text 10:29:00 in place of a serial, and the lookup then
    // fails with the message that follows.
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("确订要删除订单号为：2024-03-05 10:29:00 ")));
    EXPECT_EQ(texts[3], QStringLiteral("没有找到该订单，无法撤消"));
    EXPECT_TRUE(receipts.previewed.isEmpty());
    // The order survives: nothing was undone.
    EXPECT_EQ(dm->scalar("SELECT count(*) FROM dindang").toInt(), 1);
}

TEST_F(HistoryScreenTest, UndoFromTheListRefundsAsChosenAndRefreshes) {
    addOrder(QStringLiteral("20240305BH1"), clock.now().addSecs(-60), 30, 3);
    // Brings M in line with a posted 30-paid, 3-point order: paycount 30 and points 50 + 3 = 53.
    dm->exec("UPDATE member SET paycount = 30, jifen = 53");
    const auto screen = make<ConsumptionHistoryScreen>();
    lookUp(*screen, QStringLiteral("M"));

    child<QToolButton>(*screen, "ToolButton4")->click();
    // With nothing selected, the undo stops at a message before asking anything.
    EXPECT_EQ(prompter.texts(), QStringList({"没有选中任何订单，无法删除"}));
    prompter.clear();

    selectRow(*screen, 0);
    // Answering no shows exactly one confirmation and stops there.
    prompter.no();
    child<QToolButton>(*screen, "ToolButton4")->click();
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown().front().caption, QStringLiteral("删除确认"));
    EXPECT_EQ(
        prompter.shown().front().text,
        QStringLiteral("确订要删除订单号为：20240305BH1 这笔订单的交易记录吗，撤消后会员的积分，商品数量等"
                       "都将还原,只能删除最近7天的数据"));

    // Cancelled in the dialog: nothing happens.
    prompter.clear();
    prompter.yes();
    // Yes, then the undo dialog is closed without confirming, so the order stays.
    dialogs.close();
    child<QToolButton>(*screen, "ToolButton4")->click();
    EXPECT_EQ(dm->scalar("SELECT count(*) FROM dindang").toInt(), 1);

    prompter.clear();
    prompter.yes();
    // The undo dialog shows the serial and the paid amount 30. It is confirmed with a cash refund
    // and a remark.
    dialogs.answer<UndoOrderDialog>([](UndoOrderDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("订单撤消"));
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("20240305BH1"));
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("30"));
        d.chooseRefund(RefundMethod::Cash);
        d.setRemark(QStringLiteral("退货"));
        d.confirm();
    });
    child<QToolButton>(*screen, "ToolButton4")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("订单撤消完毕"));
    // Two messages: the confirmation and the completion.
    EXPECT_EQ(prompter.texts().size(), 2);
    EXPECT_TRUE(column(*screen, 1).isEmpty());
    // The refreshed list is empty, and the points label falls back to 53 − 3 = 50.
    EXPECT_EQ(child<QLabel>(*screen, "jifen")->text().trimmed(), QStringLiteral("50"));

    // The undo log keeps the session's operator, the cash refund wording and the remark.
    const auto log = dm->selectOne("SELECT * FROM undolog");
    ASSERT_TRUE(log);
    EXPECT_EQ(log->text("per"), QStringLiteral("收银员"));
    EXPECT_EQ(log->text("backway"), QStringLiteral("现金退还客户"));
    EXPECT_EQ(log->text("dem"), QStringLiteral("退货"));
    const auto member = dm->selectOne("SELECT * FROM member WHERE cardnum = 'M'");
    // With a cash refund the balance stays at 100, while paycount drops from 30 to 0.
    EXPECT_EQ(member->num("yuer"), 100);
    EXPECT_EQ(member->num("paycount"), 0);
}

TEST_F(HistoryScreenTest, UndoOfAnOrderOlderThanAWeekIsRefusedBeforeTheDialog) {
    // Eight days before the clock is past the 7-day limit.
    addOrder(QStringLiteral("20240226BH1"), clock.now().addDays(-8));
    const auto screen = make<ConsumptionHistoryScreen>();
    lookUp(*screen, QStringLiteral("M"));
    selectRow(*screen, 0);
    prompter.yes();
    child<QToolButton>(*screen, "ToolButton4")->click();
    EXPECT_EQ(prompter.last(), QStringLiteral("只能撤消最近7天的订单"));
    // The refusal comes before any dialog opens, even though a yes was queued.
    EXPECT_TRUE(dialogs.opened().isEmpty());
}

TEST_F(HistoryScreenTest, RechargeAndRedemptionReprintsAndRedemptionLines) {
    // A recharge of 100 plus 10 bonus, taking the balance from 0 to 110.
    dm->insert(QStringLiteral("inpay"), {{"lsh", "20240305CZ1"},
                                         {"cardnum", "M"},
                                         {"pay", 100},
                                         {"pay2", 10},
                                         {"oldhave", 0},
                                         {"nowhave", 110},
                                         {"mytime", clock.now()},
                                         {"per", "甲"}});
    // A redemption header and its one line, for gift G1 at 30 points.
    dm->insert(QStringLiteral("getliping"), {{"lsh", "20240305LP1"},
                                             {"cardnum", "M"},
                                             {"outjifen", 30},
                                             {"gettime", clock.now()},
                                             {"per", "甲"}});
    dm->insert(QStringLiteral("getlpminxi"), {{"lsh", "20240305LP1"},
                                              {"cardnum", "M"},
                                              {"sid", "G1"},
                                              {"sname", "购物袋"},
                                              {"willjifen", 30},
                                              {"getnum", 1},
                                              {"getper", "甲"}});

    const auto recharges = make<RechargeHistoryScreen>();
    lookUp(*recharges, QStringLiteral("M"));
    // In the recharge list the serial is column 8.
    ASSERT_EQ(column(*recharges, 8), QStringList({"20240305CZ1"}));
    // Three clicks: with nothing selected, with a row but a blank card, then with both. Only the
    // last produces a receipt. It may be printed or previewed, which is why the two counts are
    // added.
    child<QToolButton>(*recharges, "ToolButton2")->click();
    selectRow(*recharges, 0);
    recharges->lookup().setCardText(QString());
    child<QToolButton>(*recharges, "ToolButton2")->click();
    recharges->lookup().setCardText(QStringLiteral("M"));
    child<QToolButton>(*recharges, "ToolButton2")->click();
    EXPECT_EQ(prompter.texts(), QStringList({"没有在下表中选定任何数据哦", "请输入会员卡号"}));
    ASSERT_EQ(receipts.printed.size() + receipts.previewed.size(), 1);

    prompter.clear();
    const auto redemptions = make<RedemptionHistoryScreen>();
    lookUp(*redemptions, QStringLiteral("M"));
    // The redemption lines use the same dialog class with its own object name and title.
    dialogs.answer<OrderLinesDialog>([](OrderLinesDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("Tmyviewex"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("兑换记录明细"));
        ASSERT_EQ(d.grid()->rowCount(), 1);
        EXPECT_EQ(d.grid()->item(0, 2)->text(), QStringLiteral("购物袋"));
    });
    emit redemptions->list().rowActivated(0);
    selectRow(*redemptions, 0);
    child<QToolButton>(*redemptions, "ToolButton2")->click();
    // With a row selected, the redemption reprint raises no message and adds the second receipt.
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(receipts.printed.size() + receipts.previewed.size(), 2);
}

TEST_F(HistoryScreenTest, PointsHistoryListsEveryChangeAtOnceWhenAsked) {
    // Thirty points changes, one second apart, each adding 1 point, from 0 to 30.
    for (int i = 0; i < 30; ++i)
        dm->insert(QStringLiteral("mingxi"), {{"cardnum", "M"},
                                              {"lsh", "X"},
                                              {"chgdate", clock.now().addSecs(i)},
                                              {"oldnum", i},
                                              {"chgnum", 1},
                                              {"endnum", i + 1},
                                              {"dem", "积分"}});
    const auto screen = make<PointsHistoryScreen>();
    screen->lookup().setCardText(QStringLiteral("M"));
    // Ticking CheckBox1 with a card typed runs the search by itself, with no lookup click. All 30
    // rows come back, not one page.
    child<QCheckBox>(*screen, "CheckBox1")->setChecked(true);
    const QStringList after = column(*screen, 4);
    ASSERT_EQ(after.size(), 30);
    // The first row's column 4 reads 30, the endnum of the newest change, so the newest change
    // comes first.
    EXPECT_EQ(after.front(), QStringLiteral("30"));
}

// Records report titles instead of showing or printing reports.
class TitleRecorder final : public ReportSink {
public:
    void show(const Report& report) override { titles << report.title(); }
    QStringList titles;
};

// The list prints under its own title, and new columns are read when the
// column dialog closes.
TEST_F(HistoryScreenTest, ConsumptionListPrintsAndTakesNewColumns) {
    addOrder(QStringLiteral("20240305BH1"), clock.now());
    const auto screen = make<ConsumptionHistoryScreen>();
    TitleRecorder sink;
    screen->setReportSink(sink);
    lookUp(*screen, QStringLiteral("M"));
    child<QToolButton>(*screen, "ToolButton2")->click();
    EXPECT_EQ(sink.titles, QStringList({"会员交易记录"}));

    // Stands in for the user's choice in the column dialog by storing three columns while the
    // dialog is open.
    dialogs.answer<HistoryColumnDialog>([](HistoryColumnDialog&) {
        ASSERT_TRUE(settings::DisplayedColumns::write(settings::DisplayedColumns::List::History,
                                                      {"lsh", "memname", "dopay"}));
    });
    // After the dialog closes, the list is rebuilt with the row-number column plus the three
    // chosen columns, and no rows until the next search.
    child<QToolButton>(*screen, "ToolButton3")->click();
    QAbstractItemModel* model = screen->list().grid().model();
    QStringList headings;
    for (int c = 0; c < model->columnCount(); ++c)
        headings << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headings, QStringList({"序号", "流水号", "会员姓名", "实付金额"}));
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(screen->list().grid().columnWidth(0), 60);
    EXPECT_EQ(screen->list().grid().columnWidth(3), 100);
}

// The balance history of a card, typed and looked up: where each change came
// from and who made it, printed under its own title.
TEST_F(HistoryScreenTest, BalanceHistoryShowsEachChangeWithItsKindAndOperatorAndPrints) {
    // Posts a recharge of 50 plus 5 bonus by 店长, taking M's balance from 100 to 155.
    ASSERT_TRUE(RechargePosting(*dm).post({QStringLiteral("M"), 50, 5, {}, QStringLiteral("店长")}, clock));
    const auto screen = make<BalanceHistoryScreen>();
    TitleRecorder sink;
    screen->setReportSink(sink);
    // Types into the card box and clicks the search button through QTest, as a user would.
    QTest::keyClicks(child<QLineEdit>(*screen, "re1"), QStringLiteral("M"));
    QTest::mouseClick(child<QPushButton>(*screen, "sb1"), Qt::LeftButton);
    QAbstractItemModel* model = screen->list().grid().model();
    QStringList headings, first;
    for (int c = 0; c < model->columnCount(); ++c) {
        headings << model->headerData(c, Qt::Horizontal).toString();
        first << model->index(0, c).data().toString();
    }
    EXPECT_EQ(headings, QStringList({"序号", "变化时间", "流水号", "原有余额", "变化金额", "变化后余额",
                                     "类别", "操作员", "描述"}));
    ASSERT_EQ(model->rowCount(), 1);
    // Skipping the row number and time, the row reads serial, 100 before, 55 change, 155 after,
    // kind, operator and description.
    EXPECT_EQ(first.mid(2).join('|').toStdString(), "20240305CZ1|100|55|155|充值|店长|充50, 送 5,");
    QTest::mouseClick(child<QToolButton>(*screen, "ToolButton3"), Qt::LeftButton);
    EXPECT_EQ(sink.titles, QStringList({"会员余额变化明细"}));
}

// The member form shows a link beside the balance that opens the member's
// balance history.
TEST_F(HistoryScreenTest, MemberFormLinksItsBalanceToTheBalanceHistory) {
    ASSERT_TRUE(RechargePosting(*dm).post({QStringLiteral("M"), 50, 0, {}, QStringLiteral("店长")}, clock));
    // The form reaches the balance history through this static hook. It is reset after the test so
    // other tests do not inherit it.
    MemberFormDialog::setBalanceHistoryOpener(openBalanceHistory);
    int listed = -1;
    // Nested answers: while the member form is open, an answer for the history window is
    // registered, and then the link is clicked.
    dialogs.answer<MemberFormDialog>([&](MemberFormDialog& form) {
        auto* link = child<LinkLabel>(form, "balanceLink");
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(link->isVisibleTo(&form));
        dialogs.answer<QDialog>([&](QDialog& window) {
            EXPECT_EQ(window.windowTitle(), QStringLiteral("余额变化明细"));
            auto* history = window.findChild<BalanceHistoryScreen*>();
            ASSERT_NE(history, nullptr);
            // The history window opens with M's card already filled in and listed.
            EXPECT_EQ(history->lookup().cardText(), QStringLiteral("M"));
            listed = history->list().grid().model()->rowCount();
        });
        QTest::mouseClick(link, Qt::LeftButton);
    });
    // Opens M's form in view mode. listed stays −1 unless the history window opened and counted
    // its rows.
    MemberFormDialog::openFor(*dm, prompter, clock, dialogs, &session, QStringLiteral("M"), kViewMember,
                              nullptr);
    MemberFormDialog::setBalanceHistoryOpener({});
    EXPECT_EQ(listed, 1);
}

TEST_F(HistoryScreenTest, PointsHistoryOpensTheMemberViewOnly) {
    const auto screen = make<PointsHistoryScreen>();
    // With no card typed, the click opens no member form.
    child<QToolButton>(*screen, "ToolButton2")->click(); // no card: nothing
    screen->lookup().setCardText(QStringLiteral("M"));
    dialogs.answer<MemberFormDialog>([](MemberFormDialog& form) {
        EXPECT_EQ(form.mode(), kViewMember);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("查看会员资料"));
    });
    child<QToolButton>(*screen, "ToolButton2")->click();
    // One dialog in total shows that only the second click opened the form.
    EXPECT_EQ(dialogs.opened().size(), 1);
}

} // namespace
} // namespace vd::test
