/*
 * Builds the recharge page: the card lookup panel, a box with amount, bonus, total, remark and
 * receipt option, and a grid of recent recharges. A found member sets shownCard_ and lists the
 * typed card's recharges, which also sets listedCard_. The recharge button checks through
 * RechargeDesk, asks to confirm, and posts with RechargePosting while a wait notice watches lock
 * waits. It then refreshes the summary and the grid, and prints a receipt or opens the drawer.
 * Reprint prints the selected serial for listedCard_, through output_.
 */
#include "sales/recharge_screen.h"

#include "data/data_module.h"
#include "members/card_entry.h"
#include "members/card_lookup_panel.h"
#include "members/member_record.h"
#include "members/member_summary_block.h"
#include "sales/cash_drawer.h"
#include "sales/receipt_printing.h"
#include "sales/receipts.h"
#include "sales/recharge_desk.h"
#include "sales/recharge_posting.h"
#include "ui/action_guard.h"
#include "ui/amount_edit.h"
#include "ui/column_fit.h"
#include "ui/numbered_grid.h"
#include "ui/screen_registry.h"
#include "util/prompter.h"
#include "util/values.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vd {

namespace {

// Column 0 is "序号", so the eight RecentRecharge cells sit in columns 1 to 8 and the serial is the
// last one.
constexpr int kSerialColumn = 8; // "流水号"
constexpr int kNarrowestColumn = 40;
constexpr int kWidestColumn = 260;

// The value of an amount box as typed so far; nothing while it cannot be read.
std::optional<double> typedAmount(const AmountEdit& box) {
    QString text = box.text();
    // validate takes its arguments by reference, so copies are passed. Only Acceptable text gives
    // a value; Intermediate text gives nothing.
    int position = 0;
    if (box.validate(text, position) != QValidator::Acceptable)
        return std::nullopt;
    return box.valueFromText(text);
}

// Says on the page what a recharge waits for while another counter is saving.
// It paints the text at once instead of running the event loop, so that nothing
// else (a timer, a click) can run while the recharge's transaction is open.
class PageWaitNotice final : public LockWaitObserver {
public:
    explicit PageWaitNotice(QLabel& label) : label_(label) {}

    void waiting(const QString& text) override {
        // An unchanged text is skipped, so repeated notices do not repaint.
        if (label_.text() == text)
            return;
        label_.setText(text);
        label_.repaint();
    }
    void waitOver() override {
        if (label_.text().isEmpty())
            return;
        label_.clear();
        label_.repaint();
    }

private:
    QLabel& label_;
};

// Tells `observer` of lock waits for as long as it lives, then whoever was told before.
class LockWaitScope {
public:
    // The current observer is saved before the swap, so nested scopes restore their observers in
    // reverse order.
    LockWaitScope(Database& dm, LockWaitObserver* observer) : dm_(dm), previous_(dm.lockWaitObserver()) {
        dm_.setLockWaitObserver(observer);
    }
    ~LockWaitScope() {
        // The observer in place is told waitOver before the swap back, so a notice still on the
        // page is cleared once the posting ends.
        if (LockWaitObserver* shown = dm_.lockWaitObserver())
            shown->waitOver();
        dm_.setLockWaitObserver(previous_);
    }
    LockWaitScope(const LockWaitScope&) = delete;
    LockWaitScope& operator=(const LockWaitScope&) = delete;

private:
    Database& dm_;
    LockWaitObserver* previous_;
};

} // namespace

RechargeScreen::RechargeScreen(Database& dm, Prompter& prompter, const Clock& clock, DialogService& dialogs,
                               QString operatorName, QWidget* parent)
    : QWidget(parent), dm_(dm), prompter_(prompter), clock_(clock), operatorName_(std::move(operatorName)),
      desk_(std::make_unique<RechargeDesk>(dm, clock)),
      printer_(std::make_unique<PrinterOutput>(this, prompter)), output_(printer_.get()) {
    setObjectName(QStringLiteral("Tmyaddpay"));
    // The panel exists before buildLayout, which places it and fixes its width.
    lookup_ = new CardLookupPanel(dm_, prompter_, dialogs, this);
    buildLayout();

    connect(lookup_, &CardLookupPanel::memberFound, this,
            [this](const Member& member) { memberShown(member.cardnum); });
    connect(lookup_, &CardLookupPanel::lookupFailed, this,
            [this](const QString& card) { runAction(prompter_, [&] { listRecharges(card); }); });
    // Keystroke by keystroke (the boxes take a typed value only when left), and
    // when a value is set.
    for (AmountEdit* box : {amount_, bonus_}) {
        connect(box->findChild<QLineEdit*>(), &QLineEdit::textChanged, this, &RechargeScreen::updateTotal);
        connect(box, &AmountEdit::valueChanged, this, &RechargeScreen::updateTotal);
    }
    connect(rechargeButton_, &QPushButton::clicked, this,
            actionSlot(prompter_, this, &RechargeScreen::recharge));
    connect(reprintButton_, &QPushButton::clicked, this,
            actionSlot(prompter_, this, &RechargeScreen::reprint));
    // reset needs every widget and the total slot, so it runs last.
    reset();
}

