/*
 * Builds the common body of a list screen: a read-only QTableView over a ListModel, a
 * PageNavigator under it that drives the PagedList the panel owns, and, when the options name one,
 * a "显示全部结果" check box. showSelection picks paged or whole display from the check box and records
 * the choice in `shown_`, so showAgain can repeat it in the same mode. The columns are refitted
 * after setColumns and after every pageShown from the navigator. Export and print read every row
 * from the model and run inside runAction with the prompter.
 */
#include "ui/list_panel.h"

#include "ui/action_guard.h"
#include "ui/column_fit.h"
#include "ui/list_model.h"
#include "ui/page_navigator.h"
#include "util/values.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace vd {

// `pages_` is initialised in the member list, so it exists before the body builds the navigator on
// `*pages_`.
ListPanel::ListPanel(Database& dm, Prompter& prompter, ListOutput& output, const Options& options,
                     QWidget* parent)
    : QWidget(parent), prompter_(prompter), output_(output), pages_(std::make_unique<PagedList>(dm)),
      narrowestColumn_(options.narrowestColumn), widestColumn_(options.widestColumn) {
    // The model and the widgets are Qt children of the panel and go with it; only `pages_` is held
    // by a unique_ptr.
    model_ = new ListModel(dm, prompter, this);
    grid_ = new QTableView(this);
    grid_->setObjectName(options.gridName);
    grid_->setModel(model_);
    grid_->setToolTip(options.hint);
    // Whole rows, one at a time and never edited, so currentRow names a single record.
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    // Every row the same height: a long list scrolls without measuring its rows.
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    // The navigator is built before the check box, whose toggled lambda uses `navigator_`.
    navigator_ = new PageNavigator(*pages_, *model_, prompter_, this);
    auto* bottom = new QHBoxLayout;
    // Without a name there is no check box: `showAll_` stays null and showsAll returns false.
    if (!options.showAllName.isEmpty()) {
        showAll_ = new QCheckBox(QStringLiteral("显示全部结果"), this);
        showAll_->setObjectName(options.showAllName);
        bottom->addWidget(showAll_);
        // Ticking only hides or shows the paging panel; the grid is not re-read until the next
        // showSelection.
        connect(showAll_, &QCheckBox::toggled, this, [this](bool all) { navigator_->setVisible(!all); });
    }
    // Stretch 1 gives the navigator the width that the check box leaves.
    bottom->addWidget(navigator_, 1);

    layout_ = new QVBoxLayout(this);
    // Zero margins let the panel sit flush inside the screen's own layout.
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->addWidget(grid_, 1);
    layout_->addLayout(bottom);

    // Refits after each page or whole result, because the cells in view have changed.
    connect(navigator_, &PageNavigator::pageShown, this, &ListPanel::fitColumns);
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double-click on the empty area below the rows gives an invalid index and emits
        // nothing.
        if (index.isValid())
            emit rowActivated(index.row());
    });
}

ListPanel::~ListPanel() = default;

void ListPanel::addBelowGrid(QWidget* widget) {
    widget->setParent(this);
    // The last layout item is the bottom row, so each widget goes just above it. With the grid and
    // the bottom row present, count is 2 and the widget goes in at 1. A second widget goes in at
    // 2, below the first.
    layout_->insertWidget(layout_->count() - 1, widget);
}

void ListPanel::setColumns(const std::vector<ListColumn>& columns) {
    // Forgets the last selection, so showAgain does nothing until a new one is shown.
    shown_ = {};
    navigator_->reset();
    QStringList headings;
    for (const ListColumn& column : columns)
        headings << column.heading;
    model_->setHeadings(headings);
    QHeaderView* header = grid_->horizontalHeader();
    // A width of 0 falls back to the header's default size; fitColumns may then override every
    // width.
    for (int c = 0; c < int(columns.size()); ++c)
        header->resizeSection(c, columns[std::size_t(c)].width > 0 ? columns[std::size_t(c)].width
                                                                   : header->defaultSectionSize());
    fitColumns();
}

void ListPanel::fitColumns() {
    // Fitting runs only when both limits are positive; otherwise the widths set by setColumns
    // stay.
    if (narrowestColumn_ > 0 && widestColumn_ > 0)
        fitColumnsToContents(*grid_, narrowestColumn_, widestColumn_);
}

void ListPanel::reset() {
    shown_ = {};
    navigator_->reset();
    // Unticking emits toggled, which shows the navigator, but only if the box was ticked. The
    // explicit show below also covers a panel hidden by a direct call to showWhole.
    if (showAll_)
        showAll_->setChecked(false);
    navigator_->show();
}

bool ListPanel::showsAll() const {
    return showAll_ && showAll_->isChecked();
}

void ListPanel::showSelection(const PageSelection& selection, int nowse, const QString& nowkey) {
    // The mode is read from the check box at the moment of the call.
    if (showsAll())
        showWhole(selection, nowse, nowkey);
    else
        showPaged(selection, nowse, nowkey);
}

void ListPanel::showPaged(const PageSelection& selection, int nowse, const QString& nowkey) {
    navigator_->show();
    // `shown_` is written only after start returns, so a start that throws leaves the previous
    // record for showAgain.
    navigator_->start(selection, nowse, nowkey);
    shown_ = {true, true, selection, nowse, nowkey};
}

void ListPanel::showWhole(const PageSelection& selection, int nowse, const QString& nowkey) {
    navigator_->hide();
    navigator_->showWhole(selection, nowse, nowkey);
    shown_ = {true, false, selection, nowse, nowkey};
}

void ListPanel::showAgain() {
    if (!shown_.any)
        return;
    // The copy is needed because showPaged and showWhole assign `shown_`. Passing its own members
    // would hand them references into the object being overwritten.
    const Shown again = shown_;
    // Repeats the mode the selection was shown in, even if the check box has changed since.
    if (again.paged)
        showPaged(again.selection, again.nowse, again.nowkey);
    else
        showWhole(again.selection, again.nowse, again.nowkey);
}

int ListPanel::currentRow() const {
    const QModelIndex current = grid_->currentIndex();
    // -1 when the grid has no current index, for example before any click or after the rows are
    // replaced.
    return current.isValid() ? current.row() : -1;
}

QString ListPanel::text(int row, int column) const {
    return trimmed(model_->text(row, column));
}

QStringList ListPanel::headings() const {
    QStringList headings;
    // The headings come back from the model's header data, so they match what setColumns gave.
    for (int c = 0; c < model_->columnCount(); ++c)
        headings << model_->headerData(c, Qt::Horizontal).toString();
    return headings;
}

void ListPanel::exportList() {
    // The model's everyRow supplies all rows, not just the current page; runAction reports any
    // failure through the prompter.
    runAction(prompter_, [this] { output_.exportRows(headings(), model_->everyRow()); });
}

void ListPanel::printList(const QString& title) {
    runAction(prompter_, [this, &title] { output_.printRows(title, headings(), model_->everyRow()); });
}

} // namespace vd
