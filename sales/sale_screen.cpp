/*
 * Counter screen with two tabs, one for settling a sale and one for exchanging points for gifts.
 * The card lookup panel on the left feeds both tabs. A found member sets card_, balance_,
 * discount_ and ratio_. amountsChanged and paidChanged use these to derive the paid amount and the
 * points from the typed total and coupon, and computing_ stops the edits' own change signals from
 * recomputing while the code sets them. settle and redeem check refusals, ask for confirmation,
 * post through SalePosting or RedemptionPosting under a busy cursor, print when asked, and then
 * reset the screen. Button and grid handlers run through actionSlot or runAction with the
 * prompter.
 */
#include "sales/sale_screen.h"

#include "members/card_entry.h"
#include "members/card_lookup_panel.h"
#include "members/card_status.h"
#include "members/levels.h"
#include "members/member_form.h"
#include "members/member_rules.h"
#include "sales/cash_drawer.h"
#include "sales/receipt_printing.h"
#include "sales/receipts.h"
#include "sales/sale_item_grid.h"
#include "sales/settlement_dialog.h"
#include "ui/action_guard.h"
#include "ui/amount_edit.h"
#include "ui/busy_cursor.h"
#include "ui/dialog_service.h"
#include "ui/link_label.h"
#include "ui/numbered_grid.h"
#include "ui/screen_registry.h"
#include "ui/widgets.h"
#include "util/prompter.h"
#include "util/values.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vd {

namespace {

QLabel* caption(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

// The name column takes the room the others leave; they fit their headings.
void fitNameColumn(QTableWidget* grid) {
    QHeaderView* header = grid->horizontalHeader();
    // Switched off so that only the name column grows with the table.
    header->setStretchLastSection(false);
    for (int column = 0; column < grid->columnCount(); ++column)
        header->setSectionResizeMode(column,
                                     column == 2 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
}

int selectedRow(const QTableWidget* grid) {
    // Falls back to the current cell's row when no whole row is selected; this can be -1, which
    // every caller rejects.
    const auto rows = grid->selectionModel() ? grid->selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? grid->currentRow() : rows.front().row();
}

} // namespace

SaleScreen::SaleScreen(Database& dm, Prompter& prompter, const Clock& clock, DialogService& dialogs,
                       const QString& operatorName, QWidget* parent)
    : QWidget(parent), dm_(dm), prompter_(prompter), clock_(clock), dialogs_(dialogs),
      operator_(operatorName), catalogue_(dm), parameters_(PostingParameters::fromSettings) {
    setObjectName(QStringLiteral("Tmysale"));

    lookup_ = new CardLookupPanel(dm_, prompter_, dialogs_, this);
    auto* clear = pushButton(QStringLiteral("clearScreen"), QStringLiteral("清空"), this);
    auto* view = pushButton(QStringLiteral("viewMember"), QStringLiteral("查看该会员详细资料"), this);
    auto* left = new QVBoxLayout;
    left->addWidget(lookup_, 1);
    auto* leftButtons = new QHBoxLayout;
    leftButtons->addWidget(clear);
    leftButtons->addWidget(view);
    left->addLayout(leftButtons);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pages"));
    pages_->addTab(buildSalePage(), QStringLiteral("会员消费"));
    pages_->addTab(buildRedemptionPage(), QStringLiteral("积分兑换礼品"));

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(pages_, 1);

    connect(clear, &QPushButton::clicked, this, actionSlot(prompter_, this, &SaleScreen::clearScreen));
    connect(view, &QPushButton::clicked, this, actionSlot(prompter_, this, &SaleScreen::viewMember));
    // A found member and a failed lookup both run as user actions, so anything they raise is
    // reported through the prompter. A failed lookup clears the amounts and item lines through
    // afterLookup.
    connect(lookup_, &CardLookupPanel::memberFound, this,
            [this](const Member& member) { runAction(prompter_, [&] { memberFound(member); }); });
    connect(lookup_, &CardLookupPanel::lookupFailed, this,
            [this] { runAction(prompter_, [this] { afterLookup(); }); });
}

SaleScreen::~SaleScreen() = default;

QWidget* SaleScreen::buildSalePage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("salePage"));

