/*
 * Drives the recharge page as the registry creates it. The context holds the scripted prompter and
 * dialogs, a fixed clock, and a session whose user has the recharge right. lookUp types a card
 * into re1 and clicks sb1 to load the member and their recent recharges into ag1; fill sets the
 * amount, bonus and remark; rechargeButton asks for confirmation, posts, and produces a receipt
 * when printReceipt is ticked. The tests check the prompter's messages, the member table, the grid
 * and the receipts recorded by RecordingOutput. Further tests cover the cash drawer, waiting for
 * another program's SQLite lock, and a server session that ends before saving.
 */
#include "sales/recharge_screen.h"

#include "data/data_module.h"

#include "members/member_fixture.h"
#include "sales/receipt_printing.h"
#include "sales/recharge_posting.h"
#include "sales/sales_screens.h"
#include "server_faults.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_prompter.h"
#include "ui/amount_edit.h"
#include "ui/screen_registry.h"
#include "util/clock.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace vd::test {
namespace {

// Keeps the receipts that would have been printed or previewed.
class RecordingOutput final : public ReceiptOutput {
public:
    // Printing and previewing are recorded the same way, so these tests see only that a receipt
    // was made and what its lines are.
    void print(const ReceiptDocument& receipt) override { receipts.push_back(receipt.lines()); }
    void preview(const ReceiptDocument& receipt) override { receipts.push_back(receipt.lines()); }
    std::vector<QStringList> receipts;
};

// The recharge page as the shell opens it for the signed-in user "收银员",
// with member 1001 (balance 50) and a locked card 1002.
class RechargeScreenTest : public MemberScreenTest {
protected:
    // The shop's database: SQLite unless a test of the server says otherwise.
    virtual Backend backend() const { return Backend::Sqlite; }

    // When the backend cannot be opened the test is skipped and nothing else is set up.
    void SetUp() override {
        openBoth(backend());
        if (IsSkipped())
            return;
        addMember(QStringLiteral("1001"), QStringLiteral("张三"));
        // The balance and points are set with SQL after addMember, which is not given them here.
        dm->exec(QStringLiteral("UPDATE member SET yuer = 50, jifen = 33 WHERE cardnum = '1001'"));
        addMember(QStringLiteral("1002"), QStringLiteral("李四"), {}, QStringLiteral("普通会员"), 1);

        ScreenRegistry registry;
        registerSalesScreens(registry);
        session.user = QStringLiteral("收银员");
        // Right numbers start at 1 and the array at 0, hence the - 1.
        session.rights.d[kRightRecharge - 1] = 1;
        ScreenContext context{dm.get(), &prompter, &clock, &session, &dialogs};
        // qobject_cast gives nullptr if the registry builds anything other than a RechargeScreen,
        // and the ASSERT that follows catches that.
        screen.reset(qobject_cast<RechargeScreen*>(registry.make(ScreenId::Recharge, {}, nullptr, context)));
        ASSERT_NE(screen, nullptr);
        screen->setReceiptOutput(output);
    }

    template <typename T> T* child(const char* name) const {
        T* widget = screen->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString label(const char* name) const { return child<QLabel>(name)->text(); }
    QTableWidget* grid() const { return child<QTableWidget>("ag1"); }
    void click(const char* name) const { child<QAbstractButton>(name)->click(); }
    void lookUp(const QString& card) {
        child<QLineEdit>("re1")->setText(card);
        click("sb1");
    }
    // Sets the AmountEdit's inner line edit, so the text goes through the parsing that typing uses
    // rather than setValue.
    void type(const char* box, const QString& text) const {
        child<AmountEdit>(box)->findChild<QLineEdit*>()->setText(text);
    }
    void fill(double amount, double bonus, const QString& remark) const {
        child<AmountEdit>("re2")->setValue(amount);
        child<AmountEdit>("re3")->setValue(bonus);
        child<QPlainTextEdit>("remark")->setPlainText(remark);
    }
    QString balance(const QString& card) {
        return dm->selectOne(QStringLiteral("SELECT yuer FROM member WHERE cardnum = ?"), {card})
            ->text("yuer");
    }
    // A cell without an item reads as an empty string.
    QStringList gridRow(int row) const {
        QStringList cells;
        for (int column = 0; column < grid()->columnCount(); ++column)
            cells << (grid()->item(row, column) ? grid()->item(row, column)->text() : QString());
        return cells;
    }
    void selectRow(int row) const { grid()->selectRow(row); }

    // 2024-03-05 10:30:15 gives the serials 20240305CZn and the time shown in the grid.
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15))};
    Session session;
    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    RecordingOutput output;
    // Declared last so it is destroyed first, before the output, prompter, dialogs, session and
    // clock it uses.
    std::unique_ptr<RechargeScreen> screen;
};

