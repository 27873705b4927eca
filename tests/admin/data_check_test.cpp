/*
 * Checks the data check that audits a shop's database. A fixture builds a small shop only through
 * the posting services and the member store. The check must find that shop clean and give exact
 * counts. Each hand-made corruption, and each schema object the program did not make, must come
 * out as the expected findings in the expected order. The suites run on both backends, and one
 * SQLite test drives the dialog. All postings read the fixture's single fixed clock and its dm
 * handle, so the serial constants depend on the order in which openShop posts.
 */
#include "admin/data_check.h"
#include "admin/data_check_dialog.h"
#include "admin/database_maintenance.h"
#include "db_fixture.h"
#include "demo/demo_data.h"
#include "members/member_store.h"
#include "sales/recharge_posting.h"
#include "sales/redemption_posting.h"
#include "sales/sale_posting.h"
#include "sales/sale_reversal.h"
#include "support/scripted_prompter.h"
#include "util/clock.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace vd::test {
namespace {

// These are the serials the services hand out for openShop's postings. openShop asserts each one,
// so a change in posting order or serial format fails setup, not the corruption cases that name
// them.
const QString kRecharge = QStringLiteral("20240305CZ1");
const QString kCardSale = QStringLiteral("20240305BH1");
const QString kUndone = QStringLiteral("20240305BH2");
const QString kRedemption = QStringLiteral("20240305LP1");

// A small shop written by the services a counter and the member form use:
// B (referred by A) recharges, buys from the card and in cash, redeems two
// gifts, the cash sale is undone, and the operator sets A's points in the
// member form.
class DataCheckFixture : public DbFixture {
protected:
    // Every posting reads this clock, so all serials share one day.
    // ClearedHistoryStillPassesAndKeepsPassing moves it on by a day.
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15))};

    ParameterSource parameterSource() {
        return [] { return PostingParameters{10, false}; };
    }

    void openShop(Backend backend) {
        open(backend);
        // open() can skip the test. Returning here keeps the rest of setup from running on a
        // database that was never opened.
        if (IsSkipped())
            return;
        // Both cards start at zero points and zero balance, so every history chain starts from 0.
        // B's last column names A, and the later test counts a referral credit row next to B's
        // sale.
        for (const auto& [card, referrer] : {std::pair{"A", ""}, {"B", "A"}})
            dm->exec(QStringLiteral("INSERT INTO member (cardnum, name, statu, isen, yuer, paycount, jifen, "
                                    "tuiper) VALUES (?, '顾客', 0, 0, 0, 0, 0, ?)"),
                     {QString::fromLatin1(card), QString::fromLatin1(referrer)});
        // Gift G1 costs 20 points with 10 in stock. The redemption below takes two of them, and
        // GiftStockDoesNotAddUp breaks exactly these stock columns.
        dm->exec(QStringLiteral("INSERT INTO huliping (sid, name, jifen, outhave, nowhave, tnum, dem) "
                                "VALUES ('G1', '保温杯', 20, 0, 10, 10, '')"));

        // The recharge gives B 100 plus 20, so B's balance is 0 + 100 + 20 = 120. Setting the
        // after-balance to 121 is what RechargeDoesNotAddUp and the dialog test rely on.
        ASSERT_EQ(RechargePosting(*dm)
                      .post({QStringLiteral("B"), 100, 20, {}, QStringLiteral("店长")}, clock)
                      .serial,
                  kRecharge);
        // Paying 50 from the card takes B's balance from 120 to 70. BalanceRowDoesNotAddUp sets
        // that row's end to 71 to break it.
        ASSERT_EQ(sale(50, PaymentMethod::CardBalance), kCardSale);
        // This cash sale is undone below, so its serial appears in undolog. The duplicate-number
        // cases reuse it.
        ASSERT_EQ(sale(30, PaymentMethod::Cash), kUndone);
        // Two G1 gifts at 20 points each come to 40 points. RedemptionPointsDifferFromLines
        // changes the line count to 3, so the lines no longer match the order.
        ASSERT_EQ(RedemptionPosting(*dm, parameterSource())
                      .post({QStringLiteral("B"),
                             {{QStringLiteral("G1"), QStringLiteral("保温杯"), 20, 2}},
                             QStringLiteral("店长")},
                            clock)
                      .serial,
                  kRedemption);
        ASSERT_TRUE(
            SaleReversal(*dm).reverse({kUndone, RefundMethod::Cash, {}, QStringLiteral("店长")}, clock));

        // The operator sets A's points to 500 through the member form's store. This is the single
        // manual points change the clean report counts.
        MemberValues a;
        a.cardnum = QStringLiteral("A");
        a.name = QStringLiteral("王小明");
        a.jifen = 500;
        ASSERT_EQ(
            MemberStore(*dm, clock).change(a, std::nullopt, Rights::all(), MemberStore::Figures{0, 0, 5}),
            MemberStore::Outcome::Saved);
    }

    // Each sale is to card B, with total, paid and points all equal to the amount, and a single
    // line of product P1 at that price, quantity 1. The serial returned is what openShop compares
    // with its constants.
    QString sale(double amount, PaymentMethod payment) {
        SaleRequest request;
        request.card = QStringLiteral("B");
        request.total = request.paid = request.points = amount;
        request.payment = payment;
        request.lines = {
            {QStringLiteral("P1"), QStringLiteral("洗车"), QString::number(amount), QStringLiteral("1"), {}}};
        return SalePosting(*dm, parameterSource()).post(request, clock).serial;
    }
};