    total_ = new AmountEdit(2, page);
    total_->setObjectName(QStringLiteral("re2"));
    coupon_ = new AmountEdit(1, page);
    coupon_->setObjectName(QStringLiteral("re5"));
    paid_ = new AmountEdit(2, page);
    paid_->setObjectName(QStringLiteral("re3"));
    points_ = new AmountEdit(0, page);
    points_->setObjectName(QStringLiteral("re4"));
    // Points are only ever derived from the paid amount, never typed.
    points_->setReadOnly(true);
    for (AmountEdit* box : {total_, coupon_, paid_, points_})
        box->setMinimumWidth(130);
    auto* hint =
        new QLabel(QStringLiteral("<=此处输入金额会按会员等级自打折，您也可以在“打折后总金额中”输入"), page);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: blue;"));

    auto* amounts = new QGridLayout;
    amounts->addWidget(caption(QStringLiteral("请输入消费总金额："), page), 0, 0);
    amounts->addWidget(total_, 0, 1);
    amounts->addWidget(hint, 0, 2, 2, 1);
    amounts->addWidget(caption(QStringLiteral("抵用券/优惠券扣除："), page), 1, 0);
    amounts->addWidget(coupon_, 1, 1);
    amounts->addWidget(caption(QStringLiteral("打折后实付总金额："), page), 2, 0);
    amounts->addWidget(paid_, 2, 1);
    amounts->addWidget(caption(QStringLiteral("可获得积分数量："), page), 3, 0);
    amounts->addWidget(points_, 3, 1);
    amounts->setColumnStretch(2, 1);

    auto* paymentBox = new QGroupBox(QStringLiteral("支付方式"), page);
    paymentBox->setObjectName(QStringLiteral("paymentMethod"));
    byCard_ = new QRadioButton(QStringLiteral("卡内余额支付"), paymentBox);
    byCash_ = new QRadioButton(QStringLiteral("现金支付"), paymentBox);
    byOther_ = new QRadioButton(QStringLiteral("其它支付（如信用卡等）"), paymentBox);
    auto* group = new QButtonGroup(paymentBox);
    auto* paymentLayout = new QVBoxLayout(paymentBox);
    int position = 0;
    // Ids 0, 1, 2 follow card, cash, other; payment() reads the radios themselves, not these ids.
    for (QRadioButton* radio : {byCard_, byCash_, byOther_}) {
        group->addButton(radio, position++);
        paymentLayout->addWidget(radio);
    }
    // Cash is the starting choice; reset leaves whatever the operator last chose.
    byCash_->setChecked(true);

    printSale_ = new QCheckBox(QStringLiteral("打印消费小票"), page);
    printSale_->setObjectName(QStringLiteral("printSale"));
    printSale_->setChecked(true);
    auto* settle = pushButton(QStringLiteral("settle"), QStringLiteral("结算"), page);
    settle->setMinimumHeight(40);
    remark_ = new QPlainTextEdit(page);
    remark_->setObjectName(QStringLiteral("remark"));
    remark_->setFixedHeight(50);

    auto* right = new QVBoxLayout;
    right->addWidget(paymentBox);
    right->addWidget(printSale_);
    right->addWidget(settle);
    right->addStretch();

    auto* top = new QHBoxLayout;
    auto* amountsAndRemark = new QVBoxLayout;
    amountsAndRemark->addLayout(amounts);
    auto* remarkRow = new QHBoxLayout;
    remarkRow->addWidget(caption(QStringLiteral("备注："), page), 0, Qt::AlignTop);
    remarkRow->addWidget(remark_, 1);
    amountsAndRemark->addLayout(remarkRow);
    top->addLayout(amountsAndRemark, 1);
    top->addLayout(right);

    // Enter in the code column looks the product up from inside a key event,
    // so the lookup runs as a user action of its own.
    items_ = new SaleItemGrid(
        [this](const QString& code) {
            // Stays empty unless productByCode returns a product inside runAction, so the grid
            // then gets no product.
            std::optional<ProductItem> product;
            runAction(prompter_, [&] { product = catalogue_.productByCode(code); });
            return product;
        },
        page);
    auto* add = pushButton(QStringLiteral("addItem"), QStringLiteral("增加"), page);
    auto* remove = pushButton(QStringLiteral("removeItem"), QStringLiteral("删除选中行"), page);
    auto* empty = pushButton(QStringLiteral("clearItems"), QStringLiteral("清空列表"), page);
    auto* itemButtons = new QHBoxLayout;
    itemButtons->addWidget(add);
    itemButtons->addWidget(remove);
    itemButtons->addWidget(empty);
    itemButtons->addStretch();

