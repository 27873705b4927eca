#include "sales/sale_screen.h"

#include "data/data_module.h"
#include "loopback_printer.h"
#include "members/card_lookup_panel.h"
#include "members/member_fixture.h"
#include "members/member_form.h"
#include "members/member_rules.h"
#include "sales/counter_catalogue.h"
#include "sales/escpos_writer.h"
#include "sales/receipt_files.h"
#include "sales/receipt_printing.h"
#include "sales/receipts.h"
#include "sales/sale_item_grid.h"
#include "sales/settlement_dialog.h"
#include "support/operator_input.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_prompter.h"
#include "ui/amount_edit.h"
#include "util/clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace vd::test {
namespace {

class RecordingOutput final : public ReceiptOutput {
public:
    void print(const ReceiptDocument& receipt) override { printed << receipt.lines().join(u'\n'); }
    void preview(const ReceiptDocument& receipt) override { printed << receipt.lines().join(u'\n'); }
    QStringList printed;
};

// A shop with a gold level (10 % off, a point per 10 yuan), a member on it with
// a balance of 100 and 120 points, two products and two gifts; the counter
// screen open on it.
class SaleScreenTest : public MemberScreenTest {
protected:
    void SetUp() override {
        MemberScreenTest::SetUp();
        dm->exec(QStringLiteral("INSERT INTO memdenji (jibie, n1, n2, n3) VALUES ('金卡', 100, 10, 0.9)"));
        dm->exec(QStringLiteral("INSERT INTO memdenji (jibie, n1, n2, n3) VALUES ('普卡', 0, 1, 1)"));
        dm->insert(QStringLiteral("member"), QVariantMap{{QStringLiteral("cardnum"), QStringLiteral("1001")},
                                                         {QStringLiteral("name"), QStringLiteral("王小明")},
                                                         {QStringLiteral("memdeji"), QStringLiteral("金卡")},
                                                         {QStringLiteral("statu"), 0},
                                                         {QStringLiteral("isen"), 0},
                                                         {QStringLiteral("yuer"), 100.0},
                                                         {QStringLiteral("paycount"), 0.0},
                                                         {QStringLiteral("jifen"), 120.0}});
        dm->exec(QStringLiteral("INSERT INTO myproduce (bm, pname, price, dem) VALUES "
                                "('P1', '洗发水', 28.5, '500ml'), ('P2', '理发', 20, '')"));
        dm->exec(QStringLiteral("INSERT INTO huliping (sid, name, jifen, outhave, nowhave, tnum) VALUES "
                                "('A', '保温杯', 30, 0, 3, 3), ('B', '雨伞', 50, 0, 5, 5), "
                                "('C', '电饭煲', 500, 0, 1, 1)"));
        screen = std::make_unique<SaleScreen>(*dm, prompter, clock, dialogs, QStringLiteral("店长"));
        screen->setReceiptOutput(&output);
        screen->setParameterSource([this] { return parameters; });
        screen->reset(SaleScreen::SalePage);
    }
    void TearDown() override {
        screen.reset();
        MemberScreenTest::TearDown();
    }

    template <typename T> T* child(const char* name) {
        auto* found = screen->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    AmountEdit* box(const char* name) { return child<AmountEdit>(name); }
    void lookUp(const QString& card) {
        screen->lookup()->setCardText(card);
        screen->lookup()->lookUp();
    }
    void key(QWidget* target, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }
    QStringList gridRows(const char* name) {
        auto* grid = child<QTableWidget>(name);
        QStringList rows;
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->columnCount(); ++c)
                cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
            rows << cells.join(u'|');
        }
        return rows;
    }
    int count(const QString& table) {
        return dm->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
    }
    Row member() { return *dm->selectOne(QStringLiteral("SELECT * FROM member WHERE cardnum = '1001'")); }

    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15))};
    PostingParameters parameters;
    RecordingOutput output;
    std::unique_ptr<SaleScreen> screen;
};