class DataCheckTest : public DataCheckFixture, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override { openShop(GetParam()); }
};
VD_ON_BOTH_BACKENDS(DataCheckTest);

TEST_P(DataCheckTest, ShopWrittenByTheServicesPasses) {
    const DataCheckReport report = DataCheck(*dm).run();
    EXPECT_TRUE(report.clean()) << report.text().toStdString();
    EXPECT_EQ(report.members, 2);
    EXPECT_EQ(report.pointsRows, 8);
    EXPECT_EQ(report.manualChanges, 1);
    EXPECT_EQ(report.balanceRows, 2);
    EXPECT_EQ(report.text(),
              "数据检查完毕，未发现问题（会员 2 个，积分记录 8 条，其中手工修改积分 1 条；余额记录 2 条）。");
}

TEST_P(DataCheckTest, ClearedHistoryStillPassesAndKeepsPassing) {
    // The clearing cuts every chain: what is left starts at a carried-forward
    // row from 0, which the check takes as the start.
    HistoryClearing(*dm).clear(clock.now().addSecs(1));
    EXPECT_TRUE(DataCheck(*dm).run().clean());

    // A day later, a sale and a recharge must extend the chains from the carried-forward rows
    // without a break.
    clock.set(clock.now().addDays(1));
    ASSERT_FALSE(sale(12, PaymentMethod::CardBalance).isEmpty());
    ASSERT_TRUE(RechargePosting(*dm).post({QStringLiteral("A"), 10, 0, {}, {}}, clock));
    const DataCheckReport report = DataCheck(*dm).run();
    EXPECT_TRUE(report.clean()) << report.text().toStdString();
    EXPECT_EQ(report.pointsRows, 4); // two carried forward, the sale and its referral credit
}

TEST_P(DataCheckTest, DemoShopsPass) {
    // Demo data filled in bulk and filled by posting must both pass. Each round replaces dm with a
    // fresh, empty database, so the openShop shop is not mixed in.
    for (const bool bulk : {false, true}) {
        SCOPED_TRACE(bulk ? "bulk" : "posted");
        reopenEmpty();
        dm = another(true);
        DemoPlan plan;
        plan.bulk = bulk;
        plan.members = 40;
        plan.sales = 400;
        plan.recharges = 120;
        plan.redemptions = 60;
        plan.days = 20;
        fillDemoData(*dm, clock, plan);
        const DataCheckReport report = DataCheck(*dm).run();
        EXPECT_TRUE(report.clean()) << report.text().toStdString();
        EXPECT_GT(report.pointsRows, 400);
    }
}

// One rule broken by hand, and what the check must say about it.
struct Expected {
    const char* rule;
    const char* card;
    const char* serial;
};

struct CorruptionCase {
    const char* name;
    std::vector<const char*> statements;
    std::vector<Expected> found; // every violation, in the order reported
};

// gtest prints each parameter through this function, so failure messages and listings show the
// case name instead of the struct's bytes.
void PrintTo(const CorruptionCase& c, std::ostream* os) {
    *os << c.name;
}