    finder_ = new QGroupBox(QStringLiteral("请输入产品名称拼音首字"), page);
    finder_->setObjectName(QStringLiteral("productFinder"));
    finderText_ = new QLineEdit(finder_);
    finderText_->setObjectName(QStringLiteral("finderText"));
    finderGrid_ = numberedGrid(finder_, QStringLiteral("finderGrid"),
                               {QStringLiteral("序号"), QStringLiteral("编码"), QStringLiteral("产品名称"),
                                QStringLiteral("单价"), QStringLiteral("备注")});
    fitNameColumn(finderGrid_);
    auto* closeFinder = pushButton(QStringLiteral("closeFinder"), QStringLiteral("Close"), finder_);
    auto* finderLayout = new QVBoxLayout(finder_);
    finderLayout->addWidget(finderText_);
    finderLayout->addWidget(new QLabel(QStringLiteral("双击选中行即可加入列表"), finder_));
    finderLayout->addWidget(finderGrid_, 1);
    finderLayout->addWidget(closeFinder, 0, Qt::AlignRight);
    finder_->setMinimumWidth(300);
    // Hidden until the add button shows it.
    finder_->hide();

    auto* itemsRow = new QHBoxLayout;
    auto* itemsColumn = new QVBoxLayout;
    itemsColumn->addWidget(items_, 1);
    itemsColumn->addLayout(itemButtons);
    itemsRow->addLayout(itemsColumn, 3);
    itemsRow->addWidget(finder_, 2);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addLayout(itemsRow, 1);

    // A new total or coupon recomputes both the paid amount and the points; a typed paid amount
    // recomputes only the points.
    connect(total_, &AmountEdit::valueChanged, this, &SaleScreen::amountsChanged);
    connect(coupon_, &AmountEdit::valueChanged, this, &SaleScreen::amountsChanged);
    connect(paid_, &AmountEdit::valueChanged, this, &SaleScreen::paidChanged);
    connect(settle, &QPushButton::clicked, this, actionSlot(prompter_, this, &SaleScreen::settle));
    connect(add, &QPushButton::clicked, this, actionSlot(prompter_, this, &SaleScreen::showFinder));
    connect(remove, &QPushButton::clicked, this, actionSlot(prompter_, this, &SaleScreen::removeItemLine));
    connect(empty, &QPushButton::clicked, this, actionSlot(prompter_, this, &SaleScreen::clearItems));
    // Closing only hides the panel; its search text and results stay until it is shown again.
    connect(closeFinder, &QPushButton::clicked, finder_, &QWidget::hide);
    // Searches on every keystroke.
    connect(finderText_, &QLineEdit::textChanged, this,
            [this](const QString& typed) { runAction(prompter_, [&] { searchProducts(typed); }); });
    connect(finderGrid_, &QTableWidget::cellDoubleClicked, this,
            [this](int row) { runAction(prompter_, [&] { pickFinderRow(row); }); });
    return page;
}

