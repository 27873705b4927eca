/*
 * Implements the bare-sqlite3 yardstick. The connection is opened read-write without create, so
 * the file must already exist. Prepared statements are cached by their SQL text and finalized
 * before the connection closes. statement() hands back a cached statement after resetting it, and
 * readAll() steps it to the end and resets it again, so the same pointer can be bound and read on
 * every iteration.
 */
#include "bench/raw_sqlite.h"

#include <stdexcept>

namespace vd::bench {

RawSqlite::RawSqlite(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db_));
    // Waits up to 5 s on a locked database instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 5000);
}

RawSqlite::~RawSqlite() {
    for (auto& [sql, statement] : statements_)
        sqlite3_finalize(statement);
    sqlite3_close(db_);
}

sqlite3_stmt* RawSqlite::statement(const std::string& sql) {
    auto found = statements_.find(sql);
    if (found != statements_.end()) {
        // sqlite3_reset keeps earlier bindings, so a parameter that is not bound again keeps its
        // old value.
        sqlite3_reset(found->second);
        return found->second;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db_));
    statements_.emplace(sql, statement);
    return statement;
}

int RawSqlite::readAll(sqlite3_stmt* statement) {
    int rows = 0;
    const int columns = sqlite3_column_count(statement);
    // Any result other than SQLITE_ROW ends the loop, errors included, so a failing step just
    // yields the rows counted so far.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            // Each column is fetched by its stored type so that the cost of reading values is
            // included; the values themselves are discarded.
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                (void)sqlite3_column_int64(statement, i);
                break;
            case SQLITE_FLOAT:
                (void)sqlite3_column_double(statement, i);
                break;
            case SQLITE_NULL:
                break;
            default:
                (void)sqlite3_column_text(statement, i);
                break;
            }
        }
        ++rows;
    }
    sqlite3_reset(statement);
    return rows;
}

void RawSqlite::exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db_));
}

} // namespace vd::bench