// The drawer opens after a recharge when the receipt printer has it: in the
// receipt's stream when it prints at once, on its own before a preview or
// when no receipt is wanted; each opening is recorded with the recharge.
TEST_F(RechargeScreenTest, DrawerOpensAfterARechargeAndIsRecorded) {
    // Records the order of the calls; openDrawer given a receipt means the drawer opening goes out
    // with that receipt.
    class DrawerOutput final : public ReceiptOutput {
    public:
        void print(const ReceiptDocument&) override { calls << QStringLiteral("print"); }
        void preview(const ReceiptDocument&) override { calls << QStringLiteral("preview"); }
        bool openDrawer(const ReceiptDocument* receipt) override {
            calls << (receipt ? QStringLiteral("receipt+drawer") : QStringLiteral("drawer"));
            return true;
        }
        QStringList calls;
    } drawer;
    screen->setReceiptOutput(drawer);
    const auto write = [this](const char* name, const QByteArray& bytes) {
        QFile file(path(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    write("mypos.ini", "[Mypos]\nprtway=1\nprtaddr=/dev/usb/lp0\ndrawer=1\n");
    // No receipt: the drawer alone. Receipt with prtpos=1: one combined call. Receipt with
    // prtpos=0: the drawer, then the preview.
    const struct {
        bool print;
        const char* prtpos;
        QStringList calls;
    } cases[] = {
        {false, "0", {"drawer"}},
        {true, "1", {"receipt+drawer"}},
        {true, "0", {"drawer", "preview"}},
    };
    // Each recharge takes the next serial, CZ1 to CZ3, and its audit row must carry that serial.
    int serial = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.print ? "receipt, prtpos=" : "no receipt, prtpos=") + c.prtpos);
        write("pubsinfo.ini", QByteArray("[Mycount]\nprtpos=") + c.prtpos + "\n");
        drawer.calls.clear();
        lookUp(QStringLiteral("1001"));
        fill(100, 0, QString());
        child<QCheckBox>("printReceipt")->setChecked(c.print);
        prompter.yes();
        click("rechargeButton");
        EXPECT_EQ(drawer.calls, c.calls);
        const auto audit = dm->selectOne(QStringLiteral("SELECT * FROM auditlog ORDER BY id DESC"));
        ASSERT_TRUE(audit.has_value());
        EXPECT_EQ(audit->text(QStringLiteral("lsh")), QStringLiteral("20240305CZ%1").arg(++serial));
        EXPECT_EQ(audit->text(QStringLiteral("per")), QStringLiteral("收银员"));
        EXPECT_EQ(audit->text(QStringLiteral("kind")), QStringLiteral("开钱箱"));
    }
    // The drawer switched off: recharges open nothing.
    write("mypos.ini", "[Mypos]\nprtway=1\nprtaddr=/dev/usb/lp0\ndrawer=0\n");
    drawer.calls.clear();
    lookUp(QStringLiteral("1001"));
    fill(100, 0, QString());
    prompter.yes();
    click("rechargeButton");
    EXPECT_FALSE(drawer.calls.contains(QStringLiteral("drawer")));
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT count(*) FROM auditlog")).toInt(), 3);
}

