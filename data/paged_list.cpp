/*
 * Holds the state of one list screen on top of a SelectionQuery. start counts the selection,
 * derives the page count and captions, and loads page 1. move and goToField turn navigation into a
 * page number for listforpage, which picks a fetch strategy from the page's position and the page
 * already shown. listUnpaged and setUnpaged leave mytotal_ at zero, and that zero is what makes
 * move, goToField and listforpage refuse or do nothing afterwards.
 */
#include "data/paged_list.h"

#include "util/values.h"

#include <algorithm>

namespace vd {

namespace {

constexpr int kDefaultPageSize = 25;

} // namespace

PagedList::PagedList(Database& dm) : dm_(dm) {
    clear();
}

QString PagedList::refusalText() {
    return QStringLiteral("当前状态不可用，您执行的可能是列出所有数据或没有找到任何数据，无法进行分页查看");
}

const QStringList& PagedList::columns() const {
    static const QStringList none;
    return query_ ? query_->selection().columns : none;
}

void PagedList::clear() {
    query_.reset();
    mytotal_ = 0;
    pageNo_ = 1;
    pageCount_ = 0;
    nowse_ = 0;
    nowkey_.clear();
    rows_.clear();
    firstNumber_ = 1;
    loadedPage_ = 0;
    tip_ = QStringLiteral("共 0 页");
    total_ = QStringLiteral("共有记录数:0");
}

void PagedList::start(const PageSelection& selection, int nowse, const QString& nowkey) {
    PageSelection checked = selection;
    if (checked.pageSize <= 0)
        checked.pageSize = kDefaultPageSize;
    // A selection that fails to count leaves the one shown as it was.
    SelectionQuery query(dm_, std::move(checked));
    const qint64 total = query.count();
    query_.emplace(std::move(query));
    mytotal_ = int(total);
    pageNo_ = 1;
    // Rounds up: for example, 51 records at 25 a page gives (51 + 24) / 25 = 3 pages.
    pageCount_ = (mytotal_ + query_->selection().pageSize - 1) / query_->selection().pageSize;
    total_ = QStringLiteral("共有记录数：%1").arg(mytotal_);
    tip_ = QStringLiteral("共有 %1 页").arg(pageCount_);
    nowse_ = nowse;
    nowkey_ = nowkey;
    rows_.clear();
    loadedPage_ = 0;
    firstNumber_ = 1;
    listforpage(1);
}

int PagedList::listUnpaged(const PageSelection& selection) {
    SelectionQuery query(dm_, selection);
    rows_ = query.rows({}, {}, true, -1);
    query_.emplace(std::move(query));
    // A zero total here turns later paging requests into refusals.
    mytotal_ = 0;
    pageCount_ = 0;
    pageNo_ = 1;
    firstNumber_ = 1;
    loadedPage_ = 0;
    return int(rows_.size());
}

void PagedList::setUnpaged(int nowse, const QString& nowkey) {
    query_.reset();
    rows_.clear();
    mytotal_ = 0;
    pageCount_ = 0;
    pageNo_ = 1;
    firstNumber_ = 1;
    loadedPage_ = 0;
    nowse_ = nowse;
    nowkey_ = nowkey;
}

bool PagedList::move(Move move) {
    if (mytotal_ <= 0)
        return false;
    switch (move) {
    case Move::First:
        listforpage(1);
        break;
    case Move::Prior:
        listforpage(pageNo_ - 1);
        break;
    case Move::Next:
        listforpage(pageNo_ + 1);
        break;
    case Move::Last:
        listforpage(pageCount_);
        break;
    }
    return true;
}

PagedList::FieldResult PagedList::goToField(const QString& text) {
    if (mytotal_ <= 0)
        return FieldResult::Refused;
    int page = pageNo_;
    const QString value = trimmed(text);
    if (!value.isEmpty()) {
        bool ok = false;
        // Text that is not a whole number returns NotANumber without loading anything;
        // out-of-range numbers are left for listforpage to clamp.
        page = value.toInt(&ok);
        if (!ok)
            return FieldResult::NotANumber;
    }
    listforpage(page);
    return FieldResult::Loaded;
}

int PagedList::listforpage(int page) {
    if (mytotal_ <= 0 || !query_) {
        rows_.clear();
        return 0;
    }
    SelectionQuery& query = *query_;
    page = std::clamp(page, 1, std::max(pageCount_, 1));
    const int s = query.selection().pageSize;
    const int t = mytotal_;
    const int b = s * (page - 1);
    // Only a short last page asks for fewer rows: with t = 51 and s = 25, page 3 has b = 50 and n
    // = 1, while every other page asks for 25.
    const int n = page == pageCount_ && t < s * page ? t - b : s;
    // The edge ids of the rows on screen can only serve as keyset anchors when they belong to a
    // loaded page.
    const bool shown = loadedPage_ > 0 && !rows_.empty();

    std::vector<Row> rows;
    if (page == 1) {
        rows = query.rows({}, {}, true, n);
    } else if (shown && page == loadedPage_ + 1) {
        rows = query.rows(query.after(), {rows_.back().value(0)}, true, n);
    } else if (shown && page == loadedPage_ - 1) {
        rows = query.rows(query.before(), {rows_.front().value(0)}, false, n);
    } else if (page == pageCount_) {
        rows = query.rows({}, {}, false, n);
    } else if (b <= t - b - n) {
        const QVariant first = query.boundary(true, b);
        if (!first.isNull())
            rows = query.rows(query.after(true), {first}, true, n);
    } else {
        const QVariant last = query.boundary(false, t - b - n);
        if (!last.isNull())
            rows = query.rows(query.before(true), {last}, false, n);
    }
    rows_ = std::move(rows);
    pageNo_ = page;
    loadedPage_ = page;
    // Row numbers continue across pages: page 3 at 25 a page starts at 51.
    firstNumber_ = b + 1;
    return int(rows_.size());
}

} // namespace vd
