#pragma once

#include "reports/period_list_screen.h"

class QTabWidget;
class QTableWidget;

namespace vd {

// The sales of a period "Tmydopaycount": on the page "列表分析" the orders
// with the page's or the list's total, on the page "数据汇总" the sales summed
// per member (grid `ag2`, sorted by a click on a column head).
class SalesStatisticsScreen final : public PeriodListScreen {
    Q_OBJECT
public:
    SalesStatisticsScreen(Database& dm, Prompter& prompter, const Clock& clock, DialogService& dialogs,
                          QWidget* parent = nullptr);

    // "开始汇总记账期间总体数据".
    void summarise();
    // "导出存为EXCEL": the per-member summary.
    void exportSummary();
    // "结果导出为EXCEL": the list, refused while the summary page is shown.
    void exportList() override;

    QTabWidget& pages() const { return *pages_; }
    QTableWidget& summaryGrid() const { return *summary_; }

protected:
    PageSelection select(const StatisticsPeriod& period, const QString& card) override;

private:
    void renumberSummary();

    QTabWidget* pages_ = nullptr;
    QTableWidget* summary_ = nullptr;
};

} // namespace vd