TEST_F(RechargeScreenTest, RechargesTheMemberShownAndListsTheRecharge) {
    // The spaces around the card are trimmed by the lookup, and the total label shows 100 + 20.
    lookUp(QStringLiteral(" 1001 "));
    fill(100, 20, QStringLiteral("开业活动"));
    EXPECT_EQ(label("total"), QStringLiteral("120"));
    child<QCheckBox>("printReceipt")->setChecked(true);

    prompter.yes();
    click("rechargeButton");

    // Exactly two messages: the confirmation, then the success message.
    ASSERT_EQ(prompter.shown().size(), 2u) << prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(prompter.shown()[0].caption, QStringLiteral("充值确认"));
    EXPECT_EQ(prompter.shown()[0].text, QStringLiteral("确定要对会员卡号1001 进行充值操作吗?"));
    EXPECT_EQ(prompter.shown()[1].text, QStringLiteral("充值成功"));

    // The database and the page both show 50 + 100 + 20.
    EXPECT_EQ(balance(QStringLiteral("1001")), QStringLiteral("170"));
    EXPECT_EQ(label("yuer"), QStringLiteral("170"));
    ASSERT_EQ(grid()->rowCount(), 1);
    // The cells are row number, amount, bonus, before, after, session user, time, remark and
    // serial.
    EXPECT_EQ(gridRow(0), QStringList({"1", "100", "20", "50", "170", "收银员", "2024-03-05 10:30:15",
                                       "充100, 送 20,开业活动", "20240305CZ1"}));

    ASSERT_EQ(output.receipts.size(), 1u);
    EXPECT_TRUE(output.receipts[0].contains(QStringLiteral("流水号：20240305CZ1")));
    EXPECT_TRUE(output.receipts[0].contains(QStringLiteral("原金额：50  现余额:170")));

    // What was typed stays for the next customer of the same kind.
    EXPECT_EQ(child<AmountEdit>("re2")->value(), 100);
    EXPECT_EQ(child<AmountEdit>("re3")->value(), 20);
    EXPECT_EQ(child<QPlainTextEdit>("remark")->toPlainText(), QStringLiteral("开业活动"));
}

// Each refusal is told, and neither the balance nor the recharges change.
TEST_F(RechargeScreenTest, RefusalsWriteNothing) {
    // No amount: told before anything else, the focus goes to the amount.
    lookUp(QStringLiteral("1001"));
    // An amount of 0 is refused before any confirmation, and the focus moves to re2.
    fill(0, 20, {});
    click("rechargeButton");
    EXPECT_EQ(prompter.last(), QStringLiteral("充值金额不能小于0"));
    EXPECT_EQ(screen->focusWidget(), child<AmountEdit>("re2"));

    // Confirmation answered No.
    fill(100, 0, {});
    // Answering No leaves the confirmation as the last message and posts nothing.
    prompter.no();
    click("rechargeButton");
    EXPECT_EQ(prompter.last(), QStringLiteral("确定要对会员卡号1001 进行充值操作吗?"));

    // A locked card typed in the card box.
    child<QLineEdit>("re1")->setText(QStringLiteral("1002"));
    click("rechargeButton");
    EXPECT_EQ(prompter.last(), QStringLiteral("该会员卡处于非正常状态，已无法使用"));

    // A card typed but never looked up: the question names no card, and there
    // is no member to credit.
    screen->reset();
    child<QLineEdit>("re1")->setText(QStringLiteral("1001"));
    fill(100, 0, {});
    prompter.clear();
    prompter.yes();
    click("rechargeButton");
    EXPECT_EQ(prompter.texts(),
              QStringList({"确定要对会员卡号 进行充值操作吗?", "充值失败，无法找到该会员卡号"}));

    EXPECT_EQ(balance(QStringLiteral("1001")), QStringLiteral("50"));
    EXPECT_EQ(count(QStringLiteral("inpay")), 0);
    EXPECT_TRUE(output.receipts.empty());
}

// Every lookup of a typed card lists that card's recharges, found or not; the
// summary keeps the last member found.
TEST_F(RechargeScreenTest, EveryLookupListsTheTypedCardsRecharges) {
    // 31 recharges of 10, one minute apart, give serials CZ1 to CZ31 and a balance of 50 + 310 =
    // 360.
    for (int n = 0; n < 31; ++n) {
        clock.set(clock.now().addSecs(60));
        ASSERT_TRUE(
            RechargePosting(*dm).post({QStringLiteral("1001"), 10, 0, {}, QStringLiteral("店长")}, clock));
    }
    lookUp(QStringLiteral("1001"));
    // Only the 30 newest are listed: row 0 is CZ31 and row 29, numbered 30, is CZ2.
    ASSERT_EQ(grid()->rowCount(), 30);
    EXPECT_EQ(gridRow(0).at(8), QStringLiteral("20240305CZ31"));
    EXPECT_EQ(gridRow(29).at(0), QStringLiteral("30"));
    EXPECT_EQ(gridRow(29).at(8), QStringLiteral("20240305CZ2"));
    EXPECT_EQ(label("yuer"), QStringLiteral("360"));

    // An unknown card empties the grid and shows a message, but the summary still shows 1001.
    lookUp(QStringLiteral("9999"));
    EXPECT_EQ(prompter.last(), QStringLiteral("没有找到该会员，请确定卡号是否输错了"));
    EXPECT_EQ(grid()->rowCount(), 0);
    EXPECT_EQ(label("cardnum"), QStringLiteral("1001"));
}

