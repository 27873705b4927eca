#pragma once

#include <QWidget>
#include <array>
#include <memory>

class QDateEdit;
class QTableWidget;
class QToolButton;

namespace vd {

class Clock;
class Database;
class Prompter;
class PreviewSink;
class ReportSink;
class SummaryReport;

// The summary of a period "Tmyallcount": eight figures in the merged table
// `ag1` (new members, recharges, sales split by payment method, the card
// balances and the cash income), printed as the report "综合统计报表".
class SummaryScreen final : public QWidget {
    Q_OBJECT
public:
    SummaryScreen(Database& dm, Prompter& prompter, const Clock& clock, QWidget* parent = nullptr);
    ~SummaryScreen() override;

    // The table laid out, both dates today, every figure "0".
    void prepare();
    // "开始统计".
    void computeFigures();
    // "清空": every figure "0" and "统计时间段()"; the dates stay.
    void clearFigures();
    // "打印报表": the report of what the table shows now.
    void printReport();
    SummaryReport report() const;

    // Where the printed report goes; the print preview by default.
    void setReportSink(ReportSink& sink) { sink_ = &sink; }

    QTableWidget& table() const { return *table_; }
    QDateEdit& startDate() const { return *startDate_; }
    QDateEdit& endDate() const { return *endDate_; }
    // The cell of a figure, 1 to 8.
    QString figureText(int figure) const;
    QString periodText() const;

private:
    void setCell(int row, int column, const QString& text);
    void setFigure(int figure, const QString& text);

    Database& dm_;
    Prompter& prompter_;
    const Clock& clock_;
    std::unique_ptr<PreviewSink> preview_;
    ReportSink* sink_;
    QDateEdit* startDate_ = nullptr;
    QDateEdit* endDate_ = nullptr;
    QToolButton* runButton_ = nullptr;
    QTableWidget* table_ = nullptr;
};

} // namespace vd