QWidget* SaleScreen::buildRedemptionPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("redemptionPage"));

    auto* giftBox = new QGroupBox(QStringLiteral("会员积分可兑换礼品列表"), page);
    giftGrid_ = numberedGrid(giftBox, QStringLiteral("ag2"),
                             {QStringLiteral("序号"), QStringLiteral("礼品编号"), QStringLiteral("礼品名称"),
                              QStringLiteral("所需积分"), QStringLiteral("剩余数量")});
    auto* refresh = pushButton(QStringLiteral("refreshGifts"), QStringLiteral("刷新可兑换礼品"), giftBox);
    auto* link = new LinkLabel(QStringLiteral("点此设置"), giftBox);
    link->setObjectName(QStringLiteral("giftSettings"));
    auto* giftFooter = new QHBoxLayout;
    giftFooter->addWidget(refresh);
    giftFooter->addStretch();
    giftFooter->addWidget(new QLabel(QStringLiteral("如还没有设置礼品，"), giftBox));
    giftFooter->addWidget(link);
    auto* giftLayout = new QVBoxLayout(giftBox);
    giftLayout->addWidget(giftGrid_, 1);
    giftLayout->addLayout(giftFooter);

    auto* add = pushButton(QStringLiteral("addGift"), QStringLiteral("增加>>"), page);
    auto* remove = pushButton(QStringLiteral("removeGift"), QStringLiteral("<<移除"), page);
    auto* quantity = pushButton(QStringLiteral("changeQuantity"), QStringLiteral("修改数量"), page);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(add);
    middle->addWidget(remove);
    middle->addWidget(quantity);
    middle->addStretch();

    auto* basketBox = new QGroupBox(QStringLiteral("已选礼品列表"), page);
    basketGrid_ =
        numberedGrid(basketBox, QStringLiteral("ag3"),
                     {QStringLiteral("序号"), QStringLiteral("礼品编号"), QStringLiteral("礼品名称"),
                      QStringLiteral("所需积分"), QStringLiteral("数量")});
    // Run once both grids exist.
    fitNameColumn(giftGrid_);
    fitNameColumn(basketGrid_);
    basketTotal_ = new QLabel(QStringLiteral("0"), basketBox);
    basketTotal_->setObjectName(QStringLiteral("basketTotal"));
    basketTotal_->setStyleSheet(QStringLiteral("color: green; font-weight: bold;"));
    auto* redeem = pushButton(QStringLiteral("redeem"), QStringLiteral("马上兑换"), basketBox);
    redeem->setMinimumHeight(36);
    printRedemption_ = new QCheckBox(QStringLiteral("打印兑换小票"), basketBox);
    printRedemption_->setObjectName(QStringLiteral("printRedemption"));
    printRedemption_->setChecked(true);
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(new QLabel(QStringLiteral("总共需要花费积分："), basketBox));
    totalRow->addWidget(basketTotal_);
    totalRow->addStretch();
    totalRow->addWidget(printRedemption_);
    totalRow->addWidget(redeem);
    auto* basketLayout = new QVBoxLayout(basketBox);
    basketLayout->addWidget(basketGrid_, 1);
    basketLayout->addLayout(totalRow);

    auto* layout = new QHBoxLayout(page);
    layout->addWidget(giftBox, 1);
    layout->addLayout(middle);
    layout->addWidget(basketBox, 1);

    connect(refresh, &QPushButton::clicked, this, actionSlot(prompter_, this, &SaleScreen::refreshGifts));
    // The link is passed on as the screen's own giftCatalogueRequested signal.
    connect(link, &LinkLabel::clicked, this, &SaleScreen::giftCatalogueRequested);
    // The button passes true, so a gift already in the basket is warned about; a double-click
    // passes false and a duplicate is silently ignored.
    connect(add, &QPushButton::clicked, this, [this] { runAction(prompter_, [this] { addGift(true); }); });
    connect(giftGrid_, &QTableWidget::cellDoubleClicked, this,
            [this] { runAction(prompter_, [this] { addGift(false); }); });
    connect(remove, &QPushButton::clicked, this, actionSlot(prompter_, this, &SaleScreen::removeGift));
    connect(quantity, &QPushButton::clicked, this, actionSlot(prompter_, this, &SaleScreen::changeQuantity));
    connect(redeem, &QPushButton::clicked, this, actionSlot(prompter_, this, &SaleScreen::redeem));
    return page;
}

// --- customer and amounts --------------------------------------------------

void SaleScreen::reset(int page) {
    lookup_->reset();
    remark_->clear();
    // computing_ is set so that zeroing the edits does not trigger a recompute of paid and points
    // partway through.
    computing_ = true;
    total_->setAmount(0);
    paid_->setAmount(0);
    points_->setAmount(0);
    coupon_->setAmount(0);
    computing_ = false;
    items_->clearLines();
    gifts_.clear();
    showNumbered(*giftGrid_, {});
    basket_.clear();
    showBasket();
    printSale_->setChecked(true);
    discount_ = 1;
    card_.clear();
    balance_ = 0;
    // Any page value other than the redemption page opens the sale page.
    pages_->setCurrentIndex(page == RedemptionPage ? RedemptionPage : SalePage);
    if (page == RedemptionPage)
        showGifts(catalogue_.allGifts());
    lookup_->entry()->focusEntry();
}

int SaleScreen::page() const {
    return pages_->currentIndex();
}

void SaleScreen::memberFound(const Member& member) {
    // The balance is the one read at lookup; settle tests the paid amount against it, and the
    // posting checks the stored balance again.
    card_ = member.cardnum;
    balance_ = member.yuer;
    // A level that is blank or not in the level table sells at full price and
    // earns a point per yuan.
    const QString level = trimmed(member.memdeji);
    discount_ = levelDiscount(dm_, level);
    ratio_ = moneyPerPoint(dm_, level);
    afterLookup();
}

