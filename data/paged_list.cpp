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

QString PagedList::columnKey(const QString& column) {
    return column.section(QLatin1Char('.'), -1);
}

void PagedList::clear() {
    selection_ = {};
    present_.clear();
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
    const PageSelection previous = selection_;
    selection_ = selection;
    if (selection_.pageSize <= 0)
        selection_.pageSize = kDefaultPageSize;
    try {
        prepareColumns();
        const qint64 total = dm_.scalar(QStringLiteral("SELECT count(*) %1").arg(fromWhere({})),
                                        selection_.params, selection_.db)
                                 .toLongLong();
        mytotal_ = int(total);
    } catch (...) {
        selection_ = previous;
        throw;
    }
    pageNo_ = 1;
    pageCount_ = (mytotal_ + selection_.pageSize - 1) / selection_.pageSize;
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
    const PageSelection previous = selection_;
    selection_ = selection;
    try {
        prepareColumns();
        rows_ = fetch({}, {}, true, -1);
    } catch (...) {
        selection_ = previous;
        prepareColumns();
        throw;
    }
    mytotal_ = 0;
    pageCount_ = 0;
    pageNo_ = 1;
    firstNumber_ = 1;
    loadedPage_ = 0;
    return int(rows_.size());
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
        page = value.toInt(&ok);
        if (!ok)
            return FieldResult::NotANumber;
    }
    listforpage(page);
    return FieldResult::Loaded;
}

int PagedList::listforpage(int page) {
    if (mytotal_ <= 0) {
        rows_.clear();
        return 0;
    }
    page = std::clamp(page, 1, std::max(pageCount_, 1));
    const int s = selection_.pageSize;
    const int t = mytotal_;
    const int b = s * (page - 1);
    const int n = page == pageCount_ && t < s * page ? t - b : s;
    const QString& id = selection_.idColumn;
    const QString after = selection_.newestFirst ? QStringLiteral("<") : QStringLiteral(">");
    const QString before = selection_.newestFirst ? QStringLiteral(">") : QStringLiteral("<");
    const bool shown = loadedPage_ > 0 && !rows_.empty();

    std::vector<Row> rows;
    if (page == 1) {
        rows = fetch({}, {}, true, n);
    } else if (shown && page == loadedPage_ + 1) {
        rows = fetch(QStringLiteral("%1 %2 ?").arg(id, after), {rows_.back().value(0)}, true, n);
    } else if (shown && page == loadedPage_ - 1) {
        rows = fetch(QStringLiteral("%1 %2 ?").arg(id, before), {rows_.front().value(0)}, false, n);
    } else if (page == pageCount_) {
        rows = fetch({}, {}, false, n);
    } else if (b <= t - b - n) {
        const QVariant first = boundary(true, b);
        if (!first.isNull())
            rows = fetch(QStringLiteral("%1 %2= ?").arg(id, after), {first}, true, n);
    } else {
        const QVariant last = boundary(false, t - b - n);
        if (!last.isNull())
            rows = fetch(QStringLiteral("%1 %2= ?").arg(id, before), {last}, false, n);
    }
    rows_ = std::move(rows);
    pageNo_ = page;
    loadedPage_ = page;
    firstNumber_ = b + 1;
    return int(rows_.size());
}

// Displayed columns that can be read: plain names (checked and quoted), and
// for a single table only those it has; the others show empty cells.
void PagedList::prepareColumns() {
    present_.clear();
    const QString table = selection_.from.trimmed();
    const bool plainTable = Database::isIdentifier(table);
    const QStringList existing = plainTable ? dm_.columns(table, selection_.db) : QStringList();
    for (const QString& column : selection_.columns) {
        const QStringList parts = column.trimmed().split(QLatin1Char('.'));
        if (parts.size() > 2 || !std::all_of(parts.begin(), parts.end(), Database::isIdentifier))
            continue;
        if (plainTable && !existing.contains(parts.last(), Qt::CaseInsensitive))
            continue;
        QStringList quoted;
        for (const QString& part : parts)
            quoted << dm_.quote(part);
        present_ << quoted.join(QLatin1Char('.'));
    }
}

QString PagedList::selectList() const {
    QStringList list{QStringLiteral("%1 AS vd_key").arg(selection_.idColumn)};
    return (list + present_).join(QStringLiteral(", "));
}

QString PagedList::fromWhere(const QString& extra) const {
    QStringList conditions;
    if (!trimmed(selection_.where).isEmpty())
        conditions << QStringLiteral("(%1)").arg(selection_.where);
    if (!extra.isEmpty())
        conditions << extra;
    QString sql = QStringLiteral("FROM %1").arg(selection_.from);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return sql;
}

// Rows of the selection in display order (`forward`) or read from the other
// end and turned round; `limit` -1 for all.
std::vector<Row> PagedList::fetch(const QString& extra, const QVariantList& extraParams, bool forward,
                                  int limit) {
    const bool ascending = forward != selection_.newestFirst;
    QString sql = QStringLiteral("SELECT %1 %2 ORDER BY %3 %4")
                      .arg(selectList(), fromWhere(extra), selection_.idColumn,
                           ascending ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    QVariantList params = selection_.params + extraParams;
    if (limit >= 0) {
        sql += QStringLiteral(" LIMIT ?");
        params << limit;
    }
    std::vector<Row> rows = dm_.select(sql, params, selection_.db);
    if (!forward)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

// The record number `offset` rows in from the start (or the end) of the
// selection, read from the index alone.
QVariant PagedList::boundary(bool fromStart, int offset) {
    const bool ascending = fromStart != selection_.newestFirst;
    const QString sql = QStringLiteral("SELECT %1 %2 ORDER BY %1 %3 LIMIT 1 OFFSET ?")
                            .arg(selection_.idColumn, fromWhere({}),
                                 ascending ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    return dm_.scalar(sql, selection_.params + QVariantList{offset}, selection_.db);
}

} // namespace vd