TEST_F(SaleScreenTest, AmountsFollowTheLevelOfTheMemberLookedUp) {
    lookUp(QStringLiteral("1001"));
    box("re2")->setAmount(100);
    box("re5")->setAmount(5);
    EXPECT_DOUBLE_EQ(box("re3")->value(), 85);
    EXPECT_DOUBLE_EQ(box("re4")->value(), 9); // 8.5 rounds away from zero

    box("re3")->setAmount(49.3); // typed over: only the points follow
    EXPECT_DOUBLE_EQ(box("re2")->value(), 100);
    EXPECT_DOUBLE_EQ(box("re4")->value(), 5);

    box("re5")->setAmount(95); // above the discounted total
    EXPECT_DOUBLE_EQ(box("re3")->value(), -5);
    EXPECT_EQ(box("re3")->text(), "(5.00)");
    screen->settle(); // refused before any question
    EXPECT_EQ(prompter.texts(), QStringList{"实付金额不能小于0"});

    // A level that is not in the level table, or none, sells at full price
    // and earns a point per yuan.
    for (const QString& level : {QStringLiteral("旧等级"), QString()}) {
        dm->exec(QStringLiteral("UPDATE member SET memdeji = ?"), {level});
        lookUp(QStringLiteral("1001"));
        EXPECT_DOUBLE_EQ(box("re2")->value(), 0) << "a lookup clears the amounts";
        box("re5")->setAmount(0);
        box("re2")->setAmount(58);
        EXPECT_DOUBLE_EQ(box("re3")->value(), 58) << level.toStdString();
        EXPECT_DOUBLE_EQ(box("re4")->value(), 58) << level.toStdString();
    }
}

TEST_F(SaleScreenTest, SettlesFromTheCardWithItsItemsAndPrintsTheReceipt) {
    parameters.addnum = 50;
    lookUp(QStringLiteral("1001"));
    auto* grid = screen->items();
    grid->setCurrentCell(0, SaleItemGrid::Code);
    grid->setCell(0, SaleItemGrid::Code, QStringLiteral("P1"));
    key(grid, Qt::Key_Return);
    box("re2")->setAmount(100 / 0.9 * 0.8); // 88.89 -> 80.00 after the discount
    ASSERT_DOUBLE_EQ(box("re3")->value(), 80);
    for (auto* radio : screen->findChildren<QRadioButton*>())
        if (radio->text() == "卡内余额支付")
            radio->setChecked(true);
    screen->findChild<QPlainTextEdit*>(QStringLiteral("remark"))->setPlainText(QStringLiteral("  会员日 "));

    prompter.yes();
    dialogs.answer<SettlementDialog>([](SettlementDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "结算");
        EXPECT_EQ(dialog.objectName(), "Tmydopay");
        EXPECT_DOUBLE_EQ(dialog.due(), 80);
        EXPECT_EQ(dialog.paymentLine(), "支付方式:卡内余额支付");
        dialog.setReceived(100);
        EXPECT_EQ(dialog.changeText(), "20");
        dialog.settle();
    });
    screen->settle();

    EXPECT_EQ(prompter.texts(), (QStringList{"确定要结算吗？ 结算方式 卡内余额支付", "订单保存成功"}));
    const Row order = *dm->selectOne(QStringLiteral("SELECT * FROM dindang"));
    EXPECT_EQ(order.text(QStringLiteral("cardnum")), "1001");
    EXPECT_DOUBLE_EQ(order.num(QStringLiteral("dopay")), 80);
    EXPECT_DOUBLE_EQ(order.num(QStringLiteral("getjifen")), 8);
    EXPECT_EQ(order.text(QStringLiteral("paywhat")), "卡内余额支付");
    EXPECT_EQ(order.text(QStringLiteral("dem")), "会员日");
    const Row line = *dm->selectOne(QStringLiteral("SELECT * FROM buydemo"));
    EXPECT_EQ(line.text(QStringLiteral("canping")), "洗发水");
    EXPECT_EQ(line.text(QStringLiteral("mynum")), "1");
    EXPECT_EQ(count(QStringLiteral("buydemo")), 1) << "the blank line after it is not saved";
    EXPECT_DOUBLE_EQ(member().num(QStringLiteral("yuer")), 20);
    EXPECT_DOUBLE_EQ(member().num(QStringLiteral("paycount")), 80);
    EXPECT_DOUBLE_EQ(member().num(QStringLiteral("jifen")), 128);

    ASSERT_EQ(output.printed.size(), 1);
    EXPECT_TRUE(output.printed[0].contains(order.text(QStringLiteral("lsh"))))
        << output.printed[0].toStdString();

    // Back to an idle sale page.
    EXPECT_TRUE(screen->customerCard().isEmpty());
    EXPECT_EQ(screen->lookup()->cardText(), "");
    EXPECT_DOUBLE_EQ(box("re2")->value(), 0);
    EXPECT_EQ(gridRows("ag1"), QStringList{"|||||"});
}

