/*
 * Computes a member's new balance and writes one balance-history row, rounding both the change and
 * the result to two decimals with roundHalfAway.
 */
#include "data/balance_history.h"

#include "data/data_module.h"
#include "util/values.h"

namespace vd {

// Example: before 12.3 and change 0.456 sum to 12.756, which rounds to 12.76.
double balanceAfter(double before, double change) {
    return roundHalfAway(before + change, 2);
}

// `oldnum` is stored as given. `endnum` comes from the unrounded change, so the chain links up as
// long as `before` is the previous row's `endnum`.
void appendBalanceRow(Database& dm, const BalanceChange& change) {
    dm.exec(QStringLiteral(
                "INSERT INTO yuerminxi (cardnum, lsh, chgdate, oldnum, chgnum, endnum, kind, per, dem) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {change.card, change.serial, change.time, change.before, roundHalfAway(change.change, 2),
             balanceAfter(change.before, change.change), change.kind, change.per, change.remark});
}

} // namespace vd
