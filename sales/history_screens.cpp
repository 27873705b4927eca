/*
 * Defines the four fixed-column history screens and the factory functions that create them. Each
 * constructor names its screen, builds its grid and table columns from a static table, and adds
 * its tool buttons. The buttons are wired to export, reprint, print or member-view actions, while
 * the base class does the lookup and listing. The factories construct a screen and then call
 * prepare. openBalanceHistory shows one card's balance history in a dialog.
 */
#include "sales/history_screens.h"

#include "members/card_entry.h"
#include "members/card_lookup_panel.h"
#include "members/member_form.h"
#include "members/member_rules.h"
#include "members/picker_search.h"
#include "sales/consumption_history_screen.h"
#include "sales/history_dialogs.h"
#include "sales/receipts.h"
#include "ui/action_guard.h"
#include "ui/dialog_service.h"
#include "ui/screen_registry.h"
#include "util/prompter.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace vd {

namespace {

// Columns fit their heading and cells within these bounds.
constexpr int kNarrowestColumn = 60;
// With both bounds positive the list panel fits columns itself, so the base screen's own widening
// is skipped for these screens.
constexpr int kWidestColumn = 300;

ListPanel::Options listOptions(const QString& hint = {}) {
    ListPanel::Options options;
    // The base screen looks this object name up in the list panel to find the show-all check box.
    options.showAllName = QStringLiteral("CheckBox1");
    options.hint = hint;
    options.narrowestColumn = kNarrowestColumn;
    options.widestColumn = kWidestColumn;
    return options;
}

// The grid columns of a fixed list: "序号", then a heading per table column.
struct FixedColumn {
    const char* heading;
    const char* column;
};

// grid is replaced but columns is appended to, so callers pass an empty list. Grid column i+1
// shows table column i: the recharge table's 8 entries give 9 grid columns, and lsh lands at grid
// index 8.
template <std::size_t N>
void setFixedColumns(std::vector<ListColumn>& grid, QStringList& columns, const FixedColumn (&fixed)[N]) {
    grid = {{QStringLiteral("序号")}};
    for (const FixedColumn& c : fixed) {
        grid.push_back({QString::fromUtf8(c.heading)});
        columns << QString::fromLatin1(c.column);
    }
}

} // namespace

RechargeHistoryScreen::RechargeHistoryScreen(const ScreenContext& context, QWidget* parent)
    : HistoryScreen(HistoryKind::Recharges, context, FindMember, listOptions(), parent) {
    setObjectName(QStringLiteral("Tmyfindpayhis"));
    setWindowTitle(QStringLiteral("充值记录查看"));
    // Static, so the table is built once; its order fixes the grid indices that
    // reprintSelectedRecharge reads.
    static const FixedColumn fixed[] = {
        {"充值金额", "pay"},           {"赠送金额", "pay2"}, {"充值前账户金额", "oldhave"},
        {"充值后账户金额", "nowhave"}, {"操作员", "per"},    {"充值时间", "mytime"},
        {"充值备注", "dem"},           {"流水号", "lsh"}};
    std::vector<ListColumn> grid;
    QStringList columns;
    setFixedColumns(grid, columns, fixed);
    setColumns(grid, columns);

    auto* exportButton = addTool(QStringLiteral("ToolButton1"), QStringLiteral("导出EXCEL"));
    auto* reprintButton = addTool(QStringLiteral("ToolButton2"), QStringLiteral("重打选中行充值小票"));
    tools_->addStretch();
    connect(exportButton, &QToolButton::clicked, &list(), &ListPanel::exportList);
    connect(reprintButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &RechargeHistoryScreen::reprintSelectedRecharge));
}

// Checks run in order: a selected serial, then an entered card, then the recharge row still
// existing. Each failure stops with a message and prints nothing.
void RechargeHistoryScreen::reprintSelectedRecharge() {
    // "流水号" is the last column.
    const QString serial = selectedText(8);
    if (serial.isEmpty()) {
        prompter_.info(QStringLiteral("没有在下表中选定任何数据哦"));
        return;
    }
    // ReceiptBuilder::recharge builds no receipt for a blank card, so the operator is asked for
    // one and the entry is focused.
    if (cardText().isEmpty()) {
        prompter_.info(QStringLiteral("请输入会员卡号"));
        lookup().entry()->focusEntry();
        return;
    }
    if (!historyRecordExists(dm_, HistoryKind::Recharges, serial)) {
        prompter_.warn(QStringLiteral("没有找到该充值记录，无法重打"));
        return;
    }
    Receipts(dm_, clock_, receiptOutput())
        .issue(ReceiptKind::Recharge, ReceiptOccasion::History, cardText(), serial);
}