TEST_F(SaleScreenTest, RefusedOrAbandonedSettlementsWriteNothing) {
    screen->settle();
    EXPECT_EQ(prompter.last(), "您还没有输入正确的会员卡号");

    lookUp(QStringLiteral("1001"));
    box("re2")->setAmount(120 / 0.9);
    for (auto* radio : screen->findChildren<QRadioButton*>())
        if (radio->text() == "卡内余额支付")
            radio->setChecked(true);
    prompter.no(); // the question declined: nothing more
    screen->settle();
    prompter.yes();
    screen->settle();
    EXPECT_EQ(prompter.last(), "账户余额不够支付当前消费，请先充值或使用现金支付吧!");

    // The payment dialog closed: "error", no order and no serial number used.
    for (auto* radio : screen->findChildren<QRadioButton*>())
        if (radio->text() == "现金支付")
            radio->setChecked(true);
    prompter.yes();
    dialogs.close();
    prompter.clear();
    screen->settle();
    EXPECT_EQ(prompter.texts(), (QStringList{"确定要结算吗？ 结算方式 现金支付", "error"}));
    EXPECT_EQ(count(QStringLiteral("dindang")) + count(QStringLiteral("mingxi")), 0);
    EXPECT_EQ(screen->customerCard(), "1001") << "the customer stays loaded";

    // Locked since the lookup: refused before the question.
    dm->exec(QStringLiteral("UPDATE member SET statu = 1"));
    prompter.clear();
    screen->settle();
    EXPECT_EQ(prompter.texts(), QStringList{"该会员卡处于非正常状态，已无法使用"});
}

TEST_F(SaleScreenTest, TheStoredBalanceDecidesAndAFailedReceiptKeepsTheSale) {
    lookUp(QStringLiteral("1001"));
    // Another counter spends most of the balance after this lookup.
    dm->exec(QStringLiteral("UPDATE member SET yuer = 10"));
    box("re3")->setAmount(80);
    for (auto* radio : screen->findChildren<QRadioButton*>())
        if (radio->text() == "卡内余额支付")
            radio->setChecked(true);
    prompter.yes();
    dialogs.answer<SettlementDialog>([](SettlementDialog& dialog) { dialog.settle(); });
    screen->settle();
    EXPECT_EQ(prompter.last(), "账户余额不够支付当前消费，请先充值或使用现金支付吧!");
    EXPECT_EQ(count(QStringLiteral("dindang")), 0);
    EXPECT_EQ(screen->customerCard(), "1001") << "the customer stays for another payment";

    // Paid in cash instead; the printer fails, the sale stands and the counter
    // is ready for the next customer.
    class BrokenOutput final : public ReceiptOutput {
    public:
        void print(const ReceiptDocument&) override { throw ReceiptError(QStringLiteral("打印机没有响应")); }
        void preview(const ReceiptDocument&) override {
            throw ReceiptError(QStringLiteral("打印机没有响应"));
        }
    } broken;
    screen->setReceiptOutput(&broken);
    for (auto* radio : screen->findChildren<QRadioButton*>())
        if (radio->text() == "现金支付")
            radio->setChecked(true);
    prompter.clear();
    prompter.yes();
    dialogs.answer<SettlementDialog>([](SettlementDialog& dialog) { dialog.settle(); });
    screen->settle();
    EXPECT_EQ(prompter.texts(),
              (QStringList{"确定要结算吗？ 结算方式 现金支付", "订单保存成功", "打印机没有响应"}));
    EXPECT_EQ(count(QStringLiteral("dindang")), 1);
    EXPECT_DOUBLE_EQ(member().num(QStringLiteral("yuer")), 10);
    EXPECT_TRUE(screen->customerCard().isEmpty());
}

