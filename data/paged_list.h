#pragma once

#include "data/data_module.h"
#include "data/selection_query.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace vd {

// The paging of every list screen: a count, pages of 25 records (one on the
// redemption statistics), running row numbers, and the unpaged mode of
// searches and "显示全部结果".
//
// Pages are fetched by keyset over the record number instead of the nested
// first-k-rows queries: the next and previous page continue from the id at the
// edge of the page shown, the first and the last page read from their end of
// the index, and a page typed into the page field seeks its boundary id with
// an index-only OFFSET from the nearer end, then reads its rows from there.
// A late page of a long selection therefore costs about the same as the first.
class PagedList {
public:
    explicit PagedList(Database& dm);

    // Starts a paged selection: counts it and loads page 1. `nowse` and
    // `nowkey` are the screen's own note of what is selected.
    void start(const PageSelection& selection, int nowse = 0, const QString& nowkey = {});
    // Lists a whole selection at once, numbered from 1, for a short list;
    // paging is refused afterwards. Returns the rows listed.
    int listUnpaged(const PageSelection& selection);
    // Notes that a whole selection is shown elsewhere (search, list all,
    // "显示全部结果": a grid that reads it as it scrolls): paging is refused
    // afterwards; nothing is read here.
    void setUnpaged(int nowse = 0, const QString& nowkey = {});
    // Back to the prepared state: nothing selected, "共 0 页", "共有记录数:0".
    void clear();

    enum class Move { First, Prior, Next, Last };
    // Moves to a page; false (nothing changes) when no paged selection is shown.
    bool move(Move move);

    enum class FieldResult { Loaded, Refused, NotANumber };
    // The page-number field: 0 or less loads page 1, beyond the last loads the
    // last; an empty field reloads the page shown.
    FieldResult goToField(const QString& text);

    // Loads page `page` (kept within 1 and the page count) of the selection;
    // the number of records fetched.
    int listforpage(int page);

    int mytotal() const { return mytotal_; }
    int PageNo() const { return pageNo_; }
    int PageCount() const { return pageCount_; }
    int nowse() const { return nowse_; }
    const QString& nowkey() const { return nowkey_; }

    const std::vector<Row>& rows() const { return rows_; }
    // Row number of the first row shown: numbers run on across pages.
    int firstNumber() const { return firstNumber_; }
    // The displayed columns as the screen named them; Row::display(columnKey(i)) reads one.
    const QStringList& columns() const;
    static QString columnKey(const QString& column) { return PageSelection::columnKey(column); }

    // Captions of the navigation panel.
    const QString& tipText() const { return tip_; }
    const QString& totalText() const { return total_; }

    // Shown when paging is asked for without a paged selection.
    static QString refusalText();

private:
    Database& dm_;
    std::optional<SelectionQuery> query_; // the selection shown, paged or not
    int mytotal_ = 0;
    int pageNo_ = 1;
    int pageCount_ = 0;
    int nowse_ = 0;
    QString nowkey_;
    std::vector<Row> rows_;
    int firstNumber_ = 1;
    int loadedPage_ = 0; // page whose rows are shown, 0 when unpaged or none
    QString tip_;
    QString total_;
};

} // namespace vd