RedemptionHistoryScreen::RedemptionHistoryScreen(const ScreenContext& context, QWidget* parent)
    : HistoryScreen(HistoryKind::Redemptions, context, FindMember,
                    listOptions(QStringLiteral("双击选中行即可查看该笔竞换记录的详情")), parent) {
    setObjectName(QStringLiteral("Tmyexchange"));
    setWindowTitle(QStringLiteral("会员积分兑换记录"));
    static const FixedColumn fixed[] = {
        {"订单号", "lsh"}, {"兑换时间", "gettime"}, {"扣除积分", "outjifen"}, {"操作员", "per"}};
    std::vector<ListColumn> grid;
    QStringList columns;
    setFixedColumns(grid, columns, fixed);
    setColumns(grid, columns);

    auto* exportButton = addTool(QStringLiteral("ToolButton1"), QStringLiteral("导出EXCEL"));
    auto* reprintButton = addTool(QStringLiteral("ToolButton2"), QStringLiteral("重打小票"));
    tools_->addStretch();
    connect(exportButton, &QToolButton::clicked, &list(), &ListPanel::exportList);
    connect(reprintButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &RedemptionHistoryScreen::reprintSelectedOrder));
    // Activating a row opens that order's lines.
    connect(&list(), &ListPanel::rowActivated, this,
            [this](int row) { runAction(prompter_, [&] { showOrderLines(row); }); });
}

// Unlike the base, toggling with an empty card does nothing, and the relisting says nothing of an
// empty list.
void RedemptionHistoryScreen::showAllToggled() {
    if (!cardText().isEmpty())
        lookUpQuietly();
}

void RedemptionHistoryScreen::showOrderLines(int row) {
    // Grid column 1 is the first fixed column, the order number lsh.
    const QString serial = list().text(row, 1);
    if (!serial.isEmpty())
        OrderLinesDialog::open(OrderLinesDialog::Kind::Redemption, dm_, prompter_, dialogs_, serial, this);
}

void RedemptionHistoryScreen::reprintSelectedOrder() {
    // With no current row the button does nothing. The message below shows only when a row is
    // current but its order number is blank.
    if (list().currentRow() < 0)
        return;
    const QString serial = selectedText(1);
    if (serial.isEmpty()) {
        prompter_.info(QStringLiteral("没有选定任何订单重打"));
        return;
    }
    if (cardText().isEmpty()) {
        prompter_.info(QStringLiteral("请输入会员卡号"));
        lookup().entry()->focusEntry();
        return;
    }
    if (!historyRecordExists(dm_, HistoryKind::Redemptions, serial)) {
        prompter_.warn(QStringLiteral("没有找到该订单，无法重打"));
        return;
    }
    Receipts(dm_, clock_, receiptOutput())
        .issue(ReceiptKind::Redemption, ReceiptOccasion::History, lookup().cardText(), serial);
}

PointsHistoryScreen::PointsHistoryScreen(const ScreenContext& context, QWidget* parent)
    : HistoryScreen(HistoryKind::Points, context, FindMember, listOptions(), parent) {
    setObjectName(QStringLiteral("Tmyjifenminxi"));
    setWindowTitle(QStringLiteral("积分变化明细"));
    static const FixedColumn fixed[] = {{"消费时间", "chgdate"},
                                        {"原有积分", "oldnum"},
                                        {"积分变化数量", "chgnum"},
                                        {"变化后积分", "endnum"},
                                        {"描述", "dem"}};
    std::vector<ListColumn> grid;
    QStringList columns;
    setFixedColumns(grid, columns, fixed);
    setColumns(grid, columns);

    auto* exportButton = addTool(QStringLiteral("ToolButton1"), QStringLiteral("导出EXCEL"));
    auto* memberButton = addTool(QStringLiteral("ToolButton2"), QStringLiteral("查看该会员详细资料"));
    tools_->addStretch();
    connect(exportButton, &QToolButton::clicked, &list(), &ListPanel::exportList);
    connect(memberButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &PointsHistoryScreen::viewMember));
}