TEST_F(SaleScreenTest, ItemGridKeysAddFillAndRemoveLines) {
    auto* grid = screen->items();
    grid->setCurrentCell(0, SaleItemGrid::Code);
    // Typed into the cell's editor and confirmed with Enter.
    grid->editItem(grid->item(0, SaleItemGrid::Code));
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral(" P2 "));
    key(editor, Qt::Key_Return);
    EXPECT_EQ(gridRows("ag1"), QStringList{"1| P2 |理发|20|1|"});
    EXPECT_EQ(grid->currentColumn(), SaleItemGrid::Product) << "Enter moves on in the last line";

    // Right from the last cell opens a new line; an unknown code fills nothing.
    grid->setCurrentCell(0, SaleItemGrid::Remark);
    key(grid, Qt::Key_Right);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), SaleItemGrid::Code);
    grid->setCell(1, SaleItemGrid::Code, QStringLiteral("NONE"));
    key(grid, Qt::Key_Return);
    EXPECT_EQ(gridRows("ag1")[1], "2|NONE||||");

    // Down in the last line adds a numbered line; Up in it, blank, takes it away.
    key(grid, Qt::Key_Down);
    EXPECT_EQ(gridRows("ag1").size(), 3);
    EXPECT_EQ(gridRows("ag1")[2], "3|||||");
    key(grid, Qt::Key_Up);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->currentRow(), 1);
    // Up in a last line that holds something just moves.
    key(grid, Qt::Key_Up);
    EXPECT_EQ(grid->rowCount(), 2);
    // Left in the code cell of a blank last line goes back to the last cell above.
    grid->setCurrentCell(1, SaleItemGrid::Remark);
    key(grid, Qt::Key_Right);
    ASSERT_EQ(grid->rowCount(), 3);
    key(grid, Qt::Key_Left);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), SaleItemGrid::Remark);

    // "删除选中行" removes the selected line; the last one is only emptied.
    grid->setCurrentCell(0, SaleItemGrid::Code);
    screen->removeItemLine();
    EXPECT_EQ(gridRows("ag1"), QStringList{"1|NONE||||"});
    screen->removeItemLine();
    EXPECT_EQ(gridRows("ag1"), QStringList{"|||||"});
}

// A barcode scanner in the code cell: thirteen digits and Enter (twice, as
// some scanners send it) in a few milliseconds, typed as key events. The
// product is looked up once and the second Enter leaves the cursor where the
// first put it.
TEST(SaleItemGridScanner, ScannedCodeFillsTheLineOnce) {
    int lookups = 0;
    SaleItemGrid grid([&lookups](const QString& code) -> std::optional<ProductItem> {
        ++lookups;
        if (code != QStringLiteral("6901234567892"))
            return std::nullopt;
        return ProductItem{code, QStringLiteral("矿泉水"), QStringLiteral("2.5"), QString()};
    });
    showActive(grid);
    grid.setCurrentCell(0, SaleItemGrid::Code);
    grid.setFocus();
    QElapsedTimer scan;
    scan.start();
    // Each key to the widget with the focus, as the keyboard sends it: the
    // first opens the cell's editor, the others go into it.
    for (const char digit : QByteArrayLiteral("6901234567892"))
        QTest::keyClick(QApplication::focusWidget(), digit);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_LT(scan.elapsed(), 50) << "the keys came slower than a scanner's";
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(grid.cell(0, SaleItemGrid::Code), QStringLiteral("6901234567892"));
    EXPECT_EQ(grid.cell(0, SaleItemGrid::Product), QStringLiteral("矿泉水"));
    EXPECT_EQ(grid.cell(0, SaleItemGrid::Quantity), QStringLiteral("1"));
    EXPECT_EQ(grid.currentColumn(), SaleItemGrid::Product);

    // Enter typed by hand later on moves on as always.
    QTest::qWait(600);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(grid.currentColumn(), SaleItemGrid::Price);
    EXPECT_EQ(lookups, 1);
}

