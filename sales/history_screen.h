#pragma once

#include "data/paged_list.h"
#include "sales/history_lists.h"
#include "ui/list_panel.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QHBoxLayout;
class QToolButton;

namespace vd {

class CardLookupPanel;
class Clock;
class Database;
class DialogService;
class Prompter;
class ReceiptOutput;
class ReportListOutput;
class ReportSink;
struct Member;
struct ScreenContext;
struct Session;

// What the four history screens share: the card entry and member summary on
// the left, a tool row, and the member's records in the grid `ag1`, 25 a page
// newest first, or all at once by time while "显示全部结果" is ticked.
//
// A lookup ("查找", Enter, or a card picked in the picker) lists the records of
// the card, also when the card is not a member's (the lookup says so first);
// a list that stays empty is reported in the history's own words.
class HistoryScreen : public QWidget {
    Q_OBJECT
public:
    ~HistoryScreen() override;

    // Back to the opening state: empty card entry, summary and grid.
    virtual void prepare();
    // The lookup of "查找" and the listing after it.
    void lookUp();

    CardLookupPanel& lookup() const { return *lookup_; }
    ListPanel& list() const { return *list_; }
    const PagedList& pages() const { return list_->pages(); }
    HistoryKind kind() const { return kind_; }

    // Where reprinted receipts and printed lists go; the printer and the print
    // preview unless set.
    void setReceiptOutput(ReceiptOutput& output) { receiptOutput_ = &output; }
    void setReportSink(ReportSink& sink);

protected:
    HistoryScreen(HistoryKind kind, const ScreenContext& context, int pickerMode,
                  const ListPanel::Options& options, QWidget* parent);

    // The displayed columns as grid columns ("序号" first) and as table columns.
    void setColumns(const std::vector<ListColumn>& grid, const QStringList& columns);
    // The selection a lookup of `card` lists.
    virtual PageSelection selectionFor(const QString& card) const;
    // Ticking or unticking "显示全部结果" lists again.
    virtual void showAllToggled();

    // Lists a selection: paged, or whole by time while "显示全部结果" is
    // ticked; an empty list is reported unless `quiet`.
    void listSelection(const PageSelection& selection, bool quiet);
    // Runs the lookup; the listing that follows it says nothing of an empty list.
    void lookUpQuietly();
    // The list shown again after its rows changed, and the member with it.
    void refresh();
    // The trimmed text of column `column` of the row the operator is on;
    // empty when no row is.
    QString selectedText(int column) const;
    QString cardText() const;
    QToolButton* addTool(const QString& objectName, const QString& caption);
    // Puts a widget under the member summary, in the column of the card entry.
    void addBelowLookup(QWidget* widget);
    ReceiptOutput& receiptOutput();

    Database& dm_;
    Prompter& prompter_;
    const Clock& clock_;
    DialogService& dialogs_;
    const Session* session_;
    QHBoxLayout* tools_ = nullptr;
    QCheckBox* showAll_ = nullptr;

private:
    void listCard(const QString& card);
    // Columns of set widths grow to show their cells whole.
    void widenClippedColumns();

    HistoryKind kind_;
    QStringList columns_;
    bool quiet_ = false;
    int narrowest_ = 0;
    int widest_ = 0;
    std::optional<PageSelection> shown_;
    std::unique_ptr<ReportSink> preview_;
    std::unique_ptr<ReportListOutput> output_;
    std::unique_ptr<ReceiptOutput> printer_;
    ReceiptOutput* receiptOutput_ = nullptr;
    CardLookupPanel* lookup_ = nullptr;
    ListPanel* list_ = nullptr;
};

} // namespace vd
