/*
 * Builds the member consumption-history screen on top of HistoryScreen: a tool row with buttons
 * that export, print, choose columns, undo and reprint the selected order, plus a day-range box
 * placed below the card lookup. Each button runs its method through actionSlot with the prompter,
 * and a double click on a row opens that order's lines. A day search sets days_ only for the
 * length of one lookUp, and selectionFor adds the day bounds only while days_ is set. prepare
 * resets both dates to today, unticks the day search without firing its signal, and rereads the
 * displayed columns.
 */
#include "sales/consumption_history_screen.h"

#include "members/card_entry.h"
#include "members/card_lookup_panel.h"
#include "members/column_dialog.h"
#include "members/list_columns.h"
#include "members/picker_search.h"
#include "sales/history_dialogs.h"
#include "sales/receipts.h"
#include "sales/sale_reversal.h"
#include "ui/action_guard.h"
#include "ui/dialog_service.h"
#include "ui/list_model.h"
#include "ui/page_navigator.h"
#include "ui/screen_registry.h"
#include "ui/session.h"
#include "util/clock.h"
#include "util/prompter.h"
#include "util/values.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace vd {

namespace {

constexpr int kNumberWidth = 60;
constexpr int kColumnWidth = 100;
constexpr int kDateColumnWidth = 150;

// The list names its show-all check box "CheckBox1" and carries a hint telling the operator that a
// double click opens the order's details.
ListPanel::Options listOptions() {
    ListPanel::Options options;
    options.showAllName = QStringLiteral("CheckBox1");
    options.hint = QStringLiteral("双击既可查看该笔交易详情");
    return options;
}

QDateEdit* dayEdit(const QString& objectName, QWidget* parent) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(objectName);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

} // namespace

ConsumptionHistoryScreen::ConsumptionHistoryScreen(const ScreenContext& context, QWidget* parent)
    : HistoryScreen(HistoryKind::Sales, context, PickFromOrders, listOptions(), parent) {
    setObjectName(QStringLiteral("Tmybuyhis"));
    setWindowTitle(QStringLiteral("消费记录"));

    auto* exportButton = addTool(QStringLiteral("ToolButton1"), QStringLiteral("导出EXCEL"));
    auto* printButton = addTool(QStringLiteral("ToolButton2"), QStringLiteral("打印"));
    auto* columnsButton = addTool(QStringLiteral("ToolButton3"), QStringLiteral("显示字段设置"));
    auto* undoButton = addTool(QStringLiteral("ToolButton4"), QStringLiteral("撤消本笔订单"));
    auto* reprintButton = addTool(QStringLiteral("ToolButton5"), QStringLiteral("重新打印消费小票"));

    tools_->addStretch();

    // The search by days, under the member summary.
    auto* dayColumn = new QWidget(this);
    daySearch_ = new QCheckBox(QStringLiteral("指定时间段搜索"), dayColumn);
    daySearch_->setObjectName(QStringLiteral("CheckBox2"));
    dayGroup_ = new QGroupBox(dayColumn);
    dayGroup_->setObjectName(QStringLiteral("GroupBox3"));
    firstDay_ = dayEdit(QStringLiteral("dt1"), dayGroup_);
    lastDay_ = dayEdit(QStringLiteral("dt2"), dayGroup_);
    auto* searchButton = new QPushButton(QStringLiteral("开始搜索"), dayGroup_);
    searchButton->setObjectName(QStringLiteral("Button1"));
    auto* days = new QGridLayout(dayGroup_);
    days->addWidget(new QLabel(QStringLiteral("开始时间"), dayGroup_), 0, 0);
    days->addWidget(firstDay_, 0, 1);
    days->addWidget(new QLabel(QStringLiteral("结束时间"), dayGroup_), 1, 0);
    days->addWidget(lastDay_, 1, 1);
    days->addWidget(searchButton, 2, 1);
    days->setColumnStretch(1, 1);
    auto* dayLayout = new QVBoxLayout(dayColumn);
    dayLayout->setContentsMargins(0, 8, 0, 0);
    dayLayout->addWidget(daySearch_);
    dayLayout->addWidget(dayGroup_);
    addBelowLookup(dayColumn);

    connect(exportButton, &QToolButton::clicked, &list(), &ListPanel::exportList);
    connect(printButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &ConsumptionHistoryScreen::printList));
    connect(columnsButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &ConsumptionHistoryScreen::chooseColumns));
    connect(undoButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &ConsumptionHistoryScreen::undoSelectedOrder));
    connect(reprintButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &ConsumptionHistoryScreen::reprintSelectedOrder));
    connect(searchButton, &QPushButton::clicked, this,
            actionSlot(prompter_, this, &ConsumptionHistoryScreen::searchDays));
    // Ticking or unticking the day search only shows or hides the day box and resets the list's
    // paging. Nothing is queried until 开始搜索 is pressed.
    connect(daySearch_, &QCheckBox::toggled, this, [this](bool on) { daySearchToggled(on); });
    // The row index is captured by value, and runAction passes any failure in opening the order
    // lines to the prompter.
    connect(&list(), &ListPanel::rowActivated, this,
            [this](int row) { runAction(prompter_, [&] { showOrderLines(row); }); });
}