// The code lookup runs inside a key event: a database failure there is shown
// to the operator and leaves the line as typed, whichever way Enter came.
TEST_F(SaleScreenTest, AFailedCodeLookupIsReportedAndTheLineKept) {
    dm->exec(QStringLiteral("ALTER TABLE myproduce RENAME TO myproduce_away"));
    auto* grid = screen->items();
    grid->setCurrentCell(0, SaleItemGrid::Code);
    grid->editItem(grid->item(0, SaleItemGrid::Code));
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("P1"));
    key(editor, Qt::Key_Return);
    grid->setCell(0, SaleItemGrid::Code, QStringLiteral("P2"));
    grid->setCurrentCell(0, SaleItemGrid::Code);
    key(grid, Qt::Key_Return);
    dm->exec(QStringLiteral("ALTER TABLE myproduce_away RENAME TO myproduce"));

    ASSERT_EQ(prompter.shown().size(), 2u) << prompter.texts().join(u'|').toStdString();
    for (const auto& box : prompter.shown())
        EXPECT_EQ(box.icon, Prompter::Icon::Critical) << box.text.toStdString();
    EXPECT_EQ(gridRows("ag1").front(), "1|P2||||");
}

TEST_F(SaleScreenTest, ProductFinderPutsThePickedProductIntoTheGrid) {
    screen->items()->setCell(0, SaleItemGrid::Code, QStringLiteral("P2"));
    screen->showFinder();
    auto* finder = child<QLineEdit>("finderText");
    finder->setText(QStringLiteral("xf"));
    EXPECT_EQ(gridRows("finderGrid"), QStringList{"1|P1|洗发水|28.5|500ml"});
    screen->pickFinderRow(0);
    EXPECT_EQ(gridRows("ag1"), (QStringList{"|P2||||", "2|P1|洗发水|28.5|1|500ml"}));
    finder->setText(QStringLiteral("zz"));
    EXPECT_TRUE(gridRows("finderGrid").isEmpty());

    prompter.yes();
    screen->clearItems();
    EXPECT_EQ(prompter.last(), "确定要清空左侧的消费项目列表吗?");
    EXPECT_EQ(gridRows("ag1"), QStringList{"|||||"});
}

TEST_F(SaleScreenTest, ViewsTheTypedMemberAndClearsOnConfirmation) {
    screen->viewMember(); // no card typed: nothing opens
    lookUp(QStringLiteral(" 1001 "));
    dialogs.answer<MemberFormDialog>([](MemberFormDialog& form) {
        EXPECT_EQ(form.windowTitle(), "查看会员资料");
        EXPECT_EQ(form.mode(), kViewMember);
    });
    screen->viewMember();

    box("re2")->setAmount(50);
    prompter.no().yes();
    screen->clearScreen();
    EXPECT_EQ(screen->customerCard(), "1001");
    screen->clearScreen();
    EXPECT_EQ(prompter.last(), "确定要清空吗?");
    EXPECT_TRUE(screen->customerCard().isEmpty());
    EXPECT_DOUBLE_EQ(box("re2")->value(), 0);
}

