#include "reports/period_statistics.h"

#include "data/data_module.h"
#include "data/day_totals.h"
#include "util/values.h"

namespace vd {

QString StatisticsPeriod::condition(const QString& column) {
    return QStringLiteral("%1 >= ? AND %1 < ?").arg(column);
}

QString StatisticsPeriod::reversedText() {
    return QStringLiteral("起始时间不能大于结束时间，请重新选择一下哦");
}

QString amountText(double sum) {
    return plainNumber(roundHalfAway(sum, 2));
}

QString pointsText(double sum) {
    return plainNumber(roundHalfAway(sum, 0));
}

namespace statistics {

namespace {

// Limits a selection to the records of `table` that exist now.
PageSelection frozen(Database& dm, PageSelection selection, const QString& table) {
    const qint64 highest =
        dm.scalar(QStringLiteral("SELECT max(id) FROM %1").arg(dm.quote(table))).toLongLong();
    selection.where = QStringLiteral("(%1) AND %2 <= ?").arg(selection.where, selection.idColumn);
    selection.params << highest;
    return selection;
}

// The period condition on `column`, and the card condition on `cardColumn`
// when a card is given.
void filter(PageSelection& selection, const StatisticsPeriod& period, const QString& column,
            const QString& cardColumn, const QString& card) {
    selection.where = StatisticsPeriod::condition(column);
    selection.params = period.params();
    if (!card.isEmpty()) {
        selection.where += QStringLiteral(" AND %1 = ?").arg(cardColumn);
        selection.params << card;
    }
}

// Counts a frozen selection of every card from the day totals: the period's
// days, less the rows of the period that came after the selection was frozen
// (read off the end of the record numbers, so few). One statement, so that
// both halves see the same moment. A list with an amount column also gets the
// sum of that column, likewise, as a second value named after it.
void countByDay(Database& dm, PageSelection& selection, dayTotals::Kind kind, const StatisticsPeriod& period,
                const QString& time, const QString& amount = {}) {
    const QString table = dayTotals::kindName(kind);
    const qint64 highest = selection.params.last().toLongLong();
    // The period index is kept out of the late rows' count: the record numbers
    // after the highest one are the short range to read.
    const QString late = QStringLiteral("FROM %1 WHERE id > ? AND %2 >= ? AND %2 < ?")
                             .arg(table, dm.dialect().withoutIndex(time));
    const QVariantList lateParams{highest, period.begin(), period.end()};
    QString values = QStringLiteral("coalesce(sum(num), 0) - (SELECT count(*) %1) AS num").arg(late);
    QVariantList params = lateParams;
    if (!amount.isEmpty()) {
        values += QStringLiteral(", coalesce(sum(amount), 0) - (SELECT coalesce(sum(%1), 0) %2) AS %1")
                      .arg(amount, late);
        params += lateParams;
    }
    selection.countSql = QStringLiteral("SELECT %1 FROM daytotal WHERE kind = ? AND %2")
                             .arg(values, StatisticsPeriod::condition(QStringLiteral("sumday")));
    selection.countParams = params + QVariantList{table} + period.params();
}

// The member of a line. The member form refuses a second member with a card
// number, but the table does not (an older shop may hold one twice, which the
// data check reports): of the members of a card only the one with the lowest
// record number is joined, so the join adds no lines and the count, the page
// rows and the totals, which read the lines alone, describe the same lines.
// The equality on the card number stays the join's own condition, so the pages
// are still read in record order off the primary key; the older members of the
// card are ruled out by one probe of the card index each.
QString memberOf(const QString& alias) {
    return QStringLiteral("m.cardnum = %1.cardnum AND NOT EXISTS (SELECT 1 FROM member o "
                          "WHERE o.cardnum = m.cardnum AND o.id < m.id)")
        .arg(alias);
}

} // namespace

QString cardFilter(const QString& cardBox) {
    return trimmed(cardBox);
}

PageSelection members(Database& dm, const StatisticsPeriod& period, const QStringList& columns) {
    PageSelection s;
    s.from = QStringLiteral("member");
    s.columns = columns;
    filter(s, period, QStringLiteral("regdate"), {}, {});
    return frozen(dm, std::move(s), QStringLiteral("member"));
}

PageSelection recharges(Database& dm, const StatisticsPeriod& period, const QString& card) {
    PageSelection s;
    s.from = QStringLiteral("inpay p LEFT JOIN member m ON %1").arg(memberOf(QStringLiteral("p")));
    s.countFrom = QStringLiteral("inpay p");
    s.idColumn = QStringLiteral("p.id");
    s.columns =
        QStringList{QStringLiteral("p.cardnum"), QStringLiteral("m.name"),   QStringLiteral("m.memdeji"),
                    QStringLiteral("p.pay"),     QStringLiteral("p.mytime"), QStringLiteral("p.dem")};
    filter(s, period, QStringLiteral("p.mytime"), QStringLiteral("p.cardnum"), card);
    s = frozen(dm, std::move(s), QStringLiteral("inpay"));
    if (card.isEmpty())
        countByDay(dm, s, dayTotals::Kind::Recharges, period, QStringLiteral("mytime"),
                   QStringLiteral("pay"));
    return s;
}

PageSelection sales(Database& dm, const StatisticsPeriod& period, const QString& card) {
    PageSelection s;
    // Named with an alias: the columns are fixed here, so the list need not
    // read the table's columns to check them, as it does for a plain table.
    s.from = QStringLiteral("dindang d");
    s.columns = QStringList{QStringLiteral("lsh"),      QStringLiteral("cardnum"), QStringLiteral("memname"),
                            QStringLiteral("xflx"),     QStringLiteral("dopay"),   QStringLiteral("buytime"),
                            QStringLiteral("getjifen"), QStringLiteral("paywhat")};
    filter(s, period, QStringLiteral("buytime"), QStringLiteral("cardnum"), card);
    s = frozen(dm, std::move(s), QStringLiteral("dindang"));
    if (card.isEmpty())
        countByDay(dm, s, dayTotals::Kind::Sales, period, QStringLiteral("buytime"), QStringLiteral("dopay"));
    return s;
}

PageSelection redemptions(Database& dm, const StatisticsPeriod& period, const QString& card) {
    PageSelection s;
    s.from = QStringLiteral("getlpminxi g LEFT JOIN member m ON %1").arg(memberOf(QStringLiteral("g")));
    s.countFrom = QStringLiteral("getlpminxi g");
    s.idColumn = QStringLiteral("g.id");
    s.columns =
        QStringList{QStringLiteral("g.cardnum"),   QStringLiteral("m.name"),   QStringLiteral("m.memdeji"),
                    QStringLiteral("g.sid"),       QStringLiteral("g.sname"),  QStringLiteral("g.getnum"),
                    QStringLiteral("g.willjifen"), QStringLiteral("g.gettime")};
    s.pageSize = 1;
    filter(s, period, QStringLiteral("g.gettime"), QStringLiteral("g.cardnum"), card);
    s = frozen(dm, std::move(s), QStringLiteral("getlpminxi"));
    if (card.isEmpty())
        countByDay(dm, s, dayTotals::Kind::RedemptionLines, period, QStringLiteral("gettime"));
    return s;
}

QString rechargeAmountColumn() {
    return QStringLiteral("p.pay");
}

QString salesAmountColumn() {
    return QStringLiteral("dopay");
}

double sumOver(Database& dm, const PageSelection& selection, const QString& column) {
    const QString key = PageSelection::columnKey(column);
    if (!selection.countSql.isEmpty())
        if (const std::optional<Row> totals =
                dm.selectOne(selection.countSql, selection.countParams, selection.db);
            totals && totals->has(key))
            return totals->num(key);
    const QString sql = QStringLiteral("SELECT sum(%1) FROM %2 WHERE %3")
                            .arg(column, selection.countFrom.isEmpty() ? selection.from : selection.countFrom,
                                 selection.where);
    return dm.scalar(sql, selection.params, selection.db).toDouble();
}

double sumOver(const std::vector<Row>& rows, const QString& column) {
    const QString key = PageSelection::columnKey(column);
    double sum = 0;
    for (const Row& row : rows)
        sum += row.num(key);
    return sum;
}

SalesByMember salesByMember(Database& dm, const StatisticsPeriod& period, const QString& card) {
    QString where = StatisticsPeriod::condition(QStringLiteral("buytime"));
    QVariantList params = period.params();
    if (!card.isEmpty()) {
        where += QStringLiteral(" AND cardnum = ?");
        params << card;
    }
    // Summed per card first: a member joined before summing would count each
    // order once per member row that shares the card.
    const QString sql =
        QStringLiteral("SELECT m.cardnum, m.name, m.memdeji, s.willpay, s.dopay, s.getjifen "
                       "FROM (SELECT cardnum, sum(willpay) AS willpay, sum(dopay) AS dopay, "
                       "sum(getjifen) AS getjifen FROM dindang WHERE %1 GROUP BY cardnum) s "
                       "JOIN member m ON m.id = (SELECT min(id) FROM member WHERE cardnum = s.cardnum) "
                       "ORDER BY m.id")
            .arg(where);
    SalesByMember result;
    for (const Row& row : dm.select(sql, params)) {
        ++result.groups;
        MemberTotals t{row.text(QStringLiteral("cardnum")),
                       row.text(QStringLiteral("name")),
                       row.text(QStringLiteral("memdeji")),
                       roundHalfAway(row.num(QStringLiteral("willpay")), 2),
                       roundHalfAway(row.num(QStringLiteral("dopay")), 2),
                       roundHalfAway(row.num(QStringLiteral("getjifen")), 0)};
        if (t.dopay > 0)
            result.totals.push_back(std::move(t));
    }
    return result;
}

RegistrationChart registrationChart(Database& dm, ChartRange range, const QDate& today) {
    RegistrationChart chart;
    std::vector<StatisticsPeriod> periods;
    if (range == ChartRange::Year) {
        chart.title = QStringLiteral("最近一年注册会员对比图");
        const QDate thisMonth(today.year(), today.month(), 1);
        for (int back = 11; back >= 0; --back) {
            const QDate first = thisMonth.addMonths(-back);
            periods.push_back({first, first.addMonths(1).addDays(-1)});
            chart.bars.push_back({QStringLiteral("%1.%2").arg(first.year()).arg(first.month()), 0});
        }
    } else {
        int days = 7;
        switch (range) {
        case ChartRange::Week:
            chart.title = QStringLiteral("最近一周注册会员对比图");
            break;
        case ChartRange::Fortnight:
            chart.title = QStringLiteral("最近15天注册会员对比图");
            days = 15;
            break;
        default:
            chart.title = QStringLiteral("最近一月注册会员对比图");
            days = 31;
            break;
        }
        for (int back = days - 1; back >= 0; --back) {
            const QDate day = today.addDays(-back);
            periods.push_back({day, day});
            chart.bars.push_back({formatDate(day), 0});
        }
    }
    const QString sql =
        QStringLiteral("SELECT count(*) FROM member WHERE %1").arg(StatisticsPeriod::condition("regdate"));
    for (std::size_t i = 0; i < periods.size(); ++i)
        chart.bars[i].count = dm.scalar(sql, periods[i].params()).toLongLong();
    return chart;
}

} // namespace statistics
} // namespace vd
