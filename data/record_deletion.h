#pragma once

#include <QString>

namespace vd {

class Database;
class Params;

// How many rows one deletion of records with their lines took.
struct DeletedRows {
    int records = 0;
    int lines = 0;
};

// Inside a write transaction: deletes the records of `table` that meet
// `condition` (a condition over its columns, whose values `params` binds) and
// the rows of `linesTable` that carry their serial numbers (`lsh`). The lines
// go with exactly the records deleted, even when another counter commits in
// between: on SQLite the write transaction holds the only write lock, so two
// statements see the same records; on PostgreSQL one statement deletes both.
DeletedRows deleteRecordsWithLines(Database& dm, const QString& table, const QString& linesTable,
                                   const QString& condition, const Params& params);

} // namespace vd
