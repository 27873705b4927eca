/*
 * Builds the till reconciliation window: a row of period and operator controls above a four-column
 * table and a formula label, with every button and date edit routed through actionSlot together
 * with the prompter. computeFigures reads TillFigures for the chosen period and operator and
 * stores them with the TillFilter that produced them. showFigures, printReport, printSlip and
 * exportFigures all work from that stored pair, not from the controls, so every output describes
 * the last computation until "开始统计" runs again. Changing either date only refills the operator
 * list, keeping the chosen name. makeTillScreen builds the screen and calls prepare, which
 * computes today's figures once.
 */
#include "sales/till_screen.h"

#include "data/settings.h"
#include "reports/grid_table.h"
#include "reports/preview_sink.h"
#include "reports/spreadsheet_export.h"
#include "sales/escpos_writer.h"
#include "sales/receipt_printing.h"
#include "sales/till_report.h"
#include "ui/action_guard.h"
#include "ui/screen_registry.h"
#include "ui/widgets.h"
#include "util/clock.h"
#include "util/prompter.h"
#include "util/values.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vd {

namespace {

// Taken from a default TillFilter, so the first combo entry reads the same as
// filter_.operatorText() when no operator is chosen.
QString allOperatorsText() {
    return TillFilter{}.operatorText();
}

} // namespace

// The initializers rely on the member order in the header: preview_ comes before sink_ and
// printer_ before receiptOutput_, so each pointer copies an owner that is already built. Until a
// setter redirects them, the report goes to the preview and the slip to the printer output.
TillScreen::TillScreen(Database& dm, Prompter& prompter, const Clock& clock, QWidget* parent)
    : QWidget(parent), dm_(dm), prompter_(prompter), clock_(clock),
      preview_(std::make_unique<PreviewSink>(this, prompter)), sink_(preview_.get()),
      printer_(std::make_unique<PrinterOutput>(this, prompter)), receiptOutput_(printer_.get()) {
    setObjectName(QStringLiteral("Tmytill"));
    setWindowTitle(QStringLiteral("收银对账"));

    auto* group = new QGroupBox(QStringLiteral("请选择对账时间和操作员"), this);
    auto* row = new QHBoxLayout(group);
    // Both edits start at today here, and prepare sets them again with their signals blocked.
    startDate_ = periodDateEdit(QStringLiteral("rd1"), clock_.today(), group);
    endDate_ = periodDateEdit(QStringLiteral("rd2"), clock_.today(), group);
    operatorBox_ = new QComboBox(group);
    operatorBox_->setObjectName(QStringLiteral("cb1"));
    operatorBox_->setMinimumWidth(120);
    operatorBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* run = toolButton(QStringLiteral("sb1"), QStringLiteral("开始统计"), group);
    auto* report = toolButton(QStringLiteral("SpeedButton3"), QStringLiteral("打印报表"), group);
    auto* slip = toolButton(QStringLiteral("SpeedButton4"), QStringLiteral("打印小票"), group);
    auto* exportButton = toolButton(QStringLiteral("SpeedButton5"), QStringLiteral("导出EXCEL"), group);
    row->addWidget(new QLabel(QStringLiteral("开始时间："), group));
    row->addWidget(startDate_);
    row->addWidget(new QLabel(QStringLiteral("结束时间："), group));
    row->addWidget(endDate_);
    row->addWidget(new QLabel(QStringLiteral("操作员："), group));
    row->addWidget(operatorBox_);
    row->addWidget(run);
    row->addWidget(report);
    row->addWidget(slip);
    row->addWidget(exportButton);
    row->addStretch();

    periodLabel_ = new QLabel(this);
    periodLabel_->setObjectName(QStringLiteral("tip"));
    // The table starts empty; showFigures sets the row count each time it draws. The four columns
    // match the four header labels below and the four cells of each TillLine.
    table_ = new QTableWidget(0, 4, this);
    table_->setObjectName(QStringLiteral("ag1"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("类别"), QStringLiteral("项目"), QStringLiteral("笔数"), QStringLiteral("金额")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    // These widths add up to 540, and showFigures fixes the table width from the header length, so
    // they decide how wide the table is on screen.
    const int widths[] = {120, 200, 80, 140};
    for (int c = 0; c < 4; ++c)
        table_->setColumnWidth(c, widths[c]);
    table_->verticalHeader()->setDefaultSectionSize(30);
    // The formula text does not depend on the figures, so it is set once and never refreshed.
    auto* formula = new QLabel(tillFormulaText(), this);
    formula->setObjectName(QStringLiteral("formula"));

    auto* tableRow = new QHBoxLayout;
    tableRow->addWidget(table_);
    // The stretch keeps the fixed-width table at the left instead of centring it.
    tableRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(periodLabel_);
    // Stretch factor 1 gives the table row all the spare height; the label rows keep their natural
    // size.
    layout->addLayout(tableRow, 1);
    layout->addWidget(formula);

    connect(run, &QToolButton::clicked, this, actionSlot(prompter_, this, &TillScreen::computeFigures));
    connect(report, &QToolButton::clicked, this, actionSlot(prompter_, this, &TillScreen::printReport));
    connect(slip, &QToolButton::clicked, this, actionSlot(prompter_, this, &TillScreen::printSlip));
    connect(exportButton, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &TillScreen::exportFigures));
    // A date change only refills the operator list; the table and the stored figures stay as they
    // were until "开始统计" is pressed.
    for (QDateEdit* edit : {startDate_, endDate_})
        connect(edit, &QDateEdit::dateChanged, this, actionSlot(prompter_, this, &TillScreen::fillOperators));
}

TillScreen::~TillScreen() = default;

void TillScreen::prepare() {
    {
        // Signals are blocked so that setting both dates does not run fillOperators twice before
        // the explicit call below.
        const QSignalBlocker blockStart(startDate_);
        const QSignalBlocker blockEnd(endDate_);
        startDate_->setDate(clock_.today());
        endDate_->setDate(clock_.today());
    }
    // Clearing first makes the current index -1, so fillOperators finds no earlier choice to keep
    // and starts from every operator.
    operatorBox_->clear();
    fillOperators();
    operatorBox_->setCurrentIndex(0);
    // Index 0 is the every-operator entry, so the first figures shown cover all operators for
    // today.
    computeFigures();
}

void TillScreen::fillOperators() {
    // Only an index above 0 counts as a choice. Index 0 (every operator) and -1 (empty box) both
    // give an empty name.
    const QString chosen = operatorBox_->currentIndex() > 0 ? operatorBox_->currentText() : QString();
    QStringList names = tillOperators(dm_, {startDate_->date(), endDate_->date()});
    // A chosen operator with no postings in the new period is appended so the choice survives. For
    // example, with operator A chosen and the end date moved to a day when A took nothing, A is
    // still listed and still selected.
    if (!chosen.isEmpty() && !names.contains(chosen))
        names << chosen;
    operatorBox_->clear();
    operatorBox_->addItem(allOperatorsText());
    operatorBox_->addItems(names);
    // findText cannot miss here, because a chosen name absent from the query result was appended
    // above.
    operatorBox_->setCurrentIndex(chosen.isEmpty() ? 0 : operatorBox_->findText(chosen));
}

void TillScreen::computeFigures() {
    const StatisticsPeriod period{startDate_->date(), endDate_->date()};
    // A reversed period only warns. figures_ and filter_ keep the previous result, so the table
    // and every output still match each other.
    if (period.reversed()) {
        prompter_.warn(StatisticsPeriod::reversedText());
        return;
    }
    // An empty operator name means every operator.
    TillFilter filter{period, operatorBox_->currentIndex() > 0 ? operatorBox_->currentText() : QString()};
    figures_ = readTillFigures(dm_, filter);
    // The filter is stored next to the figures it read, so the outputs never pair figures with a
    // different period or operator.
    filter_ = std::move(filter);
    showFigures();
}

void TillScreen::showFigures() {
    periodLabel_->setText(tillPeriodText(filter_.period) + QStringLiteral("    操作员：") +
                          filter_.operatorText());
    const QList<TillLine> lines = tillLines(figures_);
    table_->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const TillLine& line = lines[r];
        const QString cells[] = {line.section, line.item, line.count, line.amount};
        // The expected-cash row is recognised by its item text, and all four of its cells are
        // drawn bold on a pale green background.
        const bool drawer = line.item == QLatin1String("应有现金");
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Count and amount (columns 2 and 3) are right-aligned so the digits line up; section
            // and item are centred.
            item->setTextAlignment(c >= 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
            if (drawer) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
                item->setBackground(QColor(204, 236, 204));
            }
            table_->setItem(r, c, item);
        }
    }
    // The table is exactly as wide as its columns plus both frame edges, for example 540 plus
    // twice the frame width.
    table_->setFixedWidth(table_->horizontalHeader()->length() + 2 * table_->frameWidth());
}

