/*
 * A base screen for period lists. build lays out the dates, the card box and the buttons above the
 * panel, and runStatistics asks the subclass's select for a PageSelection, shows it and keeps it
 * in shown_. Whenever the panel's navigator shows a page, addTotals appends a trailer that sums
 * the amount column over that page, or over the stored selection when the whole list is shown.
 * build must run before prepare or runStatistics, which use the widgets it creates.
 */
#include "reports/period_list_screen.h"

#include "data/data_module.h"
#include "members/member_picker.h"
#include "reports/list_output.h"
#include "reports/preview_sink.h"
#include "ui/action_guard.h"
#include "ui/list_model.h"
#include "ui/page_navigator.h"
#include "ui/widgets.h"
#include "util/clock.h"
#include "util/prompter.h"

#include <QAction>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace vd {

namespace {

// The recent-members picker, in the mode that fills a card box.
constexpr int kPickerMode = 2;
// Column 0 is wider under a page, to hold "本页合计".
constexpr int kNumberWidth = 40;
constexpr int kPageTotalWidth = 80;

QString noRowsText() {
    return QStringLiteral("该时间段内没有发现任何数据哦");
}

} // namespace

PeriodListScreen::PeriodListScreen(Database& dm, Prompter& prompter, const Clock& clock,
                                   DialogService& dialogs, Setup setup, QWidget* parent)
    : QWidget(parent), dm_(dm), prompter_(prompter), clock_(clock), dialogs_(dialogs),
      preview_(std::make_unique<PreviewSink>(this, prompter)),
      output_(std::make_unique<ReportListOutput>(prompter, *preview_)), setup_(std::move(setup)) {
    setObjectName(setup_.objectName);
    setWindowTitle(setup_.title);
    ListPanel::Options options;
    options.showAllName = QStringLiteral("CheckBox1");
    // Only screens that fit their columns get width bounds, from 40 to 260.
    if (setup_.fitColumns) {
        options.narrowestColumn = 40;
        options.widestColumn = 260;
    }
    list_ = new ListPanel(dm_, prompter_, *output_, options, this);
    // Each page the navigator shows gets its own totals row through addTotals.
    connect(&list_->navigator(), &PageNavigator::pageShown, this, &PeriodListScreen::addTotals);
}

PeriodListScreen::~PeriodListScreen() = default;

void PeriodListScreen::build(QWidget* body) {
    auto* group = new QGroupBox(setup_.groupCaption, this);
    auto* row = new QHBoxLayout(group);
    startDate_ = periodDateEdit(QStringLiteral("rd1"), clock_.today(), group);
    endDate_ = periodDateEdit(QStringLiteral("rd2"), clock_.today(), group);
    cardBox_ = new QLineEdit(group);
    cardBox_->setObjectName(QStringLiteral("re1"));
    cardBox_->setMinimumWidth(160);
    QAction* pick = cardBox_->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                        QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("re1RightButton"));
    pick->setToolTip(QStringLiteral("选择会员"));
    row->addWidget(new QLabel(QStringLiteral("开始时间："), group));
    row->addWidget(startDate_);
    row->addWidget(new QLabel(QStringLiteral("结束时间："), group));
    row->addWidget(endDate_);
    row->addWidget(new QLabel(QStringLiteral("会员卡号："), group));
    row->addWidget(cardBox_);
    auto* run = toolButton(QStringLiteral("SpeedButton1"), QStringLiteral("开始统计"), group);
    auto* clearCard = toolButton(QStringLiteral("SpeedButton2"), QStringLiteral("清空卡号"), group);
    auto* exportButton = toolButton(QStringLiteral("SpeedButton3"), QStringLiteral("结果导出为EXCEL"), group);
    buttons_ = new QHBoxLayout;
    for (QToolButton* b : {run, clearCard, exportButton})
        buttons_->addWidget(b);
    row->addLayout(buttons_);
    row->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(body, 1);

    connect(run, &QToolButton::clicked, this, actionSlot(prompter_, this, &PeriodListScreen::runStatistics));
    connect(clearCard, &QToolButton::clicked, cardBox_, &QLineEdit::clear);
    connect(exportButton, &QToolButton::clicked, this, [this] { exportList(); });
    connect(pick, &QAction::triggered, this, actionSlot(prompter_, this, &PeriodListScreen::pickCard));
}

