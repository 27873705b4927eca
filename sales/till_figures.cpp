/*
 * Builds the till reconciliation from one UNION ALL statement of five branches and sorts each
 * returned row into the TillFigures sums, kept in whole fen. The same figures then become lines
 * for the screen and the report, and a byte slip for the roll printer. tillOperators collects the
 * names to filter by from the admin table and from the period's postings. Every query appends its
 * bound values in the order their placeholders appear.
 */
#include "sales/till_figures.h"

#include "data/data_module.h"
#include "sales/sale_posting.h"
#include "sales/sale_reversal.h"
#include "util/codepage.h"
#include "util/values.h"

#include <cmath>
#include <set>

namespace vd {

namespace {

// llround removes the float error before the amount is counted as an integer. A product such as
// 1998.9999… becomes 1999 fen instead of truncating to 1998.
qint64 toFen(double amount) {
    return qint64(std::llround(amount * 100.0));
}

// One branch of the figures' statement: `part` names it, `kind` is the column
// that splits it (or a constant), the rows lie in the period by `timeColumn`
// and, for one operator, belong to `operatorColumn`.
QString branch(const char* part, const QString& kind, const QString& amount, const QString& table,
               const QString& timeColumn, const QString& operatorColumn, const QString& extra,
               const TillFilter& filter, QVariantList& params) {
    // The period condition's placeholders come before the operator's, and params are appended in
    // that same order. `extra` is pasted in as text and binds nothing.
    QString sql = QStringLiteral("SELECT '%1' AS part, %2 AS kind, count(*) AS n, sum(%3) AS amount FROM %4 "
                                 "WHERE %5")
                      .arg(QLatin1String(part), kind, amount, table, StatisticsPeriod::condition(timeColumn));
    params << filter.period.params();
    if (!extra.isEmpty())
        sql += QStringLiteral(" AND ") + extra;
    if (!filter.operatorName.isEmpty()) {
        sql += QStringLiteral(" AND TRIM(%1) = ?").arg(operatorColumn);
        params << filter.operatorName;
    }
    // Only a column kind is grouped. A constant kind such as '' makes the branch a single
    // aggregate over all its matching rows.
    if (kind.startsWith(QLatin1String("TRIM(")))
        sql += QStringLiteral(" GROUP BY ") + kind;
    return sql;
}

// The label left, the amount right, on a line `columns` bytes wide; a label
// too long for both takes the line and the amount the next.
QList<QByteArray> slipLine(const QString& label, const QString& amount, int columns) {
    // Widths are counted in the encoded bytes that toAnsi returns. A label is never cut, even if
    // it is wider than the line.
    const QByteArray left = toAnsi(label);
    const QByteArray right = toAnsi(amount);
    // Take 32 columns, a 20-byte label and a 14-byte amount. Since 20 + 1 + 14 > 32, the label
    // takes its own line and the amount follows after 18 spaces. When both fit, the test leaves at
    // least one space between them.
    if (left.size() + 1 + right.size() > columns)
        return {left, QByteArray(std::max<qsizetype>(0, columns - right.size()), ' ') + right};
    return {left + QByteArray(columns - left.size() - right.size(), ' ') + right};
}

QByteArray centred(const QString& text, int columns) {
    const QByteArray bytes = toAnsi(text);
    // Take 32 columns and 10 bytes: the text gets 11 spaces before it and none after. Text wider
    // than the line gets no indent.
    return QByteArray(std::max<qsizetype>(0, (columns - bytes.size()) / 2), ' ') + bytes;
}

} // namespace

QString TillFilter::operatorText() const {
    return operatorName.isEmpty() ? QStringLiteral("全部操作员") : operatorName;
}

TillFigures readTillFigures(Database& dm, const TillFilter& filter) {
    const QString payment = QStringLiteral("TRIM(paywhat)");
    QVariantList params;
    // A braced list evaluates its elements left to right. Each branch therefore appends its params
    // in the same order as the joined SELECTs, and reordering the branches keeps the two in step.
    // The bonus branch counts only recharges with a non-zero pay2. The refund branch dates and
    // credits an undo by undotime and per, while the undone branch uses the original buytime and
    // buyper.
    const QStringList branches{
        branch("sale", payment, QStringLiteral("dopay"), QStringLiteral("dindang"), QStringLiteral("buytime"),
               QStringLiteral("per"), {}, filter, params),
        branch("undone", payment, QStringLiteral("dopay"), QStringLiteral("undolog"),
               QStringLiteral("buytime"), QStringLiteral("buyper"), {}, filter, params),
        branch("recharge", QStringLiteral("''"), QStringLiteral("pay"), QStringLiteral("inpay"),
               QStringLiteral("mytime"), QStringLiteral("per"), {}, filter, params),
        branch("bonus", QStringLiteral("''"), QStringLiteral("pay2"), QStringLiteral("inpay"),
               QStringLiteral("mytime"), QStringLiteral("per"), QStringLiteral("pay2 <> 0"), filter, params),
        branch("refund", QStringLiteral("TRIM(backway)"), QStringLiteral("backpay"),
               QStringLiteral("undolog"), QStringLiteral("undotime"), QStringLiteral("per"), {}, filter,
               params),
    };
    const QString cash = paymentLabel(PaymentMethod::Cash);
    const QString balance = paymentLabel(PaymentMethod::CardBalance);
    const QString cashRefund = refundLabel(RefundMethod::Cash);

    TillFigures f;
    // UNION ALL keeps every branch's rows without a merging step. The part column tells the
    // branches apart in any case.
    for (const Row& row : dm.select(branches.join(QStringLiteral(" UNION ALL ")), params)) {
        const QString part = row.text(QStringLiteral("part"));
        // The kind is trimmed again before it is compared with the labels paywhat and backway are
        // matched against.
        const QString kind = trimmed(row.text(QStringLiteral("kind")));
        const TillSum sum{qint64(row.num(QStringLiteral("n"))), toFen(row.num(QStringLiteral("amount")))};
        if (part == QLatin1String("sale") || part == QLatin1String("undone")) {
            // Any payment label other than cash or card balance falls into otherSales. An undone
            // order is added both to its payment sum and to undoneSales, so undoneSales is part of
            // the sales, not an extra amount.
            TillSum& target = kind == cash ? f.cashSales : kind == balance ? f.balanceSales : f.otherSales;
            target += sum;
            if (part == QLatin1String("undone"))
                f.undoneSales += sum;
        } else if (part == QLatin1String("recharge")) {
            f.recharges += sum;
        } else if (part == QLatin1String("bonus")) {
            f.bonus += sum;
        } else if (part == QLatin1String("refund")) {
            (kind == cashRefund ? f.cashRefunds : f.cardRefunds) += sum;
        }
    }
    return f;
}

QStringList tillOperators(Database& dm, const StatisticsPeriod& period) {
    std::set<QString> names;
    for (const Row& row : dm.select(QStringLiteral("SELECT name FROM admin")))
        names.insert(trimmed(row.text(QStringLiteral("name"))));
    const QString in = QStringLiteral("SELECT DISTINCT TRIM(%1) AS name FROM %2 WHERE %3");
    const QStringList parts{
        in.arg(QStringLiteral("per"), QStringLiteral("dindang"), StatisticsPeriod::condition("buytime")),
        in.arg(QStringLiteral("buyper"), QStringLiteral("undolog"), StatisticsPeriod::condition("buytime")),
        in.arg(QStringLiteral("per"), QStringLiteral("undolog"), StatisticsPeriod::condition("undotime")),
        in.arg(QStringLiteral("per"), QStringLiteral("inpay"), StatisticsPeriod::condition("mytime")),
    };
    QVariantList params;
    // All four parts use the same period condition, so the period's params are repeated once for
    // each part.
    for (int i = 0; i < parts.size(); ++i)
        params << period.params();
    // UNION removes duplicates only before trimming. The std::set then merges names that differ
    // only by padding, and its ordering provides the sort.
    for (const Row& row : dm.select(parts.join(QStringLiteral(" UNION ")), params))
        names.insert(trimmed(row.text(QStringLiteral("name"))));
    // A blank name, whether in admin or a posting, would otherwise show up as a choice of its own.
    names.erase(QString());
    QStringList sorted;
    for (const QString& name : names)
        sorted << name;
    return sorted;
}

QString fenText(qint64 fen) {
    // The sign is written apart from the digits so that both parts use the magnitude. For example,
    // -30 gives "-", then 0, then "30", which reads "-0.30". 123450 gives "1234.50".
    const qint64 whole = std::llabs(fen);
    return QStringLiteral("%1%2.%3")
        .arg(fen < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

QList<TillLine> tillLines(const TillFigures& f) {
    const QString in = QStringLiteral("收入");
    const QString out = QStringLiteral("支出");
    const QString drawer = QStringLiteral("钱箱");
    const QString noCash = QStringLiteral("不涉及现金");
    // Counted lines show their number of postings. The computed totals, 收入合计 and 应有现金, leave the
    // count empty.
    const auto line = [](const QString& section, const QString& item, const TillSum& sum) {
        return TillLine{section, item, QString::number(sum.count), fenText(sum.fen)};
    };
    return {
        line(in, QStringLiteral("现金消费"), f.cashSales),
        line(in, QStringLiteral("其它方式消费"), f.otherSales),
        line(in, QStringLiteral("会员充值"), f.recharges),
        {in, QStringLiteral("收入合计"), {}, fenText(f.takenFen())},
        line(out, QStringLiteral("撤消现金退款"), f.cashRefunds),
        {drawer, QStringLiteral("应有现金"), {}, fenText(f.expectedCashFen())},
        line(noCash, QStringLiteral("余额消费"), f.balanceSales),
        line(noCash, QStringLiteral("撤消退回卡内"), f.cardRefunds),
        line(noCash, QStringLiteral("赠送金额"), f.bonus),
        line(QStringLiteral("说明"), QStringLiteral("消费中含已撤消订单"), f.undoneSales),
    };
}

QString tillFormulaText() {
    return QStringLiteral("应有现金 = 现金消费 + 会员充值 - 撤消现金退款");
}

QString tillPeriodText(const StatisticsPeriod& period) {
    return QStringLiteral("统计时间段(%1---%2)").arg(formatDate(period.first), formatDate(period.last));
}

QByteArray tillSlip(const TillFigures& f, const TillFilter& filter, const QDateTime& printed, int columns) {
    QList<QByteArray> lines;
    const QByteArray rule(columns, '-');
    const auto add = [&](const QString& label, const QString& amount) {
        lines << slipLine(label, amount, columns);
    };
    const auto counted = [&](const QString& item, const TillSum& sum, bool out = false) {
        // Money out is printed negated, so a cash refund of 500 fen reads -5.00 on the slip.
        add(QStringLiteral("%1(%2笔)").arg(item).arg(sum.count), fenText(out ? -sum.fen : sum.fen));
    };
    lines << centred(QStringLiteral("收银对账单"), columns);
    add(QStringLiteral("开始日期"), formatDate(filter.period.first));
    add(QStringLiteral("结束日期"), formatDate(filter.period.last));
    add(QStringLiteral("操作员"), filter.operatorText());
    add(QStringLiteral("打印时间"), formatDateTime(printed));
    lines << rule;
    counted(QStringLiteral("现金消费"), f.cashSales);
    counted(QStringLiteral("其它方式消费"), f.otherSales);
    counted(QStringLiteral("会员充值"), f.recharges);
    counted(QStringLiteral("撤消现金退款"), f.cashRefunds, true);
    lines << rule;
    add(QStringLiteral("应有现金"), fenText(f.expectedCashFen()));
    lines << rule;
    lines << toAnsi(QStringLiteral("不涉及现金:"));
    counted(QStringLiteral("余额消费"), f.balanceSales);
    counted(QStringLiteral("撤消退回卡内"), f.cardRefunds);
    counted(QStringLiteral("赠送金额"), f.bonus);
    // Unlike tillLines, the slip prints the undone orders only when there are any.
    if (f.undoneSales.count > 0)
        counted(QStringLiteral("含已撤消订单"), f.undoneSales);
    lines << rule;
    lines << toAnsi(QStringLiteral("实点现金:"));
    lines << toAnsi(QStringLiteral("收银员签字:"));
    QByteArray slip;
    for (const QByteArray& line : lines)
        slip += line + "\r\n";
    return slip;
}

} // namespace vd
