/*
 * Builds keyset-paged SELECT statements over a PageSelection, ordered by its id column, and reads
 * them in chunks. The SelectionQuery constructor filters and quotes the requested columns. rows()
 * selects the id as vd_key followed by those columns, with optional extra conditions built from
 * after() or before() and a key value. count() and boundary() read from countFrom when one is set,
 * and SelectionReader calls rows() repeatedly with the last key it saw until a chunk comes back
 * short.
 */
#include "data/selection_query.h"

#include "util/values.h"

#include <algorithm>

namespace vd {

QString PageSelection::columnKey(const QString& column) {
    // Takes the last dot-separated part, so m.name gives name, and a name without a dot is
    // returned whole.
    return column.section(QLatin1Char('.'), -1);
}

SelectionQuery::SelectionQuery(Database& dm, PageSelection selection)
    : dm_(dm), selection_(std::move(selection)) {
    // Columns of a plain table are checked against its real columns; for a join or subquery only
    // their form is checked. A column with more than two parts, a part that is not an identifier,
    // or a name the table lacks is dropped without an error.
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

QString SelectionQuery::after(bool inclusive) const {
    // With newestFirst the order runs downward, so for idColumn id, after(false) gives id < ? and
    // before(true) gives id >= ?.
    return QStringLiteral("%1 %2%3 ?")
        .arg(selection_.idColumn, selection_.newestFirst ? QStringLiteral("<") : QStringLiteral(">"),
             inclusive ? QStringLiteral("=") : QString());
}

QString SelectionQuery::before(bool inclusive) const {
    return QStringLiteral("%1 %2%3 ?")
        .arg(selection_.idColumn, selection_.newestFirst ? QStringLiteral(">") : QStringLiteral("<"),
             inclusive ? QStringLiteral("=") : QString());
}

QString SelectionQuery::selectList() const {
    // The key comes first as vd_key, so value(0) of each row is the key that SelectionReader
    // resumes from.
    QStringList list{QStringLiteral("%1 AS vd_key").arg(selection_.idColumn)};
    return (list + present_).join(QStringLiteral(", "));
}

QString SelectionQuery::fromWhere(const QString& extra, bool counting) const {
    QStringList conditions;
    // The selection's condition is wrapped in parentheses so that an OR inside it cannot bind
    // across the added AND.
    if (!trimmed(selection_.where).isEmpty())
        conditions << QStringLiteral("(%1)").arg(selection_.where);
    if (!extra.isEmpty())
        conditions << extra;
    QString sql = QStringLiteral("FROM %1").arg(
        counting && !selection_.countFrom.isEmpty() ? selection_.countFrom : selection_.from);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return sql;
}

qint64 SelectionQuery::count() {
    // A given countSql replaces the generated count and uses its own parameters.
    if (!selection_.countSql.isEmpty())
        return dm_.scalar(selection_.countSql, selection_.countParams, selection_.db).toLongLong();
    return dm_
        .scalar(QStringLiteral("SELECT count(*) %1").arg(fromWhere({}, true)), selection_.params,
                selection_.db)
        .toLongLong();
}

std::vector<Row> SelectionQuery::rows(const QString& extra, const QVariantList& extraParams, bool forward,
                                      int limit) {
    // Reading backward flips the order in SQL, and the rows are reversed afterwards so the caller
    // always gets display order. Parameters follow the placeholders: selection, then extra, then
    // the limit; a negative limit reads all rows.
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

QVariant SelectionQuery::boundary(bool fromStart, int offset) {
    // Reads the key lying offset rows from the first row (fromStart) or the last row in display
    // order; offset 0 gives that first or last key itself.
    const bool ascending = fromStart != selection_.newestFirst;
    // The rows skipped need no joined columns: read where the count reads.
    const QString sql = QStringLiteral("SELECT %1 %2 ORDER BY %1 %3 LIMIT 1 OFFSET ?")
                            .arg(selection_.idColumn, fromWhere({}, true),
                                 ascending ? QStringLiteral("ASC") : QStringLiteral("DESC"));
    return dm_.scalar(sql, selection_.params + QVariantList{offset}, selection_.db);
}

SelectionReader::SelectionReader(Database& dm, PageSelection selection) : query_(dm, std::move(selection)) {}

std::vector<Row> SelectionReader::next(int count) {
    if (atEnd_ || count <= 0)
        return {};
    std::vector<Row> rows = lastKey_.isNull() ? query_.rows({}, {}, true, count)
                                              : query_.rows(query_.after(), {lastKey_}, true, count);
    // A chunk shorter than count marks the end. When the rows left equal count exactly, the next
    // call returns an empty chunk and sets the flag then.
    if (int(rows.size()) < count)
        atEnd_ = true;
    if (!rows.empty())
        lastKey_ = rows.back().value(0);
    return rows;
}

} // namespace vd