void PeriodListScreen::prepare() {
    startDate_->setDate(clock_.today());
    endDate_->setDate(clock_.today());
    cardBox_->clear();
    list_->setColumns(setup_.columns);
    list_->reset();
    shown_ = {};
}

StatisticsPeriod PeriodListScreen::period() const {
    return {startDate_->date(), endDate_->date()};
}

void PeriodListScreen::runStatistics() {
    const StatisticsPeriod p = period();
    // A reversed period stops before anything is selected, so the previous result stays listed.
    if (p.reversed()) {
        prompter_.info(StatisticsPeriod::reversedText());
        return;
    }
    const PageSelection selection = select(p, statistics::cardFilter(cardBox_->text()));
    // With the whole list shown, the count is checked before loading, so an empty run only shows
    // the message; a paged run learns its total from the pages after showing.
    const bool whole = list_->showsAll();
    if (whole && SelectionQuery(dm_, selection).count() == 0) {
        showNothing();
        return;
    }
    // running_ stops addTotals, fired by the page shown inside showSelection, from summing with
    // the previous run's shown_; the catch clears it so a failed run does not silence later
    // totals.
    running_ = true;
    try {
        list_->showSelection(selection);
    } catch (...) {
        running_ = false;
        throw;
    }
    running_ = false;
    // shown_ changes only after the selection was shown without an exception.
    shown_ = selection;
    if (!whole && list_->pages().mytotal() == 0) {
        showNothing();
        return;
    }
    // The totals are added here once, now that shown_ holds this run's selection.
    addTotals();
}

void PeriodListScreen::showNothing() {
    list_->setColumns(setup_.columns);
    // With shown_ cleared, indexOf gives -1, so amountAt becomes 0 and later page signals add no
    // totals.
    shown_ = {};
    prompter_.info(noRowsText());
}

void PeriodListScreen::addTotals() {
    if (running_ || setup_.amountColumn.isEmpty())
        return;
    ListModel& model = list_->model();
    // Grid column 0 holds the row number, so selection column i shows at i+1: an amount at
    // selection index 3 lands in grid column 4, and a missing column gives -1+1 = 0, rejected
    // below.
    const int amountAt = 1 + int(shown_.columns.indexOf(setup_.amountColumn));
    // An empty page gets no trailer, but the whole list gets one even with no rows.
    if (amountAt < 1 || (model.rowCount() == 0 && !model.showsWhole()))
        return;
    const bool whole = model.showsWhole();
    // The whole list sums over the frozen selection in the database (from the day totals when it
    // has a count statement); a page sums only the rows it holds.
    const double sum = whole ? statistics::sumOver(dm_, shown_, setup_.amountColumn)
                             : statistics::sumOver(list_->pages().rows(), setup_.amountColumn);
    QStringList cells;
    for (int c = 0; c < model.columnCount(); ++c)
        cells << QString();
    // Every cell but the label and the amount stays empty.
    cells[0] = whole ? QStringLiteral("合计") : QStringLiteral("本页合计");
    cells[amountAt] = amountText(sum);
    model.setTrailer(cells);
    // The wider first column holds the longer page label.
    list_->grid().horizontalHeader()->resizeSection(0, whole ? kNumberWidth : kPageTotalWidth);
}

void PeriodListScreen::exportList() {
    list_->exportList();
}

void PeriodListScreen::pickCard() {
    // An empty result from the picker leaves the card box unchanged.
    if (const std::optional<QString> card =
            MemberPickerDialog::pickCard(dm_, prompter_, dialogs_, kPickerMode, this, this))
        cardBox_->setText(*card);
}

} // namespace vd
