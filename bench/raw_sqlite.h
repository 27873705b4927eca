#pragma once

#include <sqlite3.h>
#include <string>
#include <unordered_map>

// The same SQL through the bare sqlite3 C API, as the yardstick of each
// benchmark: statements prepared once and reset after each use, every column
// of every row read.
namespace vd::bench {

class RawSqlite {
public:
    explicit RawSqlite(const std::string& file);
    ~RawSqlite();
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    sqlite3_stmt* statement(const std::string& sql);
    // Steps through every row reading every column; the number of rows.
    int readAll(sqlite3_stmt* statement);
    void exec(const char* sql);

private:
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

} // namespace vd::bench
