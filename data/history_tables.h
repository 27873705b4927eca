#pragma once

#include <array>

namespace vd {

// A table of transaction history: its rows are dated by `timeColumn`; a table
// with `linesTable` also owns the rows of that table with the same `lsh`.
struct HistoryTable {
    const char* table;
    const char* timeColumn;
    const char* linesTable; // nullptr when the table has no lines
};

// The history a shop may clear: recharges, sale orders with their lines,
// points changes, redemption orders with their lines, and the record of
// undone sale orders. Member rows, balances and points are not history.
inline constexpr std::array<HistoryTable, 5> kHistoryTables{{
    {"inpay", "mytime", nullptr},
    {"dindang", "buytime", "buydemo"},
    {"mingxi", "chgdate", nullptr},
    {"getliping", "gettime", "getlpminxi"},
    {"undolog", "undotime", nullptr},
}};

} // namespace vd
