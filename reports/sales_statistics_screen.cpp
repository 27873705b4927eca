/*
 * Adds a second tab to the period list that sums sales per member. The constructor puts the base's
 * list on the first tab and the summary grid with its two buttons on the second, then hands the
 * tab widget to build. summarise fills the grid from statistics::salesByMember for the current
 * period and card box. Header clicks sort the grid and renumber its first column. exportSummary
 * streams the grid's texts to the list output, and exportList refuses while the summary tab is
 * shown.
 */
#include "reports/sales_statistics_screen.h"

#include "reports/list_output.h"
#include "ui/action_guard.h"
#include "ui/widgets.h"
#include "util/prompter.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vd {

namespace {

// A cell of the per-member summary: amounts sort as numbers, texts ignoring
// letter case.
class SummaryItem final : public QTableWidgetItem {
public:
    explicit SummaryItem(const QString& text) : QTableWidgetItem(text) {}
    // Numeric cells keep their value in UserRole so sorting compares numbers rather than formatted
    // texts; text-only cells leave UserRole unset.
    SummaryItem(const QString& text, double number) : QTableWidgetItem(text) {
        setData(Qt::UserRole, number);
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    bool operator<(const QTableWidgetItem& other) const override {
        const QVariant mine = data(Qt::UserRole);
        const QVariant theirs = other.data(Qt::UserRole);
        // Numbers are compared only when both cells carry one; a mix, or two texts, falls back to
        // text order ignoring case, so "abc" sorts before "ABD".
        if (mine.isValid() && theirs.isValid())
            return mine.toDouble() < theirs.toDouble();
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }
};

struct SummaryColumn {
    const char* heading;
    int width;
};

// The headings and widths of the summary grid; the grid's column count is taken from this array.
constexpr SummaryColumn kSummaryColumns[] = {
    {"序号", 40},        {"会员卡号", 120},         {"姓名", 100},      {"会员等级", 80},
    {"总消费金额", 100}, {"优惠后实付总金额", 160}, {"总获得积分", 120}};

} // namespace

SalesStatisticsScreen::SalesStatisticsScreen(Database& dm, Prompter& prompter, const Clock& clock,
                                             DialogService& dialogs, QWidget* parent)
    : PeriodListScreen(
          dm, prompter, clock, dialogs,
          {QStringLiteral("Tmydopaycount"),
           QStringLiteral("会员消费统计"),
           QStringLiteral("请选择会员消费统计时间（说明：如果不输入会员卡号则是统计所有会员的消费记录)"),
           {{QStringLiteral("序号"), 40},
            {QStringLiteral("订单流水号"), 120},
            {QStringLiteral("会员卡号"), 100},
            {QStringLiteral("姓名"), 80},
            {QStringLiteral("会员等级"), 80},
            {QStringLiteral("实付金额"), 80},
            {QStringLiteral("消费时间"), 140},
            {QStringLiteral("获得积分"), 80},
            {QStringLiteral("支付方式"), 120}},
           statistics::salesAmountColumn(),
           false},
          parent) {
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    pages_->addTab(list_, QStringLiteral("列表分析"));

    auto* summaryPage = new QWidget(pages_);
    auto* summaryButton =
        toolButton(QStringLiteral("SpeedButton4"), QStringLiteral("开始汇总记账期间总体数据"), summaryPage);
    auto* exportSummaryButton =
        toolButton(QStringLiteral("SpeedButton5"), QStringLiteral("导出存为EXCEL"), summaryPage);
    summary_ = new QTableWidget(0, int(std::size(kSummaryColumns)), summaryPage);
    summary_->setObjectName(QStringLiteral("ag2"));
    QStringList headings;
    for (const SummaryColumn& c : kSummaryColumns)
        headings << QString::fromUtf8(c.heading);
    summary_->setHorizontalHeaderLabels(headings);
    for (int c = 0; c < int(std::size(kSummaryColumns)); ++c)
        summary_->horizontalHeader()->resizeSection(c, kSummaryColumns[c].width);
    summary_->verticalHeader()->hide();
    summary_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    summary_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Sorting stays off so setItem places each item in its row without rows moving; sorting is
    // done only by sortItems in the header click handler.
    summary_->setSortingEnabled(false);
    summary_->horizontalHeader()->setSectionsClickable(true);
    summary_->horizontalHeader()->setSortIndicatorShown(true);
    auto* summaryButtons = new QHBoxLayout;
    summaryButtons->addWidget(summaryButton);
    summaryButtons->addWidget(exportSummaryButton);
    summaryButtons->addStretch();
    auto* summaryLayout = new QVBoxLayout(summaryPage);
    summaryLayout->addLayout(summaryButtons);
    summaryLayout->addWidget(summary_, 1);
    pages_->addTab(summaryPage, QStringLiteral("数据汇总"));

    // build receives the tab widget rather than list_, so both pages sit where other screens have
    // only their list.
    build(pages_);

    connect(summaryButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &SalesStatisticsScreen::summarise));
    connect(exportSummaryButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &SalesStatisticsScreen::exportSummary));
    // A click on a column head sorts by it; a second click turns the order round.
    connect(summary_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        QHeaderView* header = summary_->horizontalHeader();
        // A first click on a column sorts it ascending, and a second click on it while ascending
        // sorts descending. A third click then goes ascending again, and a click on another column
        // always starts ascending.
        const Qt::SortOrder order =
            header->sortIndicatorSection() == column && header->sortIndicatorOrder() == Qt::AscendingOrder
                ? Qt::DescendingOrder
                : Qt::AscendingOrder;
        summary_->sortItems(column, order);
        header->setSortIndicator(column, order);
        // The numbers in column 0 move with their rows, so they are rewritten 1 to n in the new
        // order; even sorting by column 0 descending ends numbered 1 to n.
        renumberSummary();
    });
}

