#pragma once

#include "data/selection_query.h"
#include "reports/period_statistics.h"
#include "ui/list_panel.h"

#include <QWidget>
#include <memory>
#include <vector>

class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;

namespace vd {

class Clock;
class Database;
class DialogService;
class Prompter;
class PreviewSink;
class ReportListOutput;

// The statistics of recharges, sales and redemptions: a period and a card box
// in a group box, "开始统计", "清空卡号" and "结果导出为EXCEL" above the list
// `ag1` with "显示全部结果" and the paging panel. Each run freezes its
// selection, so paging and the whole list show the rows found by that run.
// A list with an amount column ends with a totals row: "本页合计" on a page,
// "合计" under the whole list.
class PeriodListScreen : public QWidget {
    Q_OBJECT
public:
    ~PeriodListScreen() override;

    // Both dates today, an empty card box, the grid's columns, nothing listed.
    void prepare();
    // "开始统计".
    void runStatistics();
    // "结果导出为EXCEL".
    virtual void exportList();

    ListPanel& list() const { return *list_; }
    QDateEdit& startDate() const { return *startDate_; }
    QDateEdit& endDate() const { return *endDate_; }
    QLineEdit& cardBox() const { return *cardBox_; }
    StatisticsPeriod period() const;

protected:
    struct Setup {
        QString objectName;
        QString title;
        QString groupCaption;
        std::vector<ListColumn> columns; // "序号" first
        QString amountColumn;            // the selection's column the totals row sums; empty for none
        bool fitColumns = false;         // columns sized to their content
    };

    PeriodListScreen(Database& dm, Prompter& prompter, const Clock& clock, DialogService& dialogs,
                     Setup setup, QWidget* parent);
    // Lays out the screen; `body` holds the list (the sales screen wraps it in
    // its pages) and goes under the group box.
    void build(QWidget* body);

    // What a run selects.
    virtual PageSelection select(const StatisticsPeriod& period, const QString& card) = 0;

    Database& dm_;
    Prompter& prompter_;
    const Clock& clock_;
    DialogService& dialogs_;
    std::unique_ptr<PreviewSink> preview_;
    std::unique_ptr<ReportListOutput> output_;
    ListPanel* list_ = nullptr;
    QHBoxLayout* buttons_ = nullptr; // the row of buttons, for a screen's own

private:
    void pickCard();
    // After a page or the whole list is shown: its totals row.
    void addTotals();
    // A run that found no rows: an empty list and the message.
    void showNothing();

    Setup setup_;
    QDateEdit* startDate_ = nullptr;
    QDateEdit* endDate_ = nullptr;
    QLineEdit* cardBox_ = nullptr;
    PageSelection shown_; // the selection of the last run
    bool running_ = false;
};

} // namespace vd
