/*
 * Shared body of the member history screens: a card lookup panel on the left, a tool row above,
 * and a list panel with the card's records. A lookup signal from the panel goes through listCard
 * to listSelection. listSelection lists the rows paged, or all of them by time. It then fits or
 * widens the columns and keeps the selection in shown_, so refresh can list it again. prepare
 * resets everything and is called once construction is done.
 */
#include "sales/history_screen.h"

#include "data/data_module.h"
#include "members/card_lookup_panel.h"
#include "members/member_record.h"
#include "members/member_summary_block.h"
#include "reports/list_output.h"
#include "reports/preview_sink.h"
#include "sales/receipt_printing.h"
#include "ui/action_guard.h"
#include "ui/column_fit.h"
#include "ui/list_model.h"
#include "ui/page_navigator.h"
#include "ui/screen_registry.h"
#include "ui/widgets.h"
#include "util/prompter.h"
#include "util/values.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vd {

namespace {

// Width of the card entry and member summary beside the grid.
constexpr int kLookupWidth = 250;
// A column widened to show its cells grows no wider than this.
constexpr int kWidestColumn = 300;

} // namespace

// Every context pointer except session is dereferenced here, so each must be non-null. output_ is
// built from *preview_, so preview_ must stay declared before output_ and be initialized first.
HistoryScreen::HistoryScreen(HistoryKind kind, const ScreenContext& context, int pickerMode,
                             const ListPanel::Options& options, QWidget* parent)
    : QWidget(parent), dm_(*context.dm), prompter_(*context.prompter), clock_(*context.clock),
      dialogs_(*context.dialogs), session_(context.session), kind_(kind), narrowest_(options.narrowestColumn),
      widest_(options.widestColumn), preview_(std::make_unique<PreviewSink>(this, prompter_)),
      output_(std::make_unique<ReportListOutput>(prompter_, *preview_)),
      printer_(std::make_unique<PrinterOutput>(this, prompter_)) {
    // Receipts go to the printer until setReceiptOutput points elsewhere.
    receiptOutput_ = printer_.get();

    auto* toolbar = new QWidget(this);
    tools_ = new QHBoxLayout(toolbar);
    tools_->setContentsMargins(0, 0, 0, 0);

    lookup_ = new CardLookupPanel(dm_, prompter_, dialogs_, this);
    lookup_->setPickerMode(pickerMode);
    lookup_->setFixedWidth(kLookupWidth);

    list_ = new ListPanel(dm_, prompter_, *output_, options, this);
    // The check box is found by object name inside the list panel. When no child has that name,
    // showAll_ stays null and no toggle is connected below.
    showAll_ = list_->findChild<QCheckBox*>(options.showAllName);

    auto* body = new QHBoxLayout;
    body->addWidget(lookup_);
    body->addWidget(list_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addLayout(body, 1);

    // A found member lists the trimmed entry text. A failed lookup lists the card it reports, so a
    // card with no member still gets its records listed.
    connect(lookup_, &CardLookupPanel::memberFound, this,
            [this](const Member&) { runAction(prompter_, [this] { listCard(cardText()); }); });
    connect(lookup_, &CardLookupPanel::lookupFailed, this,
            [this](const QString& card) { runAction(prompter_, [&] { listCard(card); }); });
    if (showAll_)
        connect(showAll_, &QCheckBox::toggled, this,
                [this] { runAction(prompter_, [this] { showAllToggled(); }); });
}

HistoryScreen::~HistoryScreen() = default;

void HistoryScreen::setReportSink(ReportSink& sink) {
    output_->setSink(sink);
}

ReceiptOutput& HistoryScreen::receiptOutput() {
    return *receiptOutput_;
}

QToolButton* HistoryScreen::addTool(const QString& objectName, const QString& caption) {
    QToolButton* button = toolButton(objectName, caption, tools_->parentWidget());
    tools_->addWidget(button);
    return button;
}

void HistoryScreen::addBelowLookup(QWidget* widget) {
    auto* column = qobject_cast<QVBoxLayout*>(lookup_->layout());
    // Before the stretch that keeps the column at the top.
    column->insertWidget(column->count() - 1, widget);
}

void HistoryScreen::prepare() {
    lookup_->reset();
    {
        // Blocks toggled while the list resets, so resetting the show-all box does not start a
        // lookup through showAllToggled.
        const QSignalBlocker quiet(showAll_);
        list_->reset();
    }
    list_->navigator().reset();
    // Nothing is listed now, so refresh has nothing to list again.
    shown_.reset();
}

void HistoryScreen::setColumns(const std::vector<ListColumn>& grid, const QStringList& columns) {
    columns_ = columns;
    // A kept selection carries the old columns; dropping it stops refresh from listing them.
    shown_.reset();
    list_->setColumns(grid);
}

QString HistoryScreen::cardText() const {
    return trimmed(lookup_->cardText());
}

void HistoryScreen::lookUp() {
    lookup_->lookUp();
}

void HistoryScreen::lookUpQuietly() {
    // listCard reads quiet_, so only a listing reached before lookUp returns is quiet; the flag is
    // cleared afterwards.
    quiet_ = true;
    lookup_->lookUp();
    quiet_ = false;
}

PageSelection HistoryScreen::selectionFor(const QString& card) const {
    return historySelection(kind_, card, columns_);
}

void HistoryScreen::listCard(const QString& card) {
    listSelection(selectionFor(card), quiet_);
}

void HistoryScreen::listSelection(const PageSelection& selection, bool quiet) {
    if (list_->showsAll()) {
        // All at once, by time: a member's history is short enough to read whole.
        const std::vector<Row> rows = historyByTime(dm_, kind_, selection);
        list_->navigator().list().setUnpaged();
        list_->model().showRows(rows, selection.columns);
        // Fitting needs both bounds positive; otherwise widenClippedColumns below handles the
        // widths.
        if (narrowest_ > 0 && widest_ > 0)
            fitColumnsToContents(list_->grid(), narrowest_, widest_);
    } else {
        list_->showPaged(selection);
    }
    widenClippedColumns();
    // Saved after listing so refresh repeats exactly this selection.
    shown_ = selection;
    if (!quiet && list_->model().rowCount() == 0)
        prompter_.info(historyTable(kind_).emptyText);
}

void HistoryScreen::widenClippedColumns() {
    if (narrowest_ > 0 && widest_ > 0)
        return; // the list panel fits them itself
    QTableView& grid = list_->grid();
    const QAbstractItemView& view = grid; // where the width a column's cells want is public
    for (int c = 0; c < list_->model().columnCount(); ++c) {
        // A column whose cells want 420 pixels is capped at 300. If it is 120 wide it becomes 300;
        // if it is already 350 it stays, because columns only grow here.
        const int wanted = std::min(view.sizeHintForColumn(c), kWidestColumn);
        if (wanted > grid.columnWidth(c))
            grid.setColumnWidth(c, wanted);
    }
}

void HistoryScreen::showAllToggled() {
    lookUp();
}

void HistoryScreen::refresh() {
    // The summary is redrawn only while the entry still names a member. The list is relisted
    // quietly, so a list that became empty gives no message.
    if (const auto member = findMember(dm_, cardText()))
        lookup_->summary()->showMember(*member);
    if (shown_)
        listSelection(*shown_, true);
}

QString HistoryScreen::selectedText(int column) const {
    const int row = list_->currentRow();
    // A negative current row means no row is selected.
    return row < 0 ? QString() : list_->text(row, column);
}

} // namespace vd