TEST_F(RechargeScreenTest, ReprintsTheSelectedRecharge) {
    // CZ1 (30) is posted a minute earlier and CZ2 (70) at the fixture's time, so the grid lists
    // CZ2 in row 0 and CZ1 in row 1.
    clock.set(clock.now().addSecs(-60));
    ASSERT_TRUE(
        RechargePosting(*dm).post({QStringLiteral("1001"), 30, 0, {}, QStringLiteral("店长")}, clock));
    clock.set(clock.now().addSecs(60));
    ASSERT_TRUE(
        RechargePosting(*dm).post({QStringLiteral("1001"), 70, 0, {}, QStringLiteral("店长")}, clock));

    // Before any lookup, and again right after one, no row is selected.
    click("reprintButton");
    EXPECT_EQ(prompter.last(), QStringLiteral("没有在下表中选定任何数据哦"));

    lookUp(QStringLiteral("1001"));
    click("reprintButton");
    EXPECT_EQ(prompter.last(), QStringLiteral("没有在下表中选定任何数据哦"));
    EXPECT_TRUE(output.receipts.empty());

    selectRow(1);
    // With a row selected but no card typed, the page asks for a card and moves the focus to re1.
    child<QLineEdit>("re1")->clear();
    click("reprintButton");
    EXPECT_EQ(prompter.last(), QStringLiteral("请输入会员卡号"));
    EXPECT_EQ(screen->focusWidget(), child<QLineEdit>("re1"));
    EXPECT_TRUE(output.receipts.empty());

    child<QLineEdit>("re1")->setText(QStringLiteral("1001"));
    // Row 1 reprints CZ1 with its amount of 30.
    click("reprintButton");
    ASSERT_EQ(output.receipts.size(), 1u);
    EXPECT_TRUE(output.receipts[0].contains(QStringLiteral("流水号：20240305CZ1")));
    EXPECT_TRUE(output.receipts[0].contains(QStringLiteral("充值金额：30  赠送金额:0")));
}

TEST_F(RechargeScreenTest, TotalFollowsTheTypingAndResetEmptiesThePage) {
    // The thousands separator is accepted: "1,000.5" reads as 1000.5, and adding 99.5 gives 1100.
    type("re2", QStringLiteral("1,000.5"));
    EXPECT_EQ(label("total"), QStringLiteral("1000.5"));
    type("re3", QStringLiteral("99.5"));
    EXPECT_EQ(label("total"), QStringLiteral("1100"));
    // An empty bonus makes the total "0" instead of the amount alone, as totalText gives for a
    // missing value.
    type("re3", QStringLiteral(""));
    EXPECT_EQ(label("total"), QStringLiteral("0"));

    lookUp(QStringLiteral("1001"));
    fill(100, 20, QStringLiteral("备注"));
    child<QCheckBox>("printReceipt")->setChecked(true);
    prompter.yes();
    click("rechargeButton");
    ASSERT_EQ(grid()->rowCount(), 1);

    // Reset clears every box and the grid, unticks printReceipt, shows the balance as " 0" with a
    // leading space, and puts the focus on re1.
    screen->reset();
    EXPECT_EQ(child<QLineEdit>("re1")->text(), QString());
    EXPECT_EQ(label("cardnum"), QString());
    EXPECT_EQ(label("yuer"), QStringLiteral(" 0"));
    EXPECT_EQ(child<AmountEdit>("re2")->value(), 0);
    EXPECT_EQ(child<AmountEdit>("re3")->value(), 0);
    EXPECT_EQ(label("total"), QStringLiteral("0"));
    EXPECT_EQ(child<QPlainTextEdit>("remark")->toPlainText(), QString());
    EXPECT_FALSE(child<QCheckBox>("printReceipt")->isChecked());
    EXPECT_EQ(grid()->rowCount(), 0);
    EXPECT_EQ(screen->focusWidget(), child<QLineEdit>("re1"));
}

