#pragma once

#include "sales/till_figures.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QTableWidget;
class QToolButton;

namespace vd {

class Clock;
class Database;
class Prompter;
class PreviewSink;
class ReceiptOutput;
class ReportSink;
struct ScreenContext;

// The till reconciliation "Tmytill": for a period (`rd1`, `rd2`, today when
// it opens) and one or every operator (`cb1`), "开始统计" fills the table `ag1`
// with what the till took in, paid out and should hold, and what moved no
// cash. "打印报表" prints it on one page, "打印小票" on the receipt printer as a
// shift slip, "导出EXCEL" to a workbook; each gives what the table shows.
class TillScreen final : public QWidget {
    Q_OBJECT
public:
    TillScreen(Database& dm, Prompter& prompter, const Clock& clock, QWidget* parent = nullptr);
    ~TillScreen() override;

    // Both dates today, every operator, the figures of today shown.
    void prepare();
    // "开始统计".
    void computeFigures();
    // "打印报表", "打印小票", "导出EXCEL".
    void printReport();
    void printSlip();
    void exportFigures();

    // Where the report and the slip go: the print preview and the receipt
    // printer by default.
    void setReportSink(ReportSink& sink) { sink_ = &sink; }
    void setReceiptOutput(ReceiptOutput& output) { receiptOutput_ = &output; }

    // What the table shows, and for which postings.
    const TillFigures& figures() const { return figures_; }
    const TillFilter& filter() const { return filter_; }

private:
    // The operator box filled for the period the dates show, the choice kept.
    void fillOperators();
    void showFigures();

    Database& dm_;
    Prompter& prompter_;
    const Clock& clock_;
    std::unique_ptr<PreviewSink> preview_;
    ReportSink* sink_;
    std::unique_ptr<ReceiptOutput> printer_;
    ReceiptOutput* receiptOutput_;
    QDateEdit* startDate_ = nullptr;
    QDateEdit* endDate_ = nullptr;
    QComboBox* operatorBox_ = nullptr;
    QLabel* periodLabel_ = nullptr;
    QTableWidget* table_ = nullptr;
    TillFigures figures_;
    TillFilter filter_;
};

QWidget* makeTillScreen(QWidget* parent, const ScreenContext& context);

} // namespace vd
