#pragma once

#include "data/data_module.h"

#include <QString>
#include <QStringList>
#include <vector>

// Pre-summed day totals of the sales, recharges and redemption lines, so that
// the count and the sums of a statistics period read one row per day instead
// of every order of the period.
//
// `daytotal` holds one row per day (`sumday`, the day at 00:00), source table
// (`kind`: "dindang", "inpay", "getlpminxi") and, for sales, payment method
// (`paywhat`; "" for the others and for a sale without one): the number of
// rows `num` and the sum `amount` of their amount (`dopay`, `pay`; 0 for
// redemption lines). Triggers on the three tables keep it in the same
// transaction as every insert, delete and change of a row, whoever writes it
// (the postings, an undo, history clearing, deleting a member), so a period of
// whole days sums exactly what its rows sum. A row whose time is empty
// belongs to no day and no period.
namespace vd::dayTotals {

inline constexpr const char* kTable = "daytotal";

// The three sources, by the table that holds their rows.
enum class Kind { Sales, Recharges, RedemptionLines };
QString kindName(Kind kind);

// The day of a date-time expression as `sumday` holds it, on this backend.
QString dayOf(const SqlDialect& dialect, const QString& expression);

// The triggers of the current schema. A bulk load drops them before it inserts
// and creates them again after rebuild() (no trigger runs per row meanwhile).
void createTriggers(Database& dm);
void dropTriggers(Database& dm);

// The triggers of the current schema on PostgreSQL: each trigger's name and
// table, the function it runs and that function's body as the server keeps it
// (its source text), so that a check can tell them from look-alikes.
struct ServerTrigger {
    QString name;
    QString table;
    QString function;
    QString body;
};
std::vector<ServerTrigger> serverTriggers();

// Sums every day again from the rows, in the caller's transaction when there is
// one.
void rebuild(Database& dm);

// One day total that differs from what the rows of its day give.
struct Difference {
    QString day; // yyyy-MM-dd
    QString kind;
    QString paywhat;
    qint64 storedCount = 0;
    qint64 rowCount = 0;
    double storedAmount = 0;
    double rowAmount = 0;

    // "每日汇总与明细不符：2024-05-10 消费 现金支付，汇总 3 笔 金额 30，明细 3 笔 金额 31"
    QString text() const;
};

// Compares every day total with the rows of its day (counts exactly, amounts
// to the cent), both read in one statement; empty when they agree. Reads every
// row of the three tables.
std::vector<Difference> check(Database& dm);

} // namespace vd::dayTotals
