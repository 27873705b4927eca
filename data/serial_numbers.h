#pragma once

#include <QDate>
#include <QString>

namespace vd {

class Clock;
class Database;

// Serial numbers (`lsh`) of sale orders, recharges and redemption orders:
// today's date as yyyyMMdd, the kind marker and a counter that restarts every
// day: 20240305BH1, 20240305BH2, ... 20240305BH12. Each kind has its own
// sequence, derived from the rows of its table: there is no counter table, and
// a number whose row was removed is given out again, except a sale's: an undone
// sale keeps its number in `undolog`, and the next sale counts from there.
//
// Call inside the write Transaction that writes the transaction's rows, right
// before the first of them (std::logic_error otherwise). Two programs saving at
// the same moment then never receive the same number: on SQLite the write
// transaction (BEGIN IMMEDIATE) admits one writer at a time, so the second
// reads the table only after the first has committed its row; on PostgreSQL
// a transaction-scoped advisory lock per kind does the same, and the unique
// index on `lsh` stops any writer that did not take the lock.

// yyyyMMdd of a date: 9 January 2024 gives 20240109.
QString serialDatePart(const QDate& date);

// The next serial number of table `table` with marker `marker` (two
// upper-case letters) for today.
QString nextSerial(Database& dm, const Clock& clock, const QString& table, const QString& marker);

// Sale order: `dindang`, "BH".
QString getautonum(Database& dm, const Clock& clock);
// Redemption order: `getliping`, "LP".
QString getautonumlp(Database& dm, const Clock& clock);
// Recharge: `inpay`, "CZ".
QString getautonumcz(Database& dm, const Clock& clock);

} // namespace vd
