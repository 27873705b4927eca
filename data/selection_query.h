#pragma once

#include "data/data_module.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace vd {

// What a list screen shows: its table (or a join), the displayed columns and
// its filter. `from`, `where` and `idColumn` are written by the screen's code;
// `columns` may come from the operator's column settings and are checked and
// quoted; every value goes into `params`.
struct PageSelection {
    QString from;        // "member", or "getlpminxi g LEFT JOIN member m ON m.cardnum = g.cardnum"
    QStringList columns; // "name" or "alias.name"; a column the table lacks shows empty cells
    QString where;       // condition with ? placeholders; empty for every row
    QVariantList params; // values of the placeholders of `where`
    QString idColumn = QStringLiteral("id"); // the record number, e.g. "g.id" in a join
    // What the count and the page boundaries read instead of `from`, when
    // `from` joins rows that add none ("getlpminxi g" for a join that finds at
    // most one member a line); empty to count `from`.
    QString countFrom;
    // A statement that gives the count another way than count(*) over the
    // rows (from pre-summed totals, say), with its own values: its first value
    // is the count, and it must equal count(*) exactly. Empty to count the rows.
    QString countSql;
    QVariantList countParams;
    bool newestFirst = false;
    int pageSize = 25;
    Db db = Db::Main;

    // The key a row of the selection carries a displayed column under:
    // Row::display(columnKey("m.name")) reads the member's name.
    static QString columnKey(const QString& column);
};

// The statements of one selection, always in display order of the record
// number. The first value of every row it reads is the record number.
class SelectionQuery {
public:
    // Checks the displayed columns: plain names are quoted, and for a single
    // table only the columns it has are read (the others show empty cells).
    SelectionQuery(Database& dm, PageSelection selection);

    const PageSelection& selection() const { return selection_; }

    // The number of rows of the selection.
    qint64 count();
    // Rows of the selection (with the extra condition) in display order when
    // `forward`, otherwise read from the other end and turned round; `limit`
    // -1 for all.
    std::vector<Row> rows(const QString& extra, const QVariantList& extraParams, bool forward, int limit);
    // The record number `offset` rows in from the start (or the end) of the
    // selection, read from the index alone; null when there is none.
    QVariant boundary(bool fromStart, int offset);

    // The condition that continues after a record number in display order
    // ("id > ?" oldest first), or comes before it ("id < ?"); `inclusive` takes
    // that record too.
    QString after(bool inclusive = false) const;
    QString before(bool inclusive = false) const;

private:
    QString selectList() const;
    QString fromWhere(const QString& extra, bool counting = false) const;

    Database& dm_;
    PageSelection selection_;
    QStringList present_; // displayed columns that exist, quoted for the query
};

// Reads a whole selection in display order a batch at a time. Each batch
// continues after the record number the last one ended on (a keyset, never an
// OFFSET), so every batch costs about the same however far the reading has
// got, and rows added meanwhile are neither skipped nor read twice.
class SelectionReader {
public:
    SelectionReader(Database& dm, PageSelection selection);

    // The next `count` rows; fewer at the end, none after it.
    std::vector<Row> next(int count);
    bool atEnd() const { return atEnd_; }
    const PageSelection& selection() const { return query_.selection(); }

private:
    SelectionQuery query_;
    QVariant lastKey_;
    bool atEnd_ = false;
};

} // namespace vd
