/*
 * Deletes the records of one table that meet a caller's condition, together with their lines in a
 * second table linked by lsh, and counts both. On SQLite two statements run, lines first, since
 * their subquery needs the matching records still present. Otherwise one statement with deleting
 * CTEs removes both and counts them.
 */
#include "data/record_deletion.h"

#include "data/data_module.h"

namespace vd {

DeletedRows deleteRecordsWithLines(Database& dm, const QString& table, const QString& linesTable,
                                   const QString& condition, const Params& params) {
    const QString records = dm.quote(table);
    const QString lines = dm.quote(linesTable);
    DeletedRows deleted;
    if (dm.dialect().isSqlite()) {
        // The condition is pasted into each statement and `params` is bound again each time.
        deleted.lines = dm.exec(QStringLiteral("DELETE FROM %1 WHERE lsh IN (SELECT lsh FROM %2 WHERE %3)")
                                    .arg(lines, records, condition),
                                params);
        deleted.records = dm.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(records, condition), params);
        return deleted;
    }
    const auto row = dm.selectOne(
        QStringLiteral("WITH gone AS (DELETE FROM %1 WHERE %2 RETURNING lsh), "
                       "lines AS (DELETE FROM %3 WHERE lsh IN (SELECT lsh FROM gone) RETURNING 1) "
                       "SELECT (SELECT count(*) FROM gone) AS records, (SELECT count(*) FROM lines) AS lines")
            .arg(records, condition, lines),
        params);
    // Without a result row both counts stay 0.
    deleted.records = row ? int(row->integer(QStringLiteral("records"))) : 0;
    deleted.lines = row ? int(row->integer(QStringLiteral("lines"))) : 0;
    return deleted;
}

} // namespace vd