void SaleScreen::afterLookup() {
    // The coupon is kept here, unlike reset, which zeroes it too.
    computing_ = true;
    total_->setAmount(0);
    paid_->setAmount(0);
    points_->setAmount(0);
    computing_ = false;
    remark_->clear();
    items_->clearLines();
    // On the redemption tab, lists the gifts the typed card's points reach; nothing is said when
    // there are none.
    if (page() == RedemptionPage)
        listGiftsFor(lookup_->cardText(), false);
}

void SaleScreen::amountsChanged() {
    // Returns without recomputing when the change came from code that set computing_.
    if (computing_)
        return;
    // Example: total 100, discount 0.9, coupon 5 gives paid 85; with ratio 2 the points are 42.5,
    // rounded half away to 43.
    const SaleAmounts amounts = saleAmounts(total_->value(), coupon_->value(), discount_, ratio_);
    computing_ = true;
    paid_->setAmount(amounts.paid);
    computing_ = false;
    // Points are taken from the paid edit as it now holds the value, after computing_ is cleared.
    points_->setAmount(salePoints(paid_->value(), ratio_));
}

void SaleScreen::paidChanged() {
    // A paid amount typed over the computed one keeps its own value; only the points follow it,
    // e.g. 85 at ratio 2 gives 43.
    if (!computing_)
        points_->setAmount(salePoints(paid_->value(), ratio_));
}

PaymentMethod SaleScreen::payment() const {
    if (byCard_->isChecked())
        return PaymentMethod::CardBalance;
    if (byOther_->isChecked())
        return PaymentMethod::Other;
    // Cash is the answer when neither the card nor the other radio is checked.
    return PaymentMethod::Cash;
}

void SaleScreen::clearScreen() {
    if (prompter_.confirm(QStringLiteral("清空确认"), QStringLiteral("确定要清空吗?")))
        reset(SalePage);
}

void SaleScreen::viewMember() {
    // Read-only from the counter: the form needs none of the user's rights.
    MemberFormDialog::openFor(dm_, prompter_, clock_, dialogs_, nullptr, trimmed(lookup_->cardText()),
                              kViewMember, this);
}

// --- settlement ------------------------------------------------------------

void SaleScreen::settle() {
    const double paid = paid_->value();
    const PaymentMethod method = payment();
    // The card test is passed as a function, so saleRefusalBeforeConfirm decides whether the
    // database is queried at all.
    QString refusal =
        saleRefusalBeforeConfirm(paid, card_, [this] { return isCardUsable(dm_, clock_, card_); });
    if (!refusal.isEmpty()) {
        prompter_.warn(refusal);
        return;
    }
    if (!prompter_.confirm(QStringLiteral("结算确认"), settleQuestion(method)))
        return;
    // The balance test needs the chosen payment method, so it runs after the operator confirms.
    refusal = saleRefusalAfterConfirm(method, paid, balance_);
    if (!refusal.isEmpty()) {
        prompter_.warn(refusal);
        return;
    }
    SettlementDialog dialog(paid, paymentLabel(method), this);
    // Closing the settlement dialog without accepting it stops the sale; nothing is posted.
    if (dialogs_.run(dialog) != QDialog::Accepted) {
        prompter_.warn(QStringLiteral("error"));
        return;
    }

    SaleRequest request;
    request.card = card_;
    request.total = total_->value();
    request.coupon = coupon_->value();
    request.paid = paid;
    // The points as the read-only edit shows them.
    request.points = points_->value();
    request.payment = method;
    request.remark = remark_->toPlainText();
    request.lines = items_->lines();
    request.operatorName = operator_;
    const PostingOutcome outcome = [&] {
        // The busy cursor ends when the lambda returns, before any message is shown.
        BusyCursor busy;
        return SalePosting(dm_, parameters_).post(request, clock_);
    }();
    // A refusal leaves the screen as it was, so the operator can correct it and settle again.
    if (!outcome) {
        prompter_.warn(outcome.message);
        return;
    }
    prompter_.info(QStringLiteral("订单保存成功"));
    // The sale is stored: the receipt, and the drawer when cash came in.
    const bool drawer = method == PaymentMethod::Cash && cash_drawer::opensAfterPayment();
    if (printSale_->isChecked())
        printReceipt(ReceiptKind::Sale, card_, outcome.serial, drawer);
    else if (drawer)
        runAction(prompter_, [&] {
            if (receiptOutput().openDrawer(nullptr))
                cash_drawer::recordOpening(dm_, clock_, operator_, outcome.serial);
        });
    // Clears the card, amounts and lines for the next customer.
    reset(SalePage);
}