TEST_F(SaleScreenTest, RedeemsTheBasketAndPrintsTheReceipt) {
    parameters.rejifen = true;
    screen->reset(SaleScreen::RedemptionPage);
    EXPECT_EQ(gridRows("ag2").size(), 3) << "every gift on opening";
    lookUp(QStringLiteral("1001"));
    EXPECT_EQ(gridRows("ag2"), (QStringList{"1|A|保温杯|30|3", "2|B|雨伞|50|5"}))
        << "those within 120 points";

    auto* gifts = child<QTableWidget>("ag2");
    auto* basket = child<QTableWidget>("ag3");
    gifts->selectRow(0);
    screen->addGift(true);
    screen->addGift(false); // a double click on a gift already taken: nothing
    screen->addGift(true);
    EXPECT_EQ(prompter.texts(),
              QStringList{"该礼品已在右侧的兑换列表当中了，如果要修改数量请点击修改数量按钮进行操作"});
    gifts->selectRow(1);
    screen->addGift(false);

    basket->selectRow(0);
    prompter.answer(QStringLiteral("5")).answer(QStringLiteral("2"));
    screen->changeQuantity();
    EXPECT_EQ(prompter.last(), "输入的数量不能大于该礼品的库存数量3");
    screen->changeQuantity();
    EXPECT_EQ(gridRows("ag3"), (QStringList{"1|A|保温杯|30|2", "2|B|雨伞|50|1"}));
    EXPECT_EQ(child<QLabel>("basketTotal")->text(), "110");

    prompter.clear();
    prompter.yes();
    screen->redeem();
    EXPECT_EQ(prompter.texts(), (QStringList{"确定要开始兑换选中的这些礼品吗?", "兑换完毕"}));
    EXPECT_DOUBLE_EQ(member().num(QStringLiteral("jifen")), 10);
    const QString level = member().text(QStringLiteral("memdeji"));
    EXPECT_NE(level, "金卡") << "10 points left are below the gold level";
    EXPECT_TRUE(member().text(QStringLiteral("dem")).endsWith(QStringLiteral("会员等级由金卡变为") + level));
    const Row order = *dm->selectOne(QStringLiteral("SELECT * FROM getliping"));
    EXPECT_EQ(order.text(QStringLiteral("per")), "店长");
    EXPECT_EQ(count(QStringLiteral("getlpminxi")), 2);
    ASSERT_EQ(output.printed.size(), 1);
    EXPECT_TRUE(output.printed[0].contains(order.text(QStringLiteral("lsh"))));

    // Back on the redemption page, every gift listed, the basket empty.
    EXPECT_EQ(screen->page(), SaleScreen::RedemptionPage);
    EXPECT_EQ(gridRows("ag2").size(), 3);
    EXPECT_EQ(gridRows("ag3"), QStringList{"||||"});
}

TEST_F(SaleScreenTest, RedemptionRefusalsAndBasketEditing) {
    screen->reset(SaleScreen::RedemptionPage);
    screen->redeem();
    EXPECT_EQ(prompter.last(), "您还没有选定任何要兑换的礼品哦");
    screen->refreshGifts();
    EXPECT_EQ(prompter.last(), "请输入会员卡号");

    auto* gifts = child<QTableWidget>("ag2");
    gifts->selectRow(2); // 500 points
    screen->addGift(true);
    screen->redeem();
    EXPECT_EQ(prompter.last(), "还没有输入要兑换的会员卡号哦");
    lookUp(QStringLiteral("1001"));
    screen->redeem();
    EXPECT_EQ(prompter.last(), "该用户的可用积分小于要兑换商品所需的积分数量哦，无法完成兑换");

    // Removing: asked first; the only line is emptied; an empty line is refused.
    auto* basket = child<QTableWidget>("ag3");
    basket->selectRow(0);
    prompter.yes();
    screen->removeGift();
    EXPECT_EQ(gridRows("ag3"), QStringList{"||||"});
    basket->selectRow(0);
    screen->removeGift();
    EXPECT_EQ(prompter.last(), "选中行没有礼品哦");

    dm->exec(QStringLiteral("UPDATE member SET jifen = 0"));
    screen->refreshGifts();
    EXPECT_EQ(prompter.last(), "该用户可用积分为零，无法兑换任何礼品");
    EXPECT_EQ(count(QStringLiteral("getliping")), 0);
}

