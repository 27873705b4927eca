#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vd {

class Database;

// One broken rule found by the data check: what is wrong, on which card and
// serial number (either may be empty: a gift has neither, a sale line names
// only its order),
// and the figures that disagree.
struct DataViolation {
    QString rule; // the short name of the rule, e.g. "积分记录不连续"
    QString card;
    QString serial; // `lsh`
    QString detail;

    // "积分记录不连续 卡号 A001 流水号 20240305BH3：..." as printed and shown.
    QString text() const;
};

struct DataCheckReport {
    std::vector<DataViolation> violations;
    int members = 0;       // members whose points were compared with their history
    int pointsRows = 0;    // points-history rows read
    int manualChanges = 0; // of those, points an operator set in the member form
    int balanceRows = 0;   // balance-history rows read

    bool clean() const { return violations.empty(); }
    // A summary line, then one line per violation.
    QString text() const;
};

// Checks the rules that every posting, undo, member save and history clearing
// keeps, reading only:
//   - each points-history row ends at its start plus its change, starts where
//     the member's row before it ended, and the member's points are where the
//     last row ends (a member without history rows has the points it was
//     registered with). A clearing replaces the rows before its moment by one
//     carried-forward row per member starting at 0, so the chain stays whole;
//   - each recharge row's balance after is the balance before plus the amount
//     and the bonus;
//   - each redemption order's points are the sum of its lines' points x pieces;
//   - every sale line and redemption line has its order;
//   - every serial number is used once: within sales, recharges and
//     redemptions, and no sale takes the number of an undone one;
//   - every card number belongs to one member;
//   - each gift's redeemed and remaining pieces add up to its total;
//   - the statistics' day totals equal what the rows of each day sum to;
//   - the schema is the program's own: no trigger, view, table, column,
//     function or rule of another program, none of its own objects missing
//     (data/schema_check.h).
//   - the balance history keeps the same chain as the points history: each
//     row ends at its start plus its change and starts where the member's row
//     before it ended (the first one at 0), the member's balance is where its
//     last row ends, and a member without rows has a balance of 0 (every
//     change of a balance writes a row, and the upgrade that began the
//     history gave every member an opening row), so a balance changed behind
//     the program's back shows.
class DataCheck {
public:
    explicit DataCheck(Database& dm);

    // Throws DbError when the database cannot be read.
    DataCheckReport run();

private:
    void checkPointsHistory(DataCheckReport& report);
    void checkBalanceHistory(DataCheckReport& report);
    void checkRecharges(DataCheckReport& report);
    void checkRedemptions(DataCheckReport& report);
    void checkOrphanLines(DataCheckReport& report);
    void checkSerials(DataCheckReport& report);
    void checkCards(DataCheckReport& report);
    void checkGiftStock(DataCheckReport& report);
    void checkDayTotals(DataCheckReport& report);
    void checkSchema(DataCheckReport& report);

    Database& dm_;
};

} // namespace vd
