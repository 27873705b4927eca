#pragma once

#include <QString>
#include <QtGlobal>

namespace vd {

class Clock;
class Database;

// How much history to make up.
struct DemoPlan {
    int members = 300;
    int sales = 3000;
    int recharges = 600;
    int redemptions = 150; // attempted; a member without enough points redeems nothing
    int days = 365;        // the history ends yesterday
    int firstCard = 1001;
    quint32 seed = 20240305;
    // Write the history with bulk inserts instead of posting each sale,
    // recharge and redemption: for the million sales of the large shop, which
    // would take many minutes through the postings.
    bool bulk = false;
};

// A small shop to look around in (vipdesk --demo).
DemoPlan demoPlan();
// The large shop of the speed targets (vipdesk --scale): 100,000 members and
// 1,000,000 sales with their lines, recharges and points history, written in bulk.
DemoPlan scalePlan();

struct DemoSummary {
    int members = 0;
    int sales = 0;
    int lines = 0;
    int recharges = 0;
    int redemptions = 0;
    int redemptionLines = 0;
    int pointRows = 0;
    double seconds = 0;

    // One line for the console.
    QString text() const;
};

// Fills an empty shop with products, gifts, members (Chinese names, telephone
// numbers, birthdays, referrers) and a history that agrees with itself: each
// member's balance is the sum of its recharges less its card payments, its
// points and spending total are the sums of its points history and sales, and
// the gifts' redeemed counts match the redemption lines. The levels are the
// delivered ones. The history goes through the sale, recharge and redemption
// postings at the time of each event, as the counter would have written it; a
// bulk plan writes the same rows through prepared statements without indexes,
// which is what makes a million sales take well under two minutes on SQLite.
// Everything is one transaction. Throws DbError when the shop already has
// members.
DemoSummary fillDemoData(Database& dm, const Clock& clock, const DemoPlan& plan);

} // namespace vd
