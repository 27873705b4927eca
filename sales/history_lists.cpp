/*
 * Reads a member's history from the database. historyTable maps each kind to its table, date
 * column and empty-list text; historySelection turns a card and an optional day range into a
 * newest-first PageSelection; historyByTime runs such a selection in full, sorted by date.
 * saleLines, redemptionLines and historyRecordExists look records up by serial number.
 */
#include "sales/history_lists.h"

#include "data/data_module.h"
#include "util/values.h"

#include <QDateTime>

namespace vd {

HistoryTableInfo historyTable(HistoryKind kind) {
    switch (kind) {
    case HistoryKind::Sales:
        return {QStringLiteral("dindang"), QStringLiteral("buytime"),
                QStringLiteral("没有找到该会员交易记录哦")};
    case HistoryKind::Recharges:
        return {QStringLiteral("inpay"), QStringLiteral("mytime"),
                QStringLiteral("没有找到该会员所充值记录哦")};
    case HistoryKind::Redemptions:
        return {QStringLiteral("getliping"), QStringLiteral("gettime"),
                QStringLiteral("没有找到该会员兑换记录哦")};
    case HistoryKind::Points:
        return {QStringLiteral("mingxi"), QStringLiteral("chgdate"),
                QStringLiteral("没有找到该会员积分记录哦")};
    case HistoryKind::Balance:
        return {QStringLiteral("yuerminxi"), QStringLiteral("chgdate"),
                QStringLiteral("没有找到该会员余额记录哦")};
    }
    // Reached only for a value outside the enum; every name is then empty.
    return {};
}

PageSelection historySelection(HistoryKind kind, const QString& card, const QStringList& columns,
                               const std::optional<DayRange>& days) {
    const HistoryTableInfo info = historyTable(kind);
    PageSelection selection;
    selection.from = info.table;
    selection.columns = columns;
    selection.where = QStringLiteral("cardnum = ?");
    // The card is trimmed, so spaces typed around the number still match.
    selection.params = {trimmed(card)};
    if (days) {
        // From the first day's midnight to the midnight after the last day.
        selection.where += QStringLiteral(" AND %1 >= ? AND %1 < ?").arg(info.timeColumn);
        selection.params << QDateTime(days->first, QTime(0, 0))
                         << QDateTime(days->last.addDays(1), QTime(0, 0));
    }
    selection.newestFirst = true;
    return selection;
}

std::vector<Row> historyByTime(Database& dm, HistoryKind kind, const PageSelection& selection) {
    const HistoryTableInfo info = historyTable(kind);
    // Columns the table lacks are dropped, compared case-insensitively, instead of failing the
    // query; the rest are quoted, and id is always read as vd_key.
    const QStringList existing = dm.columns(info.table);
    QStringList list{QStringLiteral("id AS vd_key")};
    for (const QString& column : selection.columns)
        if (existing.contains(trimmed(column), Qt::CaseInsensitive))
            list << dm.quote(trimmed(column));
    // The order is date descending, ties by id descending, while where and params come from the
    // selection.
    return dm.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 DESC, id DESC")
                         .arg(list.join(QStringLiteral(", ")), info.table, selection.where, info.timeColumn),
                     Params(selection.params));
}

std::vector<Row> saleLines(Database& dm, const QString& serial) {
    return dm.select(
        QStringLiteral("SELECT bm, canping, danjia, mynum, dem FROM buydemo WHERE lsh = ? ORDER BY id"),
        {trimmed(serial)});
}

std::vector<Row> redemptionLines(Database& dm, const QString& serial) {
    return dm.select(
        QStringLiteral("SELECT sid, sname, willjifen, getnum, getper FROM getlpminxi WHERE lsh = ? "
                       "ORDER BY id"),
        {trimmed(serial)});
}

// Any matching row makes this true, however many share the serial.
bool historyRecordExists(Database& dm, HistoryKind kind, const QString& serial) {
    return dm
        .selectOne(QStringLiteral("SELECT id FROM %1 WHERE lsh = ?").arg(historyTable(kind).table),
                   {trimmed(serial)})
        .has_value();
}

} // namespace vd