void ConsumptionHistoryScreen::prepare() {
    HistoryScreen::prepare();
    firstDay_->setDate(clock_.today());
    lastDay_->setDate(clock_.today());
    {
        // The blocker stops setChecked(false) from calling daySearchToggled, so the navigator is
        // not reset here. The day box is hidden by hand on the next line instead.
        const QSignalBlocker quiet(daySearch_);
        daySearch_->setChecked(false);
    }
    dayGroup_->hide();
    // Clearing days_ makes the first listing after prepare use the base selection, with no day
    // bounds.
    days_.reset();
    // readColumns runs under the prompter, so a failing column read is reported rather than
    // escaping prepare.
    runAction(prompter_, [this] { readColumns(); });
}

// The grid always starts with a 序号 column 60 wide, followed by each column configured for the
// history list over `dindang`. A column whose trimmed type is "D" (in any case) gets 150, and any
// other gets 100. For example, types "C" and " d " give widths 60, 100, 150.
void ConsumptionHistoryScreen::readColumns() {
    const std::vector<DescribedColumn> columns =
        readListColumns(dm_, settings::DisplayedColumns::List::History, QStringLiteral("dindang"));
    std::vector<ListColumn> grid{{QStringLiteral("序号"), kNumberWidth}};
    for (const DescribedColumn& column : columns)
        grid.push_back(
            {column.caption, column.type.trimmed().compare(QLatin1String("D"), Qt::CaseInsensitive) == 0
                                 ? kDateColumnWidth
                                 : kColumnWidth});
    setColumns(grid, columnNames(columns));
}

// Starts from the base selection for the card. Only while days_ is set does it rebuild the
// selection with the same columns, bounded by the days. Because searchDays clears days_ after its
// lookUp, any selection requested afterwards has no day bounds.
PageSelection ConsumptionHistoryScreen::selectionFor(const QString& card) const {
    PageSelection selection = HistoryScreen::selectionFor(card);
    if (days_)
        selection = historySelection(kind(), card, selection.columns, days_);
    return selection;
}

// With the day search ticked, toggling show-all reruns the whole day search, including its checks.
// Otherwise it relists quietly, and only when a card has been typed.
void ConsumptionHistoryScreen::showAllToggled() {
    if (daySearch_->isChecked()) {
        searchDays();
        return;
    }
    if (cardText().isEmpty())
        return;
    lookUpQuietly();
}

void ConsumptionHistoryScreen::daySearchToggled(bool on) {
    dayGroup_->setVisible(on);
    list().navigator().reset();
}