// One change breaks one rule. A broken row can also break continuity further on. Setting BH1's
// points end to 51 breaks that row's own sum, and it breaks the next row, BH2, which still starts
// from the old end. Shifting LP1 up by 5 breaks LP1's link to the row before it and BH2's link to
// LP1. Deleting LP1's row leaves only BH2 disconnected. An empty card or serial means the rule
// reports none.
const CorruptionCase kCorruptions[] = {
    {"PointsOffTheirHistory",
     {"UPDATE member SET jifen = jifen + 1 WHERE cardnum = 'B'"},
     {{"积分与积分记录不符", "B", "20240305BH2"}}},
    {"HistoryRowDoesNotAddUp",
     {"UPDATE mingxi SET endnum = 51 WHERE cardnum = 'B' AND lsh = '20240305BH1'"},
     {{"积分记录计算不符", "B", "20240305BH1"}, {"积分记录不连续", "B", "20240305BH2"}}},
    {"HistoryRowShifted",
     {"UPDATE mingxi SET oldnum = oldnum + 5, endnum = endnum + 5 WHERE lsh = '20240305LP1'"},
     {{"积分记录不连续", "B", "20240305LP1"}, {"积分记录不连续", "B", "20240305BH2"}}},
    {"HistoryRowLost",
     {"DELETE FROM mingxi WHERE lsh = '20240305LP1'"},
     {{"积分记录不连续", "B", "20240305BH2"}}},
    {"BalanceOffItsHistory",
     {"UPDATE member SET yuer = yuer + 10 WHERE cardnum = 'B'"},
     {{"余额与余额记录不符", "B", "20240305BH1"}}},
    {"BalanceRowDoesNotAddUp",
     {"UPDATE yuerminxi SET endnum = 71 WHERE lsh = '20240305BH1'"},
     {{"余额记录计算不符", "B", "20240305BH1"}, {"余额与余额记录不符", "B", "20240305BH1"}}},
    {"BalanceRowLost",
     {"DELETE FROM yuerminxi WHERE lsh = '20240305CZ1'"},
     {{"余额记录不连续", "B", "20240305BH1"}}},
    {"RechargeDoesNotAddUp", {"UPDATE inpay SET nowhave = 121"}, {{"充值前后余额不符", "B", "20240305CZ1"}}},
    {"RedemptionPointsDifferFromLines",
     {"UPDATE getlpminxi SET getnum = 3"},
     {{"兑换积分与明细不符", "B", "20240305LP1"}}},
    {"SaleLinesWithoutOrder", {"DELETE FROM dindang"}, {{"消费明细缺少订单", "", "20240305BH1"}}},
    {"RedemptionLinesWithoutOrder", {"DELETE FROM getliping"}, {{"兑换明细缺少订单", "B", "20240305LP1"}}},
    {"RechargeNumberTwice",
     {"DROP INDEX ux_inpay_lsh", "INSERT INTO inpay (lsh, cardnum, pay, pay2, oldhave, nowhave) VALUES "
                                 "('20240305CZ1', 'A', 1, 0, 0, 1)"},
     {{"流水号重复", "A", "20240305CZ1"}}},
    {"SaleTakesAnUndoneNumber",
     {"INSERT INTO dindang (lsh, cardnum) VALUES ('20240305BH2', 'B')"},
     {{"流水号重复", "B", "20240305BH2"}}},
    {"OrderUndoneTwice",
     {"INSERT INTO undolog (lsh, cardnum) VALUES ('20240305BH2', 'B')"},
     {{"流水号重复", "B", "20240305BH2"}}},
    {"CardTwice",
     {"INSERT INTO member (cardnum, name, jifen, yuer) SELECT cardnum, name, jifen, yuer FROM member "
      "WHERE cardnum = 'A'"},
     {{"会员卡号重复", "A", ""}}},
    {"GiftStockDoesNotAddUp", {"UPDATE huliping SET nowhave = nowhave - 1"}, {{"礼品库存不符", "", ""}}},
    // The statistics read a period's figures from the day totals.
    {"DayTotalOffItsRows",
     {"UPDATE daytotal SET amount = amount + 1 WHERE id = (SELECT min(id) FROM daytotal WHERE kind = "
      "'dindang')"},
     {{"每日汇总不符", "", ""}}},
};

// Every backend is combined with every case. SetUp builds the shop on the backend half of the
// parameter before the case's statements run.
class DataCheckCorruptionTest : public DataCheckFixture,
                                public ::testing::WithParamInterface<std::tuple<Backend, CorruptionCase>> {
protected:
    void SetUp() override { openShop(std::get<0>(GetParam())); }
};