ReceiptOutput& SaleScreen::receiptOutput() {
    // A receipt output set on the screen takes precedence over the printers.
    if (output_)
        return *output_;
    // The printer output is created on first use and reused after that.
    if (!printers_)
        printers_ = std::make_unique<PrinterOutput>(this, prompter_);
    return *printers_;
}

void SaleScreen::printReceipt(ReceiptKind kind, const QString& card, const QString& serial, bool openDrawer) {
    // The posting is done whatever happens to the receipt: a printing failure
    // is told and the counter goes on.
    runAction(prompter_, [&] {
        Receipts receipts(dm_, clock_, receiptOutput());
        receipts.issue(kind, ReceiptOccasion::Counter, card, serial, openDrawer);
        // The drawer opening is recorded only when issuing the receipt actually opened the drawer.
        if (receipts.drawerOpened())
            cash_drawer::recordOpening(dm_, clock_, operator_, serial);
    });
}

// --- items -----------------------------------------------------------------

void SaleScreen::showFinder() {
    finder_->show();
    finderText_->clear();
    // Old results are dropped so that a double-click cannot pick a product from an earlier search.
    found_.clear();
    showNumbered(*finderGrid_, {});
    finderText_->setFocus();
}

void SaleScreen::searchProducts(const QString& typed) {
    // Blank text keeps the previous results on screen.
    if (trimmed(typed).isEmpty())
        return;
    // found_ holds the products in grid-row order, so pickFinderRow maps a row index straight to a
    // product.
    found_ = catalogue_.productsByInitials(typed);
    std::vector<QStringList> rows;
    for (const ProductItem& p : found_)
        rows.push_back({p.code, p.name, p.price, p.remark});
    showNumbered(*finderGrid_, rows);
}

void SaleScreen::pickFinderRow(int row) {
    // Rows past the results, or rows with a blank code, add nothing.
    if (row < 0 || row >= int(found_.size()) || trimmed(found_[std::size_t(row)].code).isEmpty())
        return;
    items_->addCode(found_[std::size_t(row)].code);
}

void SaleScreen::removeItemLine() {
    items_->removeLine(items_->currentRow());
}

void SaleScreen::clearItems() {
    if (prompter_.confirm(QStringLiteral("清空确认"), QStringLiteral("确定要清空左侧的消费项目列表吗?")))
        items_->clearLines();
}

// --- redemption ------------------------------------------------------------

void SaleScreen::showGifts(std::vector<GiftItem> gifts) {
    // gifts_ matches the gift grid row for row, which addGift and changeQuantity rely on.
    gifts_ = std::move(gifts);
    std::vector<QStringList> rows;
    for (const GiftItem& g : gifts_)
        rows.push_back({g.gift, g.name, g.points, g.stock});
    showNumbered(*giftGrid_, rows);
}

void SaleScreen::listGiftsFor(const QString& card, bool tellWhenNone) {
    const qint64 points = catalogue_.memberPoints(card);
    // With zero or negative points the previous list stays; the warning is shown only when
    // tellWhenNone is set.
    if (points > 0)
        showGifts(catalogue_.giftsWithin(points));
    else if (tellWhenNone)
        prompter_.warn(QStringLiteral("该用户可用积分为零，无法兑换任何礼品"));
}

void SaleScreen::refreshGifts() {
    const QString card = trimmed(lookup_->cardText());
    // Refreshing needs a typed card; without one, focus goes back to the card entry.
    if (card.isEmpty()) {
        prompter_.warn(QStringLiteral("请输入会员卡号"));
        lookup_->entry()->focusEntry();
        return;
    }
    listGiftsFor(card, true);
}

