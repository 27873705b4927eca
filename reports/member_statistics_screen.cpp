/*
 * Counts member registrations over a chosen period. One tab shows them as a paged or whole list,
 * and the other shows a bar chart of recent registrations. prepare resets both dates to today,
 * rebuilds the list columns from the stored display settings and draws the Year chart. The run
 * button checks the period and fills the list from statistics::members, the columns button edits
 * the stored column choice, and the range radio buttons redraw the chart. Export and print from
 * the list go through a ReportListOutput bound to a print-preview sink, and the screen owns both.
 */
#include "reports/member_statistics_screen.h"

#include "data/data_module.h"
#include "data/settings.h"
#include "members/column_dialog.h"
#include "members/list_columns.h"
#include "reports/list_output.h"
#include "reports/period_list_screen.h"
#include "reports/preview_sink.h"
#include "ui/action_guard.h"
#include "ui/dialog_service.h"
#include "ui/list_panel.h"
#include "ui/widgets.h"
#include "util/clock.h"
#include "util/prompter.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

namespace vd {

namespace {

// The column dialog of this list.
constexpr int kColumnList = 2;

// The grid width of a column by its dictionary type.
int widthFor(const QString& type) {
    // Matched after trimming and lowering case, so " D " gives 150; any other type gets 80.
    const QString t = type.trimmed().toLower();
    if (t == QLatin1String("d"))
        return 150;
    if (t == QLatin1String("n"))
        return 75;
    if (t == QLatin1String("c"))
        return 100;
    return 80;
}

// Year and Week fall to the default colour.
QColor barColour(statistics::ChartRange range) {
    switch (range) {
    case statistics::ChartRange::Fortnight:
        return QColor(166, 202, 240);
    case statistics::ChartRange::Month:
        return QColor(192, 220, 192);
    default:
        return QColor(70, 130, 180);
    }
}

} // namespace

MemberStatisticsScreen::MemberStatisticsScreen(Database& dm, Prompter& prompter, const Clock& clock,
                                               DialogService& dialogs, QWidget* parent)
    : QWidget(parent), dm_(dm), prompter_(prompter), clock_(clock), dialogs_(dialogs),
      preview_(std::make_unique<PreviewSink>(this, prompter)),
      output_(std::make_unique<ReportListOutput>(prompter, *preview_)) {
    setObjectName(QStringLiteral("Tmymemcount"));
    setWindowTitle(QStringLiteral("会员统计报表"));

    auto* group = new QGroupBox(QStringLiteral("请选择会员注册统计时间"), this);
    auto* row = new QHBoxLayout(group);
    // Both dates start at today; prepare resets them again each time the screen is shown.
    startDate_ = periodDateEdit(QStringLiteral("rd1"), clock_.today(), group);
    endDate_ = periodDateEdit(QStringLiteral("rd2"), clock_.today(), group);
    auto* run = toolButton(QStringLiteral("SpeedButton1"), QStringLiteral("开始统计"), group);
    auto* columns = toolButton(QStringLiteral("SpeedButton2"), QStringLiteral("显示字段设置"), group);
    row->addWidget(new QLabel(QStringLiteral("开始时间："), group));
    row->addWidget(startDate_);
    row->addWidget(new QLabel(QStringLiteral("结束时间："), group));
    row->addWidget(endDate_);
    row->addWidget(run);
    row->addWidget(columns);
    row->addStretch();

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    ListPanel::Options options;
    options.showAllName = QStringLiteral("CheckBox1");
    // The list's export and print go through output_, and so end in the preview sink.
    list_ = new ListPanel(dm_, prompter_, *output_, options, pages_);
    pages_->addTab(list_, QStringLiteral("列表分析"));

    auto* chartPage = new QWidget(pages_);
    chartView_ = new QChartView(chartPage);
    chartView_->setObjectName(QStringLiteral("Chart1"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setMinimumHeight(320);
    auto* rangeGroup = new QGroupBox(QStringLiteral("统计时间段"), chartPage);
    rangeGroup->setObjectName(QStringLiteral("RadioGroup1"));
    auto* rangeRow = new QHBoxLayout(rangeGroup);
    ranges_ = new QButtonGroup(this);
    const std::pair<const char*, statistics::ChartRange> items[] = {
        {"最近12月", statistics::ChartRange::Year},
        {"最近一周", statistics::ChartRange::Week},
        {"最近15天", statistics::ChartRange::Fortnight},
        {"最近一月", statistics::ChartRange::Month}};
    for (const auto& [caption, range] : items) {
        auto* button = new QRadioButton(QString::fromUtf8(caption), rangeGroup);
        // Each button's id is its ChartRange value, which idClicked turns back into a range.
        ranges_->addButton(button, int(range));
        rangeRow->addWidget(button);
    }
    // Year is checked here and again in prepare, matching the chart drawn there.
    ranges_->button(int(statistics::ChartRange::Year))->setChecked(true);
    auto* chartLayout = new QVBoxLayout(chartPage);
    chartLayout->addWidget(chartView_, 1);
    chartLayout->addWidget(rangeGroup);
    pages_->addTab(chartPage, QStringLiteral("图表分析"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(pages_, 1);

    connect(run, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &MemberStatisticsScreen::runStatistics));
    connect(columns, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &MemberStatisticsScreen::chooseColumns));
    // The clicked id is cast back to a range, and the chart is drawn through runAction.
    connect(ranges_, &QButtonGroup::idClicked, this,
            [this](int id) { runAction(prompter_, [&] { drawChart(statistics::ChartRange(id)); }); });
}

MemberStatisticsScreen::~MemberStatisticsScreen() = default;

QChart& MemberStatisticsScreen::chart() const {
    return *chartView_->chart();
}

void MemberStatisticsScreen::prepare() {
    startDate_->setDate(clock_.today());
    endDate_->setDate(clock_.today());
    readColumns();
    // The checked button is reset to Year, matching the chart drawn next.
    ranges_->button(int(statistics::ChartRange::Year))->setChecked(true);
    drawChart(statistics::ChartRange::Year);
}

void MemberStatisticsScreen::readColumns() {
    // Every stored name gets its column; one that `member` lacks stays empty.
    columns_ = settings::DisplayedColumns::columns(settings::DisplayedColumns::List::MemberStatistics);
    // The dictionary of the `member` table supplies each column's caption and type.
    const std::vector<DescribedColumn> described = describedColumns(dm_, QStringLiteral("member"));
    // The sequence column always comes first, 60 wide, ahead of the stored columns.
    std::vector<ListColumn> grid{{QStringLiteral("序号"), 60}};
    for (const QString& name : columns_) {
        ListColumn column;
        for (const DescribedColumn& d : described) {
            // Names are compared trimmed and case-insensitively, and the first match wins. An
            // unmatched name keeps a default ListColumn, so the grid keeps one column per stored
            // name, in order.
            if (d.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
                column = {d.caption, widthFor(d.type)};
                break;
            }
        }
        grid.push_back(column);
    }
    list_->setColumns(grid);
}

void MemberStatisticsScreen::runStatistics() {
    const StatisticsPeriod period{startDate_->date(), endDate_->date()};
    // A reversed period only shows a message, and nothing is queried.
    if (period.reversed()) {
        prompter_.info(StatisticsPeriod::reversedText());
        return;
    }
    // Switches to the list tab so the result is visible.
    pages_->setCurrentIndex(0);
    const PageSelection selection = statistics::members(dm_, period, columns_);
    // In show-all mode the rows are counted before anything is shown. With zero rows the columns
    // are rebuilt and a message shown. Paged mode shows the first page first and then checks its
    // total.
    if (list_->showsAll()) {
        if (SelectionQuery(dm_, selection).count() == 0) {
            readColumns();
            prompter_.info(QStringLiteral("该时间段内没有发现任何数据哦"));
            return;
        }
        list_->showWhole(selection);
        return;
    }
    list_->showPaged(selection);
    if (list_->pages().mytotal() == 0)
        prompter_.info(QStringLiteral("该统计区间内没有发现任何数据哦"));
}

void MemberStatisticsScreen::chooseColumns() {
    {
        // The dialog is scoped so it is gone before the columns are reread. If loadItems fails it
        // is not shown, but the columns are still reread.
        MemberColumnDialog dialog(dm_, prompter_, kColumnList, this);
        if (dialog.loadItems())
            dialogs_.run(dialog);
    }
    readColumns();
}

void MemberStatisticsScreen::drawChart(statistics::ChartRange range) {
    const statistics::RegistrationChart data = statistics::registrationChart(dm_, range, clock_.today());
    // A new chart each time: the view deletes the one it showed.
    auto* fresh = new QChart;
    fresh->legend()->setVisible(true);
    fresh->legend()->setAlignment(Qt::AlignBottom);
    QLinearGradient background(0, 0, 0, 1);
    background.setCoordinateMode(QGradient::ObjectBoundingMode);
    background.setColorAt(0, QColor(255, 255, 255));
    background.setColorAt(1, QColor(220, 232, 245));
    fresh->setBackgroundBrush(background);
    // The old chart is deleted only after the view has switched to the new one, so the view never
    // holds a freed chart.
    QChart* old = chartView_->chart();
    chartView_->setChart(fresh);
    delete old;
    QChart& c = *fresh;
    c.setTitle(data.title);
    auto* bars = new QBarSet(QStringLiteral("注册会员数"));
    bars->setColor(barColour(range));
    bars->setLabelColor(Qt::black);
    QStringList labels;
    qint64 highest = 0;
    for (const statistics::ChartBar& bar : data.bars) {
        *bars << double(bar.count);
        labels << bar.label;
        // The highest count sets the value axis range below.
        highest = std::max(highest, bar.count);
    }
    auto* series = new QBarSeries;
    series->append(bars);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    c.addSeries(series);
    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    // With more than 12 bars the category labels are turned upright so they do not overlap.
    if (data.bars.size() > 12)
        categories->setLabelsAngle(-90);
    c.addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    // The axis reaches the highest count plus an eighth plus one, and at least 4: a count of 40
    // gives 0 to 46, and all zeros give 0 to 4.
    auto* values = new QValueAxis;
    // Room above the highest bar for its value.
    values->setRange(0, double(std::max<qint64>(4, highest + highest / 8 + 1)));
    // Counts are whole numbers, so the axis labels are printed as integers.
    values->setLabelFormat(QStringLiteral("%d"));
    c.addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
}

} // namespace vd
