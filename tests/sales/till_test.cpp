#include "data/data_module.h"
#include "golden.h"
#include "loopback_printer.h"
#include "members/member_fixture.h"
#include "reports/pdf_output.h"
#include "sales/escpos_writer.h"
#include "sales/recharge_posting.h"
#include "sales/redemption_posting.h"
#include "sales/sale_posting.h"
#include "sales/sale_reversal.h"
#include "sales/sales_screens.h"
#include "sales/till_figures.h"
#include "sales/till_report.h"
#include "sales/till_screen.h"
#include "support/operator_input.h"
#include "support/scripted_prompter.h"
#include "ui/screen_registry.h"
#include "util/clock.h"
#include "util/codepage.h"
#include "util/values.h"

#include "../reports/readers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>
#include <memory>

namespace vd::test {
namespace {

const QDate kDay(2024, 3, 5);

QDateTime at(int hour, int minute, int second = 0, int days = 0) {
    return QDateTime(kDay.addDays(days), QTime(hour, minute, second));
}

// The figures as one readable text, so that a failure shows every figure.
std::string describe(const TillFigures& f) {
    const auto sum = [](const char* name, const TillSum& s) {
        return QStringLiteral("%1 %2/%3\n").arg(QString::fromUtf8(name)).arg(s.count).arg(fenText(s.fen));
    };
    return (sum("现金消费", f.cashSales) + sum("其它方式消费", f.otherSales) +
            sum("余额消费", f.balanceSales) + sum("已撤消", f.undoneSales) + sum("会员充值", f.recharges) +
            sum("赠送金额", f.bonus) + sum("撤消现金退款", f.cashRefunds) +
            sum("撤消退回卡内", f.cardRefunds))
        .toStdString();
}

// A day at the counter of two operators, 店长 and 收银员, on 5 March 2024, every
// posting through the posting services at its own time:
//
//   yesterday 23:59:59 店长 sells 15.00 in cash to B (outside the day)
//   08:30 收银员 undoes that sale, the 15.00 back in cash
//   09:00 店长 recharges A 300 with a bonus of 50
//   09:30 收银员 recharges B 100 (the operator stored as " 收银员 ")
//   10:00 店长 sells 88.80 in cash to A
//   10:30 收银员 sells 120.35 from A's card balance
//   11:00 店长 sells 45.10 to B by another method
//   11:30 收银员 sells 30.05 in cash to B; 12:00 店长 undoes it in cash
//   12:30 店长 sells 20.20 from A's card; 13:00 收银员 undoes it to the card
//   14:00 店长 redeems a gift for A's points (no money)
//   tomorrow 00:00:00 店长 recharges A 1000 with 100 bonus (outside the day)
class TillTest : public MemberDbTest {
protected:
    void SetUp() override {
        MemberDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addMember(QStringLiteral("A"), QStringLiteral("王小明"));
        addMember(QStringLiteral("B"), QStringLiteral("李小红"));
        dm->exec(QStringLiteral("UPDATE member SET isen = 0, jifen = 0"));
        dm->exec(QStringLiteral("INSERT INTO huliping (sid, name, jifen, outhave, nowhave, tnum, dem) "
                                "VALUES ('G1', '雨伞', 10, 0, 5, 5, '')"));

        const QString yesterday = sell(at(23, 59, 59, -1), "B", 15.00, PaymentMethod::Cash, "店长");
        undo(at(8, 30), yesterday, RefundMethod::Cash, "收银员");
        recharge(at(9, 0), "A", 300, 50, "店长");
        recharge(at(9, 30), "B", 100, 0, " 收银员 ");
        sell(at(10, 0), "A", 88.80, PaymentMethod::Cash, "店长", 88);
        sell(at(10, 30), "A", 120.35, PaymentMethod::CardBalance, "收银员");
        sell(at(11, 0), "B", 45.10, PaymentMethod::Other, "店长");
        undo(at(12, 0), sell(at(11, 30), "B", 30.05, PaymentMethod::Cash, "收银员"), RefundMethod::Cash,
             "店长");
        undo(at(13, 0), sell(at(12, 30), "A", 20.20, PaymentMethod::CardBalance, "店长"),
             RefundMethod::ToCard, "收银员");
        clock.set(at(14, 0));
        const PostingOutcome redeemed = RedemptionPosting(*dm).post(
            {QStringLiteral("A"), {{"G1", "雨伞", 10, 1}}, QStringLiteral("店长")}, clock);
        ASSERT_TRUE(redeemed.done) << redeemed.message.toStdString();
        recharge(at(0, 0, 0, 1), "A", 1000, 100, "店长");
        clock.set(at(20, 0));
    }