TEST_P(DataCheckCorruptionTest, EachBrokenRuleIsFoundWithItsCardAndSerial) {
    const CorruptionCase& c = std::get<1>(GetParam());
    // Statements run in list order. RechargeNumberTwice must drop the unique index before it
    // inserts the duplicate serial.
    for (const char* statement : c.statements)
        dm->exec(QString::fromUtf8(statement));
    const DataCheckReport report = DataCheck(*dm).run();
    QStringList found, expected;
    // Each finding becomes one rule|card|serial line, and the lines are compared as one string.
    // This checks count, content and order at once, and a mismatch shows as a readable diff next
    // to the report text.
    for (const DataViolation& v : report.violations)
        found << QStringLiteral("%1|%2|%3").arg(v.rule, v.card, v.serial);
    for (const Expected& e : c.found)
        expected << QStringLiteral("%1|%2|%3")
                        .arg(QString::fromUtf8(e.rule), QString::fromUtf8(e.card),
                             QString::fromUtf8(e.serial));
    EXPECT_EQ(found.join('\n').toStdString(), expected.join('\n').toStdString())
        << report.text().toStdString();
    // The report heading carries the number of findings, here taken from the expected list.
    EXPECT_TRUE(
        report.text().startsWith(QStringLiteral("数据检查完毕，发现 %1 处问题：").arg(expected.size())));
}