void SaleScreen::showBasket() {
    // The grid is rebuilt from the basket each time.
    basketGrid_->setRowCount(int(basket_.lines().size()));
    int row = 0;
    for (const BasketLine& line : basket_.lines()) {
        // Numbers follow the row position, so blank lines still use up a number: lines gift,
        // blank, gift are numbered 1, empty, 3.
        const QStringList cells{line.blank() ? QString() : QString::number(row + 1), line.gift, line.name,
                                line.points, line.quantity};
        for (int column = 0; column < cells.size(); ++column)
            basketGrid_->setItem(row, column, new QTableWidgetItem(cells[column]));
        ++row;
    }
    // The total is recomputed by the basket from its lines.
    basketTotal_->setText(QString::number(basket_.total()));
}

void SaleScreen::addGift(bool fromButton) {
    const int row = selectedRow(giftGrid_);
    if (row < 0 || row >= int(gifts_.size()) || trimmed(gifts_[std::size_t(row)].gift).isEmpty())
        return;
    const GiftItem& gift = gifts_[std::size_t(row)];
    // A gift is held once in the basket; its quantity changes only through changeQuantity.
    if (basket_.contains(gift.gift)) {
        if (fromButton)
            prompter_.warn(
                QStringLiteral("该礼品已在右侧的兑换列表当中了，如果要修改数量请点击修改数量按钮进行操作"));
        return;
    }
    basket_.add(gift);
    showBasket();
}

void SaleScreen::removeGift() {
    const int row = selectedRow(basketGrid_);
    if (row < 0 || row >= int(basket_.lines().size()))
        return;
    if (basket_.lines()[std::size_t(row)].blank()) {
        prompter_.warn(QStringLiteral("选中行没有礼品哦"));
        return;
    }
    if (!prompter_.confirm(QStringLiteral("删除确认"), QStringLiteral("确定要将选中行的礼品从列表中删除吗?")))
        return;
    basket_.remove(row);
    showBasket();
}

void SaleScreen::changeQuantity() {
    const int row = selectedRow(basketGrid_);
    if (row < 0 || row >= int(basket_.lines().size()) || basket_.lines()[std::size_t(row)].blank())
        return;
    // Stock comes from the gift list as last shown, not read again.
    const qint64 stock = listedStock(gifts_, basket_.lines()[std::size_t(row)].gift);
    const auto answer =
        prompter_.input(QStringLiteral("修改兑换数量"),
                        QStringLiteral("请输入要兑换的礼品数量（只能数字哦）"), QStringLiteral("1"));
    // A cancelled or empty answer changes nothing.
    if (!answer || answer->isEmpty())
        return;
    const QString refusal = RedemptionBasket::quantityRefusal(*answer, stock);
    if (!refusal.isEmpty()) {
        prompter_.warn(refusal);
        return;
    }
    basket_.setQuantity(row, *answer);
    showBasket();
    // The redraw drops the selection, so the edited row is selected again.
    basketGrid_->selectRow(row);
}

void SaleScreen::redeem() {
    const QString card = trimmed(lookup_->cardText());
    // Points and card usability are passed as functions, so redemptionRefusal decides whether to
    // query them.
    const QString refusal = redemptionRefusal(
        basket_.total(), card, [&] { return catalogue_.memberPoints(card); },
        [&] { return isCardUsable(dm_, clock_, card); });
    if (!refusal.isEmpty()) {
        prompter_.warn(refusal);
        // When the basket has points but no card has been typed, focus goes to the card entry.
        if (basket_.total() > 0 && card.isEmpty())
            lookup_->entry()->focusEntry();
        return;
    }
    if (!prompter_.confirm(QStringLiteral("兑换确认"), QStringLiteral("确定要开始兑换选中的这些礼品吗?")))
        return;
    const PostingOutcome outcome = [&] {
        BusyCursor busy;
        return RedemptionPosting(dm_, parameters_).post({card, basket_.requestLines(), operator_}, clock_);
    }();
    if (!outcome) {
        prompter_.warn(outcome.message);
        return;
    }
    if (printRedemption_->isChecked())
        printReceipt(ReceiptKind::Redemption, card, outcome.serial);
    prompter_.info(QStringLiteral("兑换完毕"));
    // Resetting to the redemption page lists the whole gift catalogue again.
    reset(RedemptionPage);
}

QWidget* makeSaleScreen(QWidget* parent, const ScreenContext& c) {
    auto* screen = new SaleScreen(*c.dm, *c.prompter, *c.clock, *c.dialogs,
                                  c.session ? c.session->user : QString(), parent);
    screen->reset(c.pageIndex);
    return screen;
}

} // namespace vd