// The sale page typed at, on both backends: a member on a level with 10 % off
// and a point per 10 yuan.
class SaleTypingTest : public MemberDbTest {
protected:
    void SetUp() override {
        MemberDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        dm->exec(QStringLiteral("INSERT INTO memdenji (jibie, n1, n2, n3) VALUES ('金卡', 100, 10, 0.9)"));
        addMember(QStringLiteral("1001"), QStringLiteral("王小明"), {}, QStringLiteral("金卡"));
        dm->exec(QStringLiteral("UPDATE member SET yuer = 100, isen = 0"));
        screen = std::make_unique<SaleScreen>(*dm, prompter, clock, dialogs, QStringLiteral("店长"));
        screen->setReceiptOutput(&output);
        screen->setParameterSource([] { return PostingParameters{}; });
        screen->reset(SaleScreen::SalePage);
    }
    void TearDown() override {
        screen.reset();
        MemberDbTest::TearDown();
    }
    template <typename T> T* child(const char* name) {
        return screen->findChild<T*>(QString::fromLatin1(name));
    }
    QString shown(const char* box) { return child<AmountEdit>(box)->text(); }

    ScriptedPrompter prompter;
    ScriptedDialogs dialogs;
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15))};
    RecordingOutput output;
    std::unique_ptr<SaleScreen> screen;
};
VD_ON_BOTH_BACKENDS(SaleTypingTest);

// The paid amount and the points follow every key typed into the total and the
// coupon, before either box is left.
TEST_P(SaleTypingTest, PaidAmountAndPointsFollowEveryKey) {
    showActive(*screen);
    typeOver(child<QLineEdit>("re1"), QStringLiteral("1001"));
    QTest::keyClick(child<QLineEdit>("re1"), Qt::Key_Return);
    ASSERT_EQ(screen->customerCard(), "1001");

    auto* total = child<AmountEdit>("re2");
    typeOver(total, QString());
    struct Step {
        char key;
        const char* paid;
        const char* points;
    };
    for (const Step& step : {Step{'1', "0.90", "0"}, Step{'0', "9.00", "1"}, Step{'0', "90.00", "9"}}) {
        QTest::keyClick(total, step.key);
        EXPECT_EQ(shown("re3"), step.paid) << total->text().toStdString();
        EXPECT_EQ(shown("re4"), step.points) << total->text().toStdString();
    }
    ASSERT_TRUE(total->hasFocus());

    typeOver(child<AmountEdit>("re5"), QStringLiteral("5"));
    EXPECT_EQ(shown("re3"), "85.00");
    EXPECT_EQ(shown("re4"), "9"); // 8.5 rounds away from zero

    prompter.yes();
    dialogs.answer<SettlementDialog>([](SettlementDialog& dialog) {
        EXPECT_DOUBLE_EQ(dialog.due(), 85);
        dialog.settle();
    });
    click(child<QPushButton>("settle"));
    EXPECT_EQ(prompter.last(), "订单保存成功");
    const Row order = *dm->selectOne(QStringLiteral("SELECT * FROM dindang"));
    EXPECT_DOUBLE_EQ(order.num(QStringLiteral("willpay")), 100);
    EXPECT_DOUBLE_EQ(order.num(QStringLiteral("youhuiquan")), 5);
    EXPECT_DOUBLE_EQ(order.num(QStringLiteral("dopay")), 85);
    EXPECT_DOUBLE_EQ(order.num(QStringLiteral("getjifen")), 9);
}

} // namespace
} // namespace vd::test