RechargeScreen::~RechargeScreen() = default;

void RechargeScreen::buildLayout() {
    amount_ = new AmountEdit(1, this);
    amount_->setObjectName(QStringLiteral("re2"));
    bonus_ = new AmountEdit(1, this);
    bonus_->setObjectName(QStringLiteral("re3"));
    for (AmountEdit* box : {amount_, bonus_})
        box->setMinimumWidth(160);
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("total"));
    QFont big = total_->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    total_->setFont(big);
    remark_ = new QPlainTextEdit(this);
    remark_->setObjectName(QStringLiteral("remark"));
    remark_->setTabChangesFocus(true);
    // The box is four lines of its font tall plus 12 pixels.
    remark_->setFixedHeight(remark_->fontMetrics().lineSpacing() * 4 + 12);
    printReceipt_ = new QCheckBox(QStringLiteral("打印充值小票"), this);
    printReceipt_->setObjectName(QStringLiteral("printReceipt"));
    rechargeButton_ = new QPushButton(QStringLiteral("确认充值"), this);
    rechargeButton_->setObjectName(QStringLiteral("rechargeButton"));
    rechargeButton_->setMinimumHeight(32);

    // Two lines' room is kept for the wait notice, so that showing it needs no new layout.
    auto* waitText = new QLabel(this);
    waitText->setObjectName(QStringLiteral("waitText"));
    waitText->setWordWrap(true);
    waitText->setStyleSheet(QStringLiteral("color: #b03000;"));
    waitText->setFixedHeight(waitText->fontMetrics().lineSpacing() * 2 + 4);
    // The notice holds a reference to a label owned by this widget, and it is installed only while
    // recharge posts.
    waitNotice_ = std::make_unique<PageWaitNotice>(*waitText);

    auto* entry = new QGroupBox(QStringLiteral("充值"), this);
    auto* form = new QFormLayout(entry);
    form->addRow(QStringLiteral("充值金额："), amount_);
    form->addRow(QStringLiteral("赠送金额："), bonus_);
    form->addRow(QStringLiteral("合计充值："), total_);
    form->addRow(QStringLiteral("充值备注："), remark_);
    form->addRow(QString(), printReceipt_);
    form->addRow(QString(), rechargeButton_);
    form->addRow(waitText);

    lookup_->setFixedWidth(330);
    entry->setMaximumWidth(480);
    auto* top = new QHBoxLayout;
    top->addWidget(lookup_);
    top->addWidget(entry, 1);
    top->addStretch();

    reprintButton_ = new QPushButton(QStringLiteral("重打选中行充值小票"), this);
    reprintButton_->setObjectName(QStringLiteral("reprintButton"));
    auto* note =
        new QLabel(QStringLiteral("本处仅列出会员最近30条充值记录，更多记录请点左侧的充值记录中查询"), this);
    note->setObjectName(QStringLiteral("note"));
    note->setWordWrap(true);
    auto* listBar = new QHBoxLayout;
    listBar->addWidget(reprintButton_);
    listBar->addWidget(note, 1);

    grid_ = numberedGrid(this, QStringLiteral("ag1"),
                         {QStringLiteral("序号"), QStringLiteral("充值金额"), QStringLiteral("赠送金额"),
                          QStringLiteral("充值前账户金额"), QStringLiteral("充值后账户金额"),
                          QStringLiteral("操作员"), QStringLiteral("充值时间"), QStringLiteral("充值备注"),
                          QStringLiteral("流水号")});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(listBar);
    layout->addWidget(grid_, 1);
    // Fitting the empty grid sizes the columns to their headers.
    fitColumnsToContents(*grid_, kNarrowestColumn, kWidestColumn);
}

void RechargeScreen::setReceiptOutput(ReceiptOutput& output) {
    output_ = &output;
}

void RechargeScreen::reset() {
    lookup_->reset();
    remark_->clear();
    amount_->setAmount(0);
    bonus_->setAmount(0);
    grid_->setRowCount(0);
    printReceipt_->setChecked(false);
    shownCard_.clear();
    // Both cards are cleared, so neither a recharge nor a reprint can use a card from before the
    // reset.
    listedCard_.clear();
    updateTotal();
    lookup_->entry()->focusEntry();
}

