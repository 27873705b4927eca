#pragma once

#include "reports/period_statistics.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vd {

class Database;

// Which postings a till reconciliation takes: those of a statistics period, by
// one operator or (empty) by every operator.
struct TillFilter {
    StatisticsPeriod period;
    QString operatorName; // trimmed; empty for every operator

    // "全部操作员" or the operator's name.
    QString operatorText() const;
};

// A number of postings and their amount in fen.
struct TillSum {
    qint64 count = 0;
    qint64 fen = 0;

    TillSum& operator+=(const TillSum& other) {
        count += other.count;
        fen += other.fen;
        return *this;
    }
    bool operator==(const TillSum&) const = default;
};

// What passed the till over a period, in fen, from the stored rows:
//
// - Sales count in the period of their time of sale, for the operator who sold
//   them (`dindang.per`), by how they were paid (`paywhat`). An order undone
//   since was still paid at the counter: it counts from `undolog` (its
//   `buytime`, `buyper`, `paywhat`, `dopay`), and its undo counts apart.
// - Recharges (`inpay`) count what the customer paid in (`pay`); the bonus the
//   shop added (`pay2`) went onto the card but not into the drawer. A recharge
//   stores no payment method: the counter takes it in cash and opens the drawer
//   after it, so it counts as cash.
// - Undos count in the period of the undo, for the operator who did it
//   (`undolog.per`): "现金退还客户" paid cash out of the drawer, any other
//   refund went back onto the card.
struct TillFigures {
    TillSum cashSales;    // "现金支付"
    TillSum otherSales;   // "其它非现金支付方式", and any label the counter never writes
    TillSum balanceSales; // "卡内余额支付"
    TillSum undoneSales;  // of the three above: the orders undone since
    TillSum recharges;    // paid in
    TillSum bonus;        // recharges with a bonus, and the bonus added
    TillSum cashRefunds;  // undos refunded in cash
    TillSum cardRefunds;  // undos refunded to the card

    // Money taken in: cash sales, other-method sales and recharges.
    qint64 takenFen() const { return cashSales.fen + otherSales.fen + recharges.fen; }
    // The cash the drawer should hold beyond its float: cash sales and
    // recharges, less the cash refunds.
    qint64 expectedCashFen() const { return cashSales.fen + recharges.fen - cashRefunds.fen; }

    bool operator==(const TillFigures&) const = default;
};

// Reads the figures in one statement, so that they describe one moment while
// the counters go on selling. Throws DbError.
TillFigures readTillFigures(Database& dm, const TillFilter& filter);

// The operators to choose from for a period: the system's users and whoever
// posted a sale, recharge or undo in the period, trimmed, sorted, each once.
QStringList tillOperators(Database& dm, const StatisticsPeriod& period);

// An amount in fen as the till shows it: always two decimals ("1234.50",
// "-0.30", "0.00").
QString fenText(qint64 fen);

// One line of the reconciliation as the screen, the report, the export and the
// slip show it: the section, the item, the number of postings (empty where a
// count means nothing) and the amount.
struct TillLine {
    QString section;
    QString item;
    QString count;
    QString amount;
};

// The lines, in order: money in (现金消费, 其它方式消费, 会员充值, 收入合计), money
// out (撤消现金退款), the expected cash (应有现金), what moved no cash (余额消费,
// 撤消退回卡内, 赠送金额) and the note of the undone orders among the sales.
QList<TillLine> tillLines(const TillFigures& figures);

// "应有现金 = 现金消费 + 会员充值 - 撤消现金退款".
QString tillFormulaText();
// "统计时间段(2024-03-05---2024-03-05)".
QString tillPeriodText(const StatisticsPeriod& period);

// The shift slip for the roll printer, in code page 936, one line each, no
// line wider than `columns` bytes (a Chinese character takes two).
QByteArray tillSlip(const TillFigures& figures, const TillFilter& filter, const QDateTime& printed,
                    int columns);

} // namespace vd