// Opens the member form for the trimmed entry text in kViewMember mode.
void PointsHistoryScreen::viewMember() {
    MemberFormDialog::openFor(dm_, prompter_, clock_, dialogs_, session_, cardText(), kViewMember, this);
}

BalanceHistoryScreen::BalanceHistoryScreen(const ScreenContext& context, QWidget* parent)
    : HistoryScreen(HistoryKind::Balance, context, FindMember, listOptions(), parent) {
    setObjectName(QStringLiteral("Tmyyuerminxi"));
    setWindowTitle(QStringLiteral("余额变化明细"));
    static const FixedColumn fixed[] = {
        {"变化时间", "chgdate"},  {"流水号", "lsh"}, {"原有余额", "oldnum"}, {"变化金额", "chgnum"},
        {"变化后余额", "endnum"}, {"类别", "kind"},  {"操作员", "per"},      {"描述", "dem"}};
    std::vector<ListColumn> grid;
    QStringList columns;
    setFixedColumns(grid, columns, fixed);
    setColumns(grid, columns);

    auto* exportButton = addTool(QStringLiteral("ToolButton1"), QStringLiteral("导出EXCEL"));
    // Buttons appear in the order they are added, so print sits between export and member view
    // whatever its object name.
    auto* printButton = addTool(QStringLiteral("ToolButton3"), QStringLiteral("打印"));
    auto* memberButton = addTool(QStringLiteral("ToolButton2"), QStringLiteral("查看该会员详细资料"));
    tools_->addStretch();
    connect(exportButton, &QToolButton::clicked, &list(), &ListPanel::exportList);
    // Printing calls the list panel directly with its title, outside runAction.
    connect(printButton, &QToolButton::clicked, this,
            [this] { list().printList(QStringLiteral("会员余额变化明细")); });
    connect(memberButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &BalanceHistoryScreen::viewMember));
}

void BalanceHistoryScreen::viewMember() {
    MemberFormDialog::openFor(dm_, prompter_, clock_, dialogs_, session_, cardText(), kViewMember, this);
}

namespace {

// prepare is virtual, so it runs here once the object is fully built and an override in Screen is
// reached. When a parent is given, it owns the returned widget as its Qt child.
template <typename Screen> QWidget* makeScreen(QWidget* parent, const ScreenContext& context) {
    auto* screen = new Screen(context, parent);
    screen->prepare();
    return screen;
}

} // namespace

QWidget* makeConsumptionHistoryScreen(QWidget* parent, const ScreenContext& context) {
    return makeScreen<ConsumptionHistoryScreen>(parent, context);
}

QWidget* makeRechargeHistoryScreen(QWidget* parent, const ScreenContext& context) {
    return makeScreen<RechargeHistoryScreen>(parent, context);
}

QWidget* makeRedemptionHistoryScreen(QWidget* parent, const ScreenContext& context) {
    return makeScreen<RedemptionHistoryScreen>(parent, context);
}

QWidget* makePointsHistoryScreen(QWidget* parent, const ScreenContext& context) {
    return makeScreen<PointsHistoryScreen>(parent, context);
}

QWidget* makeBalanceHistoryScreen(QWidget* parent, const ScreenContext& context) {
    return makeScreen<BalanceHistoryScreen>(parent, context);
}

// The dialog lives on the stack and owns the screen through Qt parenting, so both go when this
// function returns.
void openBalanceHistory(const ScreenContext& context, const QString& cardnum, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("balanceHistoryWindow"));
    dialog.setWindowTitle(QStringLiteral("余额变化明细"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* screen = new BalanceHistoryScreen(context, &dialog);
    // prepare empties the card entry, so it must come before the card is set. The lookup then
    // runs, so the window opens already listing the card's balance changes.
    screen->prepare();
    layout->addWidget(screen);
    dialog.resize(960, 560);
    screen->lookup().setCardText(cardnum);
    screen->lookUp();
    context.dialogs->run(dialog);
}

} // namespace vd