void RechargeScreen::memberShown(const QString& cardnum) {
    shownCard_ = cardnum;
    // The grid lists the card as typed in the panel, while shownCard_ keeps the member's stored
    // number.
    runAction(prompter_, [&] { listRecharges(lookup_->cardText()); });
}

void RechargeScreen::listRecharges(const QString& card) {
    // listedCard_ records whose rows the grid holds, and reprint prints for that card, not for the
    // card typed now.
    listedCard_ = trimmed(card);
    std::vector<QStringList> lines;
    for (const RecentRecharge& recharge : desk_->recentRecharges(listedCard_))
        lines.push_back(recharge.cells());
    showNumbered(*grid_, lines);
    fitColumnsToContents(*grid_, kNarrowestColumn, kWidestColumn);
}

void RechargeScreen::updateTotal() {
    // This runs on each keystroke, so half-typed text shows "0" instead of an old total.
    total_->setText(RechargeDesk::totalText(typedAmount(*amount_), typedAmount(*bonus_)));
}

void RechargeScreen::recharge() {
    // interpretText turns the typed text into value(), since the boxes take a value only when
    // left.
    amount_->interpretText();
    bonus_->interpretText();
    // The check uses the card typed in the box, while the confirmation and the posting use
    // shownCard_, the member shown.
    const RechargeCheck check = desk_->check(amount_->value(), lookup_->cardText());
    if (!check) {
        prompter_.warn(check.message);
        if (check.problem == RechargeCheck::Problem::Amount)
            amount_->setFocus();
        return;
    }
    if (!prompter_.confirm(QStringLiteral("充值确认"), RechargeDesk::confirmation(shownCard_)))
        return;

    const QString card = trimmed(shownCard_);
    PostingOutcome outcome;
    {
        // While another counter is saving, the page says what the recharge waits for.
        const LockWaitScope waiting(dm_, waitNotice_.get());
        outcome = RechargePosting(dm_).post(
            {card, amount_->value(), bonus_->value(), remark_->toPlainText(), operatorName_}, clock_);
    }
    if (!outcome) {
        prompter_.warn(outcome.message);
        return;
    }

    // Show the member just credited, with the new balance and the new row.
    if (const std::optional<Member> member = findMember(dm_, card)) {
        lookup_->summary()->showMember(*member);
        shownCard_ = member->cardnum;
    }
    listRecharges(card);
    prompter_.info(QStringLiteral("充值成功"));
    // The money is in: the receipt, and the drawer when it opens after payments.
    const bool drawer = cash_drawer::opensAfterPayment();
    if (printReceipt_->isChecked())
        printReceipt(card, outcome.serial, drawer);
    else if (drawer && output_->openDrawer(nullptr))
        cash_drawer::recordOpening(dm_, clock_, operatorName_, outcome.serial);
}

void RechargeScreen::reprint() {
    const QTableWidgetItem* cell =
        grid_->currentRow() >= 0 ? grid_->item(grid_->currentRow(), kSerialColumn) : nullptr;
    const QString serial = cell ? trimmed(cell->text()) : QString();
    // A current cell is not enough on its own; a row must also be selected.
    if (serial.isEmpty() || grid_->selectionModel()->selectedRows().isEmpty()) {
        prompter_.warn(QStringLiteral("没有在下表中选定任何数据哦"));
        return;
    }
    // The card box must not be empty, although the receipt is printed for listedCard_.
    if (trimmed(lookup_->cardText()).isEmpty()) {
        prompter_.warn(QStringLiteral("请输入会员卡号"));
        lookup_->entry()->focusEntry();
        return;
    }
    printReceipt(listedCard_, serial);
}

void RechargeScreen::printReceipt(const QString& card, const QString& serial, bool openDrawer) {
    // A Receipts is built for each print on the current output_, so drawerOpened reflects only
    // this issue.
    Receipts receipts(dm_, clock_, *output_);
    receipts.issue(ReceiptKind::Recharge, ReceiptOccasion::Counter, card, serial, openDrawer);
    if (receipts.drawerOpened())
        cash_drawer::recordOpening(dm_, clock_, operatorName_, serial);
}

QWidget* makeRechargeScreen(QWidget* parent, const ScreenContext& c) {
    // Without a session, the operator name is empty.
    return new RechargeScreen(*c.dm, *c.prompter, *c.clock, *c.dialogs,
                              c.session ? c.session->user : QString(), parent);
}

} // namespace vd