// A blank card warns and puts focus back on the card entry. A start day after the end day warns
// and lists nothing. Equal days are accepted.
void ConsumptionHistoryScreen::searchDays() {
    if (cardText().isEmpty()) {
        prompter_.warn(QStringLiteral("请输入要会员卡号哦"));
        lookup().entry()->focusEntry();
        return;
    }
    if (firstDay_->date() > lastDay_->date()) {
        prompter_.warn(QStringLiteral("起始时间不能大于结束时间哦"));
        return;
    }
    // The days hold for this listing only; "查找" lists every order again.
    days_ = DayRange{firstDay_->date(), lastDay_->date()};
    // The scope guard clears days_ even when lookUp throws, so a failed search cannot leave later
    // listings bounded by these days.
    const auto done = qScopeGuard([this] { days_.reset(); });
    lookUp();
}

void ConsumptionHistoryScreen::printList() {
    list().printList(QStringLiteral("会员交易记录"));
}

// The dialog is destroyed in its own scope before readColumns. The columns are reread even when
// loadItems fails or the dialog is cancelled, and that reread empties the grid.
void ConsumptionHistoryScreen::chooseColumns() {
    {
        HistoryColumnDialog dialog(dm_, prompter_, this);
        if (dialog.loadItems())
            dialogs_.run(dialog);
    }
    readColumns();
}

// Column 1 is the first displayed column after 序号, which is taken as the serial. An empty cell
// opens nothing.
void ConsumptionHistoryScreen::showOrderLines(int row) {
    const QString serial = list().text(row, 1);
    if (!serial.isEmpty())
        OrderLinesDialog::open(OrderLinesDialog::Kind::Sale, dm_, prompter_, dialogs_, serial, this);
}

// Needs a selected serial that has a stored sale record. The receipt is issued with the lookup's
// current card text and the history occasion.
void ConsumptionHistoryScreen::reprintSelectedOrder() {
    const QString serial = selectedText(1);
    if (serial.isEmpty()) {
        prompter_.info(QStringLiteral("没有选定任何订单重打"));
        return;
    }
    if (!historyRecordExists(dm_, HistoryKind::Sales, serial)) {
        prompter_.warn(QStringLiteral("没有找到该订单，无法重打"));
        return;
    }
    Receipts(dm_, clock_, receiptOutput())
        .issue(ReceiptKind::Sale, ReceiptOccasion::History, lookup().cardText(), serial);
}

// The steps run in order: selection, operator confirmation, SaleReversal's check of the order
// against the clock, UndoOrderDialog, then the reversal itself. Each refusal or cancel stops
// before the next step.
void ConsumptionHistoryScreen::undoSelectedOrder() {
    const QString serial = selectedText(1);
    if (serial.isEmpty()) {
        prompter_.info(QStringLiteral("没有选中任何订单，无法删除"));
        return;
    }
    if (!prompter_.confirm(QStringLiteral("删除确认"),
                           QStringLiteral("确订要删除订单号为：") + serial +
                               QStringLiteral(" 这笔订单的交易记录吗，撤消后会员的积分，商品数量等都将还原,"
                                              "只能删除最近7天的数据")))
        return;
    SaleReversal reversal(dm_);
    const SaleReversal::Check check = reversal.check(serial, clock_);
    if (!check) {
        prompter_.warn(check.refusal);
        return;
    }
    UndoOrderDialog dialog(check.order, this);
    if (dialogs_.run(dialog) != QDialog::Accepted)
        return;
    // The request carries the session user's name, or an empty name when there is no session.
    const PostingOutcome outcome =
        reversal.reverse(dialog.request(session_ ? session_->user : QString()), clock_);
    if (!outcome) {
        prompter_.warn(outcome.message);
        return;
    }
    // The list is refreshed before the completion message, so it already reflects the reversal
    // when the operator reads it.
    refresh();
    prompter_.info(QStringLiteral("订单撤消完毕"));
}

} // namespace vd