PageSelection SalesStatisticsScreen::select(const StatisticsPeriod& period, const QString& card) {
    return statistics::sales(dm_, period, card);
}

void SalesStatisticsScreen::summarise() {
    // Emptying the grid first deletes every item of the last summary, so no old cell survives
    // alongside the new rows.
    summary_->setRowCount(0);
    const statistics::SalesByMember result =
        statistics::salesByMember(dm_, period(), statistics::cardFilter(cardBox().text()));
    summary_->setRowCount(int(result.totals.size()));
    int r = 0;
    for (const statistics::MemberTotals& t : result.totals) {
        // Row numbers carry their value as well, so a sort by column 0 puts 10 after 9 rather than
        // after 1.
        summary_->setItem(r, 0, new SummaryItem(QString::number(r + 1), r + 1));
        summary_->setItem(r, 1, new SummaryItem(t.cardnum));
        summary_->setItem(r, 2, new SummaryItem(t.name));
        summary_->setItem(r, 3, new SummaryItem(t.level));
        summary_->setItem(r, 4, new SummaryItem(amountText(t.willpay), t.willpay));
        summary_->setItem(r, 5, new SummaryItem(amountText(t.dopay), t.dopay));
        summary_->setItem(r, 6, new SummaryItem(pointsText(t.points), t.points));
        ++r;
    }
    // Section -1 clears the indicator: fresh rows are in query order, and the next click on any
    // column sorts it ascending, since no section matches.
    summary_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // The message rests on result.groups, not on the number of rows placed in the grid.
    prompter_.info(result.groups > 0 ? QStringLiteral("统计完毕")
                                     : QStringLiteral("该统计期间内未发现任何交易数据"));
}

void SalesStatisticsScreen::renumberSummary() {
    for (int r = 0; r < summary_->rowCount(); ++r)
        summary_->setItem(r, 0, new SummaryItem(QString::number(r + 1), r + 1));
}

void SalesStatisticsScreen::exportSummary() {
    QStringList headings;
    for (int c = 0; c < summary_->columnCount(); ++c)
        headings << summary_->horizontalHeaderItem(c)->text();
    // Rows are read from the grid as it stands, so the file follows the current sort and
    // numbering; a missing item is written as an empty cell.
    output_->exportRows(headings, [this, row = 0](QStringList& cells) mutable {
        if (row >= summary_->rowCount())
            return false;
        cells.clear();
        for (int c = 0; c < summary_->columnCount(); ++c) {
            const QTableWidgetItem* item = summary_->item(row, c);
            cells << (item ? item->text() : QString());
        }
        ++row;
        return true;
    });
}

void SalesStatisticsScreen::exportList() {
    // Index 1 is the summary tab, added second in the constructor; the list is exported only from
    // the first tab.
    if (pages_->currentIndex() == 1) {
        prompter_.info(QStringLiteral("数据汇总界面中无法导出数据"));
        return;
    }
    PeriodListScreen::exportList();
}

} // namespace vd