namespace vd::test {
namespace {

// A counter with an ESC/POS printer on the network, the drawer ticked and
// receipts printed at once; the screen prints through the real printers.
class CounterPrinterTest : public SaleTypingTest {
protected:
    void usePrinter(const QString& address) {
        writeFile("mypos.ini", QStringLiteral("[Mypos]\nprtway=2\nprtaddr=%1\npaper=58\nprtcut=1\ndrawer=1\n")
                                   .arg(address)
                                   .toUtf8());
        writeFile("pubsinfo.ini", "[Mycount]\nprtpos=1\n");
        screen->setReceiptOutput(nullptr);
    }
    void writeFile(const char* name, const QByteArray& bytes) {
        QFile file(path(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Sells `total` yuan (90 % paid) to the member by the way named.
    QString sell(const char* total, const char* way) {
        typeOver(child<QLineEdit>("re1"), QStringLiteral("1001"));
        QTest::keyClick(child<QLineEdit>("re1"), Qt::Key_Return);
        typeOver(child<AmountEdit>("re2"), QString::fromLatin1(total));
        for (auto* radio : screen->findChildren<QRadioButton*>())
            if (radio->text() == QString::fromUtf8(way))
                radio->setChecked(true);
        prompter.yes();
        dialogs.answer<SettlementDialog>([](SettlementDialog& dialog) { dialog.settle(); });
        click(child<QPushButton>("settle"));
        return dm->scalar(QStringLiteral("SELECT lsh FROM dindang ORDER BY id DESC")).toString();
    }
    QByteArray receiptFile() {
        QFile file(receiptFilePath(ReceiptKind::Sale));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};
VD_ON_BOTH_BACKENDS(CounterPrinterTest);

// A cash sale prints and opens the drawer in one stream, and the opening is
// written down with the operator and the time; a sale from the card balance
// prints without opening it.
TEST_P(CounterPrinterTest, CashSaleOpensTheDrawerAndTheOpeningIsRecorded) {
    showActive(*screen);
    {
        LoopbackPrinter printer(0x12);
        usePrinter(printer.address());
        const QString serial = sell("20", "现金支付");
        EXPECT_EQ(prompter.last(), "订单保存成功");
        EXPECT_EQ(printer.received(),
                  escpos::kPaperStatusQuery + escPosReceipt(receiptFile(), 32, true, true));
        const auto audit = dm->selectOne(QStringLiteral("SELECT * FROM auditlog"));
        ASSERT_TRUE(audit.has_value());
        EXPECT_EQ(audit->text(QStringLiteral("kind")), "开钱箱");
        EXPECT_EQ(audit->text(QStringLiteral("per")), "店长");
        EXPECT_EQ(audit->text(QStringLiteral("lsh")), serial);
        EXPECT_EQ(audit->time(QStringLiteral("logtime")), clock.now());
    }
    {
        LoopbackPrinter printer(0x12);
        usePrinter(printer.address());
        sell("20", "卡内余额支付");
        EXPECT_EQ(printer.received(),
                  escpos::kPaperStatusQuery + escPosReceipt(receiptFile(), 32, true, false));
        EXPECT_EQ(count(QStringLiteral("auditlog")), 1) << "no cash, no drawer";
    }
}

// A printer that refuses the receipt: the sale stands, the operator reads what
// happened and may print again; the drawer did not open, so nothing is recorded.
TEST_P(CounterPrinterTest, RefusedPrinterKeepsTheSaleAndOffersToPrintAgain) {
    showActive(*screen);
    QString closed;
    {
        LoopbackPrinter gone(LoopbackPrinter::kSilent);
        closed = gone.address();
    }
    usePrinter(closed);
    prompter.yes(); // the question before settling
    prompter.yes(); // print again
    prompter.no();  // and give up
    typeOver(child<QLineEdit>("re1"), QStringLiteral("1001"));
    QTest::keyClick(child<QLineEdit>("re1"), Qt::Key_Return);
    typeOver(child<AmountEdit>("re2"), QStringLiteral("20"));
    dialogs.answer<SettlementDialog>([](SettlementDialog& dialog) { dialog.settle(); });
    click(child<QPushButton>("settle"));

    const QStringList texts = prompter.texts();
    ASSERT_EQ(texts.size(), 4) << texts.join(u'\n').toStdString();
    EXPECT_EQ(texts[1], "订单保存成功");
    for (int i : {2, 3}) {
        EXPECT_EQ(prompter.shown()[std::size_t(i)].caption, "小票打印失败");
        EXPECT_TRUE(texts[i].contains(QStringLiteral("拒绝连接"))) << texts[i].toStdString();
        EXPECT_TRUE(texts[i].contains(QStringLiteral("是否重新打印"))) << texts[i].toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("dindang")), 1);
    EXPECT_EQ(count(QStringLiteral("auditlog")), 0);
    EXPECT_TRUE(screen->customerCard().isEmpty()) << "the counter is ready for the next customer";
}

} // namespace
} // namespace vd::test