// Another program holds the write lock of the SQLite database for a while.
class LockHolder {
public:
    // The constructor returns only after set_value, which comes once BEGIN IMMEDIATE has taken
    // SQLite's write lock; the thread keeps the lock for hold, then commits. locked is captured by
    // reference and used only up to set_value, which the constructor waits for.
    LockHolder(const QString& file, std::chrono::milliseconds hold) {
        std::promise<void> locked;
        auto ready = locked.get_future();
        thread_ = std::thread([&locked, file, hold] {
            const QString name = QStringLiteral("recharge_lock_holder");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(file);
                db.open();
                QSqlQuery query(db);
                query.exec(QStringLiteral("BEGIN IMMEDIATE"));
                locked.set_value();
                std::this_thread::sleep_for(hold);
                query.exec(QStringLiteral("COMMIT"));
                query.finish();
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        ready.get();
    }
    // Joining waits until the lock has been released and the connection removed.
    ~LockHolder() { thread_.join(); }

private:
    std::thread thread_;
};

TEST_F(RechargeScreenTest, SaysOnThePageWhileAnotherCounterIsSaving) {
    using namespace std::chrono_literals;
    lookUp(QStringLiteral("1001"));
    fill(100, 0, {});
    const QLabel* notice = child<QLabel>("waitText");
    QStringList noticed;
    // Allows up to 30 s of waiting; each time the callback runs it records the waitText label, so
    // the test can see what the page showed during the wait.
    dm->setLockWait({30s, [&](std::chrono::milliseconds) { noticed << notice->text(); }});

    prompter.yes();
    {
        // The click blocks on the 1200 ms lock and finishes after it is released; the holder's
        // scope then ends and joins the thread.
        LockHolder holder(dm->config().mainFile, 1200ms);
        click("rechargeButton");
    }
    EXPECT_EQ(prompter.last(), QStringLiteral("充值成功"));
    EXPECT_EQ(balance(QStringLiteral("1001")), QStringLiteral("150"));
    EXPECT_TRUE(noticed.filter(QStringLiteral("正被其他收银台或程序使用，正在等待它完成")).size() > 0)
        << noticed.join(u'|').toStdString();
    EXPECT_EQ(notice->text(), QString());
}

// The same page on the shop's server, which restarts or ends the counter's
// session while the operator fills the page in.
class RechargeScreenOnServerTest : public RechargeScreenTest, public ::testing::WithParamInterface<Backend> {
protected:
    // SetUp calls backend(), so this override opens the server database given by the parameter.
    Backend backend() const override { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Backends, RechargeScreenOnServerTest, ::testing::Values(Backend::Postgres),
                         backendParamName);

TEST_P(RechargeScreenOnServerTest, SessionEndedBeforeSavingIsOpenedAgainAndTheRechargeStoredOnce) {
    // The page is shown and exposed so that real key and mouse events reach its widgets.
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    // Stands in for the main window's status bar.
    RecordingObserver statusBar;
    // The observer records each status text and counts in over how many times a wait finished.
    dm->setLockWaitObserver(&statusBar);

    QTest::keyClicks(child<QLineEdit>("re1"), QStringLiteral("1001"));
    QTest::mouseClick(child<QAbstractButton>("sb1"), Qt::LeftButton);
    ASSERT_EQ(label("cardnum"), QStringLiteral("1001"));
    QLineEdit* amount = child<AmountEdit>("re2")->findChild<QLineEdit*>();
    // Ctrl+A selects what is already in the box, so the typed 100 replaces it.
    QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(amount, QStringLiteral("100"));

    // The server ends the session (a restart, an administrator) before the click.
    endSession(config(), *dm);
    prompter.yes();
    QTest::mouseClick(child<QAbstractButton>("rechargeButton"), Qt::LeftButton);

    // After one reconnection the recharge is stored exactly once: balance 150, one inpay row, and
    // a single reconnect message in the status bar.
    EXPECT_EQ(prompter.texts(), QStringList({"确定要对会员卡号1001 进行充值操作吗?", "充值成功"}));
    EXPECT_EQ(statusBar.texts, QStringList{QStringLiteral("与数据库服务器的连接中断，正在重新连接……")});
    EXPECT_GE(statusBar.over, 1);
    EXPECT_EQ(balance(QStringLiteral("1001")), QStringLiteral("150"));
    EXPECT_EQ(count(QStringLiteral("inpay")), 1);
    EXPECT_EQ(dm->connectionCounts().reconnects, 1);
    // The observer is detached before statusBar goes out of scope.
    dm->setLockWaitObserver(nullptr);
}

} // namespace
} // namespace vd::test