void TillScreen::printReport() {
    // The stored figures are printed, stamped with the current time as the printed moment.
    sink_->show(TillReport(figures_, filter_, clock_.now()));
}

void TillScreen::printSlip() {
    const ReceiptPage page = ReceiptPage::fromSettings();
    // A receipt page with no column count falls back to the column count of 58 mm paper.
    const int columns = page.columns > 0 ? page.columns : paperColumns(ReceiptPaper::Mm58);
    const ReceiptDocument slip =
        ReceiptDocument::fromFile(tillSlip(figures_, filter_, clock_.now(), columns), page);
    // The prtpos setting sends the slip straight to the printer; otherwise it opens in a preview
    // first.
    if (settings::SystemParameters::prtpos())
        receiptOutput_->print(slip);
    else
        receiptOutput_->preview(slip);
}

void TillScreen::exportFigures() {
    GridTable table{
        {QStringLiteral("类别"), QStringLiteral("项目"), QStringLiteral("笔数"), QStringLiteral("金额")}, {}};
    // The period row fills only the first two cells, with the two dates joined by "---"; the count
    // and amount cells stay empty.
    table.rows << QStringList{QStringLiteral("统计时间段"), formatDate(filter_.period.first) +
                                                                QStringLiteral("---") +
                                                                formatDate(filter_.period.last)};
    table.rows << QStringList{QStringLiteral("操作员"), filter_.operatorText()};
    for (const TillLine& line : tillLines(figures_))
        table.rows << QStringList{line.section, line.item, line.count, line.amount};
    // The formula is exported as the last row, because it is not part of the table's own lines.
    table.rows << QStringList{QStringLiteral("说明"), tillFormulaText()};
    exportGrid(table, prompter_);
}

QWidget* makeTillScreen(QWidget* parent, const ScreenContext& c) {
    auto* screen = new TillScreen(*c.dm, *c.prompter, *c.clock, parent);
    // prepare runs after construction so the screen opens showing today's figures for every
    // operator.
    screen->prepare();
    return screen;
}

} // namespace vd