INSTANTIATE_TEST_SUITE_P(Cases, DataCheckCorruptionTest,
                         ::testing::Combine(::testing::Values(Backend::Sqlite, Backend::Postgres),
                                            ::testing::ValuesIn(kCorruptions)),
                         [](const auto& info) {
                             // Test names join the backend name and the case name with an
                             // underscore. Case names use only ASCII letters, which gtest accepts
                             // in names.
                             return std::string(backendName(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

// Objects another program put into the shop's database, and objects of the
// program that went missing: the check (and so --verify) names each, on each
// backend with its own statements. A column the shop added is no finding.
struct SchemaCase {
    const char* name;
    std::vector<const char*> sqlite;
    std::vector<const char*> postgres;
    std::vector<const char*> sqliteFound; // rule|object, in the order reported
    std::vector<const char*> postgresFound;
};

void PrintTo(const SchemaCase& c, std::ostream* os) {
    *os << c.name;
}

// Postgres needs a function behind each trigger and a rule where SQLite has none, so each backend
// has its own statements and findings. A trigger whose name is the program's but whose body was
// changed is reported as foreign. On Postgres, only its function is named. ViewAndTable reports
// the two objects in a different order on each backend. ShopColumn expects no finding at all.
const SchemaCase kSchemaCases[] = {
    {"ForeignTrigger",
     {"CREATE TRIGGER evil AFTER INSERT ON dindang BEGIN INSERT INTO admin (name, pass, whatdo) "
      "VALUES ('intruder', 'known', 0); END"},
     {"CREATE FUNCTION evil() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN INSERT INTO admin (name, pass, "
      "whatdo) VALUES ('intruder', 'known', 0); RETURN NULL; END $$",
      "CREATE TRIGGER evil AFTER INSERT ON dindang FOR EACH ROW EXECUTE FUNCTION evil()"},
     {"本程序以外的数据库对象|触发器 evil（表 dindang）"},
     {"本程序以外的数据库对象|触发器 evil（表 dindang）", "本程序以外的数据库对象|函数 evil"}},
    {"DayTotalTriggerChanged",
     {"DROP TRIGGER tr_inpay_daytotal_insert", "CREATE TRIGGER tr_inpay_daytotal_insert AFTER INSERT ON "
                                               "inpay BEGIN UPDATE member SET yuer = yuer + 1000; "
                                               "END"},
     {"CREATE OR REPLACE FUNCTION vd_daytotal_inpay() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
      "UPDATE member SET yuer = yuer + 1000; RETURN NULL; END $$"},
     {"本程序以外的数据库对象|触发器 tr_inpay_daytotal_insert（表 inpay）"},
     {"本程序以外的数据库对象|函数 vd_daytotal_inpay"}},
    {"ViewAndTable",
     {"CREATE VIEW cards AS SELECT cardnum, pass FROM member", "CREATE TABLE spare (x INTEGER)"},
     {"CREATE VIEW cards AS SELECT cardnum, pass FROM member", "CREATE TABLE spare (x INTEGER)"},
     {"本程序以外的数据库对象|数据表 spare", "本程序以外的数据库对象|视图 cards"},
     {"本程序以外的数据库对象|视图 cards", "本程序以外的数据库对象|数据表 spare"}},
    {"ForeignColumnAndRule",
     {"ALTER TABLE dindang ADD COLUMN note TEXT"},
     {"ALTER TABLE dindang ADD COLUMN note TEXT",
      "CREATE RULE keep AS ON DELETE TO member DO INSTEAD NOTHING"},
     {"本程序以外的数据库对象|数据表 dindang 的字段 note"},
     {"本程序以外的数据库对象|数据表 dindang 的字段 note", "本程序以外的数据库对象|规则 keep（表 member）"}},
    {"DayTotalTriggerMissing",
     {"DROP TRIGGER tr_dindang_daytotal_insert"},
     {"DROP TRIGGER tr_dindang_daytotal ON dindang"},
     {"缺少数据库对象|触发器 tr_dindang_daytotal_insert"},
     {"缺少数据库对象|触发器 tr_dindang_daytotal"}},
    {"ShopColumn",
     {"ALTER TABLE member ADD COLUMN u_colour TEXT"},
     {"ALTER TABLE member ADD COLUMN u_colour TEXT"},
     {},
     {}},
};

class DataCheckSchemaTest : public DataCheckFixture,
                            public ::testing::WithParamInterface<std::tuple<Backend, SchemaCase>> {
protected:
    void SetUp() override { openShop(std::get<0>(GetParam())); }
};

TEST_P(DataCheckSchemaTest, ObjectsThatAreNotTheProgramsAreNamed) {
    const SchemaCase& c = std::get<1>(GetParam());
    // The current backend chooses both the statements and, below, the expected findings.
    for (const char* statement : isSqlite() ? c.sqlite : c.postgres)
        dm->exec(QString::fromUtf8(statement));
    const DataCheckReport report = DataCheck(*dm).run();
    QStringList found, expected;
    for (const DataViolation& v : report.violations)
        found << QStringLiteral("%1|%2").arg(v.rule, v.detail);
    for (const char* e : isSqlite() ? c.sqliteFound : c.postgresFound)
        expected << QString::fromUtf8(e);
    EXPECT_EQ(found.join('\n').toStdString(), expected.join('\n').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cases, DataCheckSchemaTest,
                         ::testing::Combine(::testing::Values(Backend::Sqlite, Backend::Postgres),
                                            ::testing::ValuesIn(kSchemaCases)),
                         [](const auto& info) {
                             return std::string(backendName(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

// text() joins the rule, the card, the serial and then the detail after a colon. The second case
// shows that an empty card leaves out the card label completely.
TEST(DataViolationText, NamesTheRuleCardAndSerial) {
    EXPECT_EQ((DataViolation{QStringLiteral("充值前后余额不符"), QStringLiteral("B"), kRecharge,
                             QStringLiteral("原余额 0 + 充值 100 + 赠送 20 ≠ 充值后余额 121")}
                   .text()),
              "充值前后余额不符 卡号 B 流水号 20240305CZ1：原余额 0 + 充值 100 + 赠送 20 ≠ 充值后余额 121");
    EXPECT_EQ((DataViolation{QStringLiteral("消费明细缺少订单"), {}, kCardSale, QStringLiteral("x")}.text()),
              "消费明细缺少订单 流水号 20240305BH1：x");
}

// The window on SQLite: the result in the list and in a message.
class DataCheckDialogTest : public DataCheckFixture {
protected:
    void SetUp() override { openShop(Backend::Sqlite); }
};

// The prompter records each message the dialog shows. The result box must open with the same
// summary and then list the findings.
TEST_F(DataCheckDialogTest, ShowsWhatTheCheckFound) {
    ScriptedPrompter prompter;
    DataCheckDialog dialog(*dm, prompter);
    auto* start = dialog.findChild<QPushButton*>(QStringLiteral("startButton"));
    auto* result = dialog.findChild<QPlainTextEdit*>(QStringLiteral("result"));
    ASSERT_TRUE(start && result);

    start->click();
    EXPECT_EQ(prompter.last(), "数据检查完毕，未发现问题");
    EXPECT_TRUE(result->toPlainText().startsWith("数据检查完毕，未发现问题"));

    // This breaks the recharge rule by 1 (0 + 100 + 20 against 121). The prompt then gives the
    // count, and the list's second line holds the finding.
    dm->exec(QStringLiteral("UPDATE inpay SET nowhave = 121"));
    start->click();
    EXPECT_EQ(prompter.last(), "数据检查发现 1 处问题，请查看列表");
    EXPECT_EQ(result->toPlainText().split('\n').value(1),
              "充值前后余额不符 卡号 B 流水号 20240305CZ1：原余额 0 + 充值 100 + 赠送 20 ≠ 充值后余额 121");
}

} // namespace
} // namespace vd::test