    QString sell(const QDateTime& when, const char* card, double paid, PaymentMethod payment, const char* per,
                 double points = 0) {
        clock.set(when);
        SaleRequest request;
        request.card = QString::fromUtf8(card);
        request.total = request.paid = paid;
        request.points = points;
        request.payment = payment;
        request.operatorName = QString::fromUtf8(per);
        const PostingOutcome outcome =
            SalePosting(*dm, [] { return PostingParameters{}; }).post(request, clock);
        EXPECT_TRUE(outcome.done) << outcome.message.toStdString();
        return outcome.serial;
    }
    void undo(const QDateTime& when, const QString& serial, RefundMethod refund, const char* per) {
        clock.set(when);
        const PostingOutcome outcome =
            SaleReversal(*dm).reverse({serial, refund, QString(), QString::fromUtf8(per)}, clock);
        EXPECT_TRUE(outcome.done) << outcome.message.toStdString();
    }
    void recharge(const QDateTime& when, const char* card, double amount, double bonus, const char* per) {
        clock.set(when);
        const PostingOutcome outcome = RechargePosting(*dm).post(
            {QString::fromUtf8(card), amount, bonus, QString(), QString::fromUtf8(per)}, clock);
        EXPECT_TRUE(outcome.done) << outcome.message.toStdString();
    }

    // The change of every balance in the period, from the balance history.
    qint64 balanceChangeFen(const StatisticsPeriod& period, const QString& per) {
        QString sql =
            QStringLiteral("SELECT chgnum FROM yuerminxi WHERE ") + StatisticsPeriod::condition("chgdate");
        QVariantList params = period.params();
        if (!per.isEmpty()) {
            sql += QStringLiteral(" AND TRIM(per) = ?");
            params << per;
        }
        qint64 fen = 0;
        for (const Row& row : dm->select(sql, params))
            fen += qRound64(row.num(QStringLiteral("chgnum")) * 100);
        return fen;
    }

