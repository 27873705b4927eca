/*
 * Screen where the user picks two dates and then computes, clears or prints the summary. The table
 * is both display and store: computeFigures writes each figure's text into a fixed cell through
 * kFigureCells, and report() reads those same cells back, so the printed report is exactly what
 * the table shows. prepare builds the labels and merged spans whose top-left cells are the figure
 * cells. Printing goes through sink_, which points at the owned preview unless setReportSink
 * replaces it.
 */
#include "reports/summary_screen.h"

#include "reports/period_list_screen.h"
#include "reports/preview_sink.h"
#include "reports/summary_figures.h"
#include "reports/summary_report.h"
#include "ui/action_guard.h"
#include "ui/widgets.h"
#include "util/clock.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vd {

namespace {

// The layout in prepare needs 10 rows by 8 columns; at 30 by 100 pixels the grid is 800 by 300.
constexpr int kRows = 10;
constexpr int kColumns = 8;
constexpr int kRowHeight = 30;
constexpr int kColumnWidth = 100;

// Where each figure's cell starts: row, column.
constexpr std::pair<int, int> kFigureCells[] = {{2, 2}, {3, 2}, {4, 2}, {4, 5},
                                                {5, 5}, {6, 5}, {7, 2}, {8, 2}};

} // namespace

SummaryScreen::SummaryScreen(Database& dm, Prompter& prompter, const Clock& clock, QWidget* parent)
    : QWidget(parent), dm_(dm), prompter_(prompter), clock_(clock),
      preview_(std::make_unique<PreviewSink>(this, prompter)), sink_(preview_.get()) {
    setObjectName(QStringLiteral("Tmyallcount"));
    setWindowTitle(QStringLiteral("综合统计"));

    auto* group = new QGroupBox(QStringLiteral("请选择统计时间"), this);
    auto* row = new QHBoxLayout(group);
    startDate_ = periodDateEdit(QStringLiteral("rd1"), clock_.today(), group);
    endDate_ = periodDateEdit(QStringLiteral("rd2"), clock_.today(), group);
    runButton_ = toolButton(QStringLiteral("sb1"), QStringLiteral("开始统计"), group);
    auto* clear = toolButton(QStringLiteral("SpeedButton2"), QStringLiteral("清空"), group);
    auto* print = toolButton(QStringLiteral("SpeedButton3"), QStringLiteral("打印报表"), group);
    row->addWidget(new QLabel(QStringLiteral("开始时间："), group));
    row->addWidget(startDate_);
    row->addWidget(new QLabel(QStringLiteral("结束时间："), group));
    row->addWidget(endDate_);
    row->addWidget(runButton_);
    row->addWidget(clear);
    row->addWidget(print);
    row->addStretch();

    auto* pages = new QTabWidget(this);
    table_ = new QTableWidget(kRows, kColumns, pages);
    table_->setObjectName(QStringLiteral("ag1"));
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    table_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Fixed to the grid plus the frame on both sides, with scroll bars off, so every cell is shown
    // without scrolling.
    table_->setFixedSize(kColumns * kColumnWidth + 2 * table_->frameWidth(),
                         kRows * kRowHeight + 2 * table_->frameWidth());
    auto* page = new QWidget(pages);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(table_, 0, Qt::AlignLeft | Qt::AlignTop);
    pageLayout->addStretch();
    pages->addTab(page, QStringLiteral("综合报表"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(pages, 1);

    connect(runButton_, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &SummaryScreen::computeFigures));
    connect(clear, &QToolButton::clicked, this, actionSlot(prompter_, this, &SummaryScreen::clearFigures));
    connect(print, &QToolButton::clicked, this, actionSlot(prompter_, this, &SummaryScreen::printReport));
}

SummaryScreen::~SummaryScreen() = default;

// Each call puts a new item at the cell, centred on the green background, so blanks written by
// prepare look the same as filled cells.
void SummaryScreen::setCell(int row, int column, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setBackground(QColor(204, 236, 204));
    table_->setItem(row, column, item);
}

// Figures count from 1: figure 4 maps to kFigureCells[3], cell (4, 5), right of the first payment
// method label; values outside 1 to 8 index past the table.
void SummaryScreen::setFigure(int figure, const QString& text) {
    const auto [row, column] = kFigureCells[figure - 1];
    setCell(row, column, text);
}

// An empty text when the cell has no item yet, as before prepare.
QString SummaryScreen::figureText(int figure) const {
    const auto [row, column] = kFigureCells[figure - 1];
    const QTableWidgetItem* item = table_->item(row, column);
    return item ? item->text() : QString();
}

// Row 1, column 0 is the top-left cell of the full-width span that shows the period.
QString SummaryScreen::periodText() const {
    const QTableWidgetItem* item = table_->item(1, 0);
    return item ? item->text() : QString();
}

void SummaryScreen::prepare() {
    // Spans are cleared first so that a second prepare does not lay new spans over old ones; every
    // cell then gets a blank item so the unspanned cells get the background too.
    table_->clearSpans();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            setCell(r, c, {});
    // A merged span shows the text of its top-left cell, so the text goes there.
    const auto span = [this](int row, int column, int rows, int columns, const QString& text) {
        table_->setSpan(row, column, rows, columns);
        setCell(row, column, text);
    };
    span(0, 0, 1, 8, QStringLiteral("综合统计报表"));
    span(1, 0, 1, 8, summaryNoPeriodText());
    span(2, 0, 1, 2, QStringLiteral("新注册会员总数"));
    span(2, 2, 1, 6, {});
    span(3, 0, 1, 2, QStringLiteral("会员冲值总金额"));
    span(3, 2, 1, 6, {});
    // Sales label and total cover rows 4 to 6, while column 4 of those rows holds the method
    // labels and columns 5 to 7 their values, the figure cells (4, 5), (5, 5) and (6, 5).
    span(4, 0, 3, 2, QStringLiteral("消费总金额"));
    span(4, 2, 3, 2, {});
    const QString methods[] = {QStringLiteral("余额支付"), QStringLiteral("现金支付"),
                               QStringLiteral("其它支付")};
    for (int i = 0; i < 3; ++i) {
        setCell(4 + i, 4, methods[i]);
        span(4 + i, 5, 1, 3, {});
    }
    span(7, 0, 1, 2, QStringLiteral("系统内会员卡账户总余额"));
    span(7, 2, 1, 6, {});
    span(8, 0, 1, 2, QStringLiteral("综合现金总收入"));
    span(8, 2, 1, 6, {});
    span(9, 0, 1, 8, QStringLiteral("综合现金总收入=会员冲值总金额+会员消费实付总金额"));
    // Both dates go back to today; clearFigures then writes "0" into every figure cell and the
    // empty period text.
    startDate_->setDate(clock_.today());
    endDate_->setDate(clock_.today());
    clearFigures();
}

void SummaryScreen::clearFigures() {
    // Only the period cell and the figure cells change; the dates keep their values.
    setCell(1, 0, summaryNoPeriodText());
    for (int figure = 1; figure <= 8; ++figure)
        setFigure(figure, QStringLiteral("0"));
}

void SummaryScreen::computeFigures() {
    // The button stays disabled while the query runs; the destructor of Enable turns it back on
    // however computeFigures leaves, including by an exception from readSummaryFigures.
    runButton_->setEnabled(false);
    const struct Enable {
        QToolButton* button;
        ~Enable() { button->setEnabled(true); }
    } enableAgain{runButton_};
    const StatisticsPeriod period{startDate_->date(), endDate_->date()};
    // The period is shown before the query, so if the read throws, row 1 shows the new period
    // while the figures keep their previous text.
    setCell(1, 0, summaryPeriodText(period));
    const SummaryFigures figures = readSummaryFigures(dm_, period);
    // Each cell receives the figure as SummaryFigures::text formats it, the count whole and
    // amounts rounded to cents.
    for (int figure = 1; figure <= 8; ++figure)
        setFigure(figure, figures.text(figure));
}

// Built from the cells rather than a new query, so after clearFigures it carries zeros and the
// empty period.
SummaryReport SummaryScreen::report() const {
    std::array<QString, 8> figures;
    for (int figure = 1; figure <= 8; ++figure)
        figures[std::size_t(figure - 1)] = figureText(figure);
    return SummaryReport(periodText(), figures);
}

void SummaryScreen::printReport() {
    runButton_->setEnabled(true);
    sink_->show(report());
}

} // namespace vd
