#pragma once

#include "reports/period_statistics.h"

#include <QWidget>
#include <memory>

class QButtonGroup;
class QChart;
class QChartView;
class QDateEdit;
class QTabWidget;

namespace vd {

class Clock;
class Database;
class DialogService;
class ListPanel;
class PreviewSink;
class Prompter;
class ReportListOutput;

// The members registered in a period "Tmymemcount" ("会员统计报表"): on the
// page "列表分析" the list with the columns the shop chose, on the page
// "图表分析" a bar chart of registrations by month or by day.
class MemberStatisticsScreen final : public QWidget {
    Q_OBJECT
public:
    MemberStatisticsScreen(Database& dm, Prompter& prompter, const Clock& clock, DialogService& dialogs,
                           QWidget* parent = nullptr);
    ~MemberStatisticsScreen() override;

    // Both dates today, the columns, and the 12-month chart.
    void prepare();
    // Reads the displayed columns and writes the grid's header.
    void readColumns();
    // "开始统计".
    void runStatistics();
    // Draws the chart of a range.
    void drawChart(statistics::ChartRange range);

    ListPanel& list() const { return *list_; }
    QDateEdit& startDate() const { return *startDate_; }
    QDateEdit& endDate() const { return *endDate_; }
    QTabWidget& pages() const { return *pages_; }
    QChart& chart() const;

private:
    void chooseColumns();

    Database& dm_;
    Prompter& prompter_;
    const Clock& clock_;
    DialogService& dialogs_;
    std::unique_ptr<PreviewSink> preview_;
    std::unique_ptr<ReportListOutput> output_;
    QStringList columns_; // the displayed columns of `member`
    QDateEdit* startDate_ = nullptr;
    QDateEdit* endDate_ = nullptr;
    QTabWidget* pages_ = nullptr;
    ListPanel* list_ = nullptr;
    QChartView* chartView_ = nullptr;
    QButtonGroup* ranges_ = nullptr;
};

} // namespace vd