    FixedClock clock{at(8, 0)};
};
VD_ON_BOTH_BACKENDS(TillTest);

// Every figure to the fen, for every operator and for each one, over the day,
// the day before and the two days together. Sales count on the day they were
// paid for the operator who sold them, undone or not; undos on the day of the
// undo for the operator who did it. What the figures say moved on the cards
// agrees with the balance history, and the operators' drawers add up to the
// shop's.
TEST_P(TillTest, FiguresOfAMixedDayToTheFen) {
    const StatisticsPeriod day{kDay, kDay};
    const StatisticsPeriod before{kDay.addDays(-1), kDay.addDays(-1)};
    const StatisticsPeriod both{kDay.addDays(-1), kDay};
    const struct {
        StatisticsPeriod period;
        const char* per;
        TillFigures expected;
        qint64 expectedCash;
    } cases[] = {
        {day,
         "",
         {.cashSales = {2, 11885},
          .otherSales = {1, 4510},
          .balanceSales = {2, 14055},
          .undoneSales = {2, 5025},
          .recharges = {2, 40000},
          .bonus = {1, 5000},
          .cashRefunds = {2, 4505},
          .cardRefunds = {1, 2020}},
         47380},
        {day,
         "店长",
         {.cashSales = {1, 8880},
          .otherSales = {1, 4510},
          .balanceSales = {1, 2020},
          .undoneSales = {1, 2020},
          .recharges = {1, 30000},
          .bonus = {1, 5000},
          .cashRefunds = {1, 3005}},
         35875},
        {day,
         "收银员",
         {.cashSales = {1, 3005},
          .balanceSales = {1, 12035},
          .undoneSales = {1, 3005},
          .recharges = {1, 10000},
          .cashRefunds = {1, 1500},
          .cardRefunds = {1, 2020}},
         11505},
        {day, "nobody", {}, 0},
        {before, "", {.cashSales = {1, 1500}, .undoneSales = {1, 1500}}, 1500},
        {both,
         "店长",
         {.cashSales = {2, 10380},
          .otherSales = {1, 4510},
          .balanceSales = {1, 2020},
          .undoneSales = {2, 3520},
          .recharges = {1, 30000},
          .bonus = {1, 5000},
          .cashRefunds = {1, 3005}},
         37375},
    };
    for (const auto& c : cases) {
        const QString per = QString::fromUtf8(c.per);
        SCOPED_TRACE(formatDate(c.period.first).toStdString() + " " + c.per);
        const TillFigures f = readTillFigures(*dm, {c.period, per});
        EXPECT_EQ(describe(f), describe(c.expected));
        EXPECT_EQ(f.expectedCashFen(), c.expectedCash);
        EXPECT_EQ(balanceChangeFen(c.period, per),
                  f.recharges.fen + f.bonus.fen - f.balanceSales.fen + f.cardRefunds.fen);
    }

    const TillFigures all = readTillFigures(*dm, {day, {}});
    const TillFigures boss = readTillFigures(*dm, {day, QStringLiteral("店长")});
    const TillFigures clerk = readTillFigures(*dm, {day, QStringLiteral("收银员")});
    EXPECT_EQ(boss.expectedCashFen() + clerk.expectedCashFen(), all.expectedCashFen());
    EXPECT_EQ(boss.takenFen() + clerk.takenFen(), all.takenFen());

    // The lines every output shows, in order, from the same figures.
    QStringList shown;
    for (const TillLine& line : tillLines(all))
        shown << QStringList{line.section, line.item, line.count, line.amount}.join(u'|');
    EXPECT_EQ(shown,
              (QStringList{"收入|现金消费|2|118.85", "收入|其它方式消费|1|45.10", "收入|会员充值|2|400.00",
                           "收入|收入合计||563.95", "支出|撤消现金退款|2|45.05", "钱箱|应有现金||473.80",
                           "不涉及现金|余额消费|2|140.55", "不涉及现金|撤消退回卡内|1|20.20",
                           "不涉及现金|赠送金额|1|50.00", "说明|消费中含已撤消订单|2|50.25"}));

    // The operators to choose from: whoever posted in the period, trimmed, and
    // the system's users.
    const QStringList operators = tillOperators(*dm, day);
    EXPECT_EQ(operators.count(QStringLiteral("店长")), 1);
    EXPECT_EQ(operators.count(QStringLiteral("收银员")), 1);
    EXPECT_FALSE(operators.contains(QString()));
    EXPECT_FALSE(tillOperators(*dm, before).contains(QStringLiteral("收银员")));
}

TEST(TillTextTest, AmountsShowTwoDecimals) {
    const struct {
        qint64 fen;
        const char* text;
    } cases[] = {{0, "0.00"}, {5, "0.05"}, {-30, "-0.30"}, {123450, "1234.50"}, {-100, "-1.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(fenText(c.fen), QString::fromLatin1(c.text)) << c.fen;
}

// The shift slip as the roll printer gets it: the golden text was read through
// by hand (labels left, amounts right on 32 columns, the refund as money out,
// the undone orders noted). On either paper every line fits and no character
// is cut.
TEST(TillTextTest, ShiftSlipFitsTheRollPaper) {
    const TillFigures f{.cashSales = {1, 8880},
                        .otherSales = {1, 4510},
                        .balanceSales = {1, 2020},
                        .undoneSales = {1, 2020},
                        .recharges = {1, 30000},
                        .bonus = {1, 5000},
                        .cashRefunds = {1, 3005}};
    const TillFilter filter{{kDay, kDay}, QStringLiteral("店长")};
    const QByteArray slip = tillSlip(f, filter, at(20, 5, 9), 32);
    EXPECT_TRUE(matchesGolden(slip, QStringLiteral("till-slip.txt")));
    for (const ReceiptPaper paper : {ReceiptPaper::Mm58, ReceiptPaper::Mm80}) {
        const int columns = paperColumns(paper);
        const QByteArray text = tillSlip(f, filter, at(20, 5, 9), columns);
        const QByteArray stream = escPosReceipt(text, columns, true, false);
        EXPECT_EQ(stream.count('\n'), text.count('\n')) << "no line had to be broken on " << columns;
        for (const QByteArray& line : text.split('\n')) {
            const QByteArray bare = line.endsWith('\r') ? line.chopped(1) : line;
            EXPECT_LE(bare.size(), columns) << readable(bare);
            EXPECT_EQ(toAnsi(fromAnsi(bare)), bare) << readable(bare);
        }
        EXPECT_TRUE(fromAnsi(text).contains(QRegularExpression(QStringLiteral("应有现金 +358\\.75\r\n"))));
    }
}

// The screen, with the operator's keys and clicks.
class TillScreenTest : public TillTest {
protected:
    void SetUp() override {
        TillTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        screen = std::make_unique<TillScreen>(*dm, prompter, clock);
        screen->prepare();
        screen->resize(1000, 600);
        showActive(*screen);
    }
    void TearDown() override {
        screen.reset();
        TillTest::TearDown();
    }
    template <typename T> T* child(const char* name) {
        T* found = screen->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The amount the table shows beside `item`.
    QString shownAmount(const QString& item) {
        auto* table = child<QTableWidget>("ag1");
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 1)->text() == item)
                return table->item(r, 3)->text();
        return QStringLiteral("(no line %1)").arg(item);
    }
    // Moves a date box `days` back with the keys: the box takes the focus as
    // by the Tab key (a mouse press on this date box stepped its year
    // down under the offscreen platform), Tab twice goes on to the day, and
    // Down takes a day off.
    void earlier(const char* box, int days) {
        auto* edit = child<QDateEdit>(box);
        const QDate expected = edit->date().addDays(-days);
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(edit, Qt::Key_Tab);
        QTest::keyClick(edit, Qt::Key_Tab);
        for (int i = 0; i < days; ++i)
            QTest::keyClick(edit, Qt::Key_Down);
        ASSERT_EQ(edit->date(), expected) << box;
    }
    void chooseOperator(const QString& name) {
        auto* box = child<QComboBox>("cb1");
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < box->count() && box->currentText() != name; ++i)
            QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentText(), name);
    }
    void writeFile(const char* name, const QByteArray& bytes) {
        QFile file(path(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    ScriptedPrompter prompter;
    std::unique_ptr<TillScreen> screen;
};
VD_ON_BOTH_BACKENDS(TillScreenTest);

// It opens on today for every operator; the operator and the period chosen
// with the keys give that operator's figures; a reversed period is refused and
// leaves the figures shown; the report and the export carry what is shown.
TEST_P(TillScreenTest, PeriodAndOperatorChosenAtTheScreen) {
    EXPECT_EQ(child<QDateEdit>("rd1")->date(), kDay);
    EXPECT_EQ(child<QDateEdit>("rd2")->date(), kDay);
    EXPECT_EQ(child<QComboBox>("cb1")->currentText(), QStringLiteral("全部操作员"));
    EXPECT_EQ(shownAmount(QStringLiteral("应有现金")), QStringLiteral("473.80"));
    EXPECT_EQ(child<QLabel>("tip")->text(),
              QStringLiteral("统计时间段(2024-03-05---2024-03-05)    操作员：全部操作员"));

    chooseOperator(QStringLiteral("店长"));
    click(child<QToolButton>("sb1"));
    EXPECT_EQ(shownAmount(QStringLiteral("现金消费")), QStringLiteral("88.80"));
    EXPECT_EQ(shownAmount(QStringLiteral("应有现金")), QStringLiteral("358.75"));
    EXPECT_EQ(screen->filter().operatorName, QStringLiteral("店长"));

    earlier("rd1", 1);
    EXPECT_EQ(child<QComboBox>("cb1")->currentText(), QStringLiteral("店长")) << "the choice stays";
    click(child<QToolButton>("sb1"));
    EXPECT_EQ(shownAmount(QStringLiteral("现金消费")), QStringLiteral("103.80"));
    EXPECT_EQ(shownAmount(QStringLiteral("应有现金")), QStringLiteral("373.75"));

    earlier("rd2", 2);
    click(child<QToolButton>("sb1"));
    EXPECT_EQ(prompter.last(), StatisticsPeriod::reversedText());
    EXPECT_EQ(shownAmount(QStringLiteral("应有现金")), QStringLiteral("373.75"));
    const TillFilter shownFilter = screen->filter();
    EXPECT_EQ(shownFilter.period.last, kDay);

    // The report is what the table shows.
    const QString pdf = path(QStringLiteral("till.pdf"));
    PdfSink sink(pdf);
    screen->setReportSink(sink);
    click(child<QToolButton>("SpeedButton3"));
    EXPECT_EQ(sink.error(), QString());
    EXPECT_EQ(sink.lastTitle(), QStringLiteral("收银对账报表"));
    const QString text = pdfText(pdf, 0, true);
    EXPECT_EQ(pdfPages(pdf), 1);
    for (const char* expected : {"收银对账报表", "统计时间段(2024-03-04---2024-03-05)", "店长", "应有现金",
                                 "373.75", "103.80", "撤消现金退款", "30.05"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // The export too.
    const QString book = path(QStringLiteral("till.xlsx"));
    prompter.answer(book);
    click(child<QToolButton>("SpeedButton5"));
    const SheetContent sheet = readSpreadsheet(book);
    ASSERT_EQ(sheet.error, QString());
    EXPECT_TRUE(sheet.cells.contains(QStringList{"钱箱", "应有现金", "", "373.75"}));
    EXPECT_TRUE(sheet.cells.contains(QStringList{"操作员", "店长"}));
    EXPECT_TRUE(sheet.cells.contains(QStringList{"统计时间段", "2024-03-04---2024-03-05"}));
}

// With an ESC/POS printer set up and receipts printed at once, "打印小票" sends
// the slip of what the table shows to the printer, cut, without opening the
// drawer.
TEST_P(TillScreenTest, ShiftSlipGoesToTheReceiptPrinter) {
    chooseOperator(QStringLiteral("收银员"));
    click(child<QToolButton>("sb1"));
    LoopbackPrinter printer(0x12);
    writeFile("mypos.ini", QStringLiteral("[Mypos]\nprtway=2\nprtaddr=%1\npaper=58\nprtcut=1\ndrawer=1\n")
                               .arg(printer.address())
                               .toUtf8());
    writeFile("pubsinfo.ini", "[Mycount]\nprtpos=1\n");
    click(child<QToolButton>("SpeedButton4"));
    const QByteArray slip = tillSlip(screen->figures(), screen->filter(), clock.now(), 32);
    EXPECT_TRUE(fromAnsi(slip).contains(QStringLiteral("收银员")));
    EXPECT_TRUE(fromAnsi(slip).contains(QStringLiteral("115.05")));
    EXPECT_EQ(printer.received(), escpos::kPaperStatusQuery + escPosReceipt(slip, 32, true, false));
    EXPECT_EQ(prompter.texts(), QStringList()) << "nothing to tell";
}

// The screen needs 收银对账权限 (d11): the registry, which every opener goes
// through, refuses it to a user without that right and makes it for one with it.
TEST_P(TillScreenTest, OpensOnlyWithItsRight) {
    ScreenRegistry registry;
    registerSalesScreens(registry);
    EXPECT_EQ(registry.spec(ScreenId::Till).right, kRightTill);
    Session clerk{QStringLiteral("收银员"), false, Rights::all()};
    clerk.rights.d[std::size_t(kRightTill - 1)] = 0;
    ScreenContext context{dm.get(), &prompter, &clock, &clerk, nullptr};
    EXPECT_EQ(registry.make(ScreenId::Till, QStringLiteral("收银对账"), nullptr, context), nullptr);
    EXPECT_TRUE(prompter.last().endsWith(kNoRightMessage)) << prompter.last().toStdString();

    clerk.rights.d[std::size_t(kRightTill - 1)] = 1;
    const std::unique_ptr<QWidget> made(
        registry.make(ScreenId::Till, QStringLiteral("收银对账"), nullptr, context));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->objectName(), QStringLiteral("Tmytill"));
}

} // namespace
} // namespace vd::test
