/*
 * Runs the read-only data check. DataCheck::run calls ten check methods in a fixed order, and each
 * one queries the Database and appends one DataViolation per broken rule to a single shared
 * DataCheckReport. The points and balance checks also fill the report's counters. Differences up
 * to kHalfCent are tolerated, and figures are printed rounded to two decimals, half away from
 * zero. DataViolation::text and DataCheckReport::text turn the result into the lines that the
 * dialog shows.
 */
#include "admin/data_check.h"

#include "data/data_module.h"
#include "data/day_totals.h"
#include "data/schema_check.h"
#include "members/member_store.h"
#include "util/values.h"

#include <cmath>

namespace vd {

namespace {

// Rounds before plainNumber formats the value, so for example 12.3456 is shown as 12.35.
QString figure(double value) {
    return plainNumber(roundHalfAway(value, 2));
}

} // namespace

// The card and serial parts are added only when non-empty, so a gift or schema violation prints as
// rule, full-width colon and detail.
QString DataViolation::text() const {
    QString line = rule;
    if (!card.isEmpty())
        line += QStringLiteral(" 卡号 ") + card;
    if (!serial.isEmpty())
        line += QStringLiteral(" 流水号 ") + serial;
    return line + QStringLiteral("：") + detail;
}

// A clean report gives one summary line with the four counters. Otherwise it gives a heading with
// the violation count, then one line per violation.
QString DataCheckReport::text() const {
    QStringList lines;
    if (clean())
        lines << QStringLiteral(
                     "数据检查完毕，未发现问题（会员 %1 个，积分记录 %2 条，其中手工修改积分 %3 条；"
                     "余额记录 %4 条）。")
                     .arg(members)
                     .arg(pointsRows)
                     .arg(manualChanges)
                     .arg(balanceRows);
    else
        lines << QStringLiteral("数据检查完毕，发现 %1 处问题：").arg(violations.size());
    for (const DataViolation& violation : violations)
        lines << violation.text();
    return lines.join(QLatin1Char('\n'));
}

DataCheck::DataCheck(Database& dm) : dm_(dm) {}

// The call order fixes the order of violations in the report. Each check only appends and none
// clears. If any check throws, the exception leaves run and no partial report is returned.
DataCheckReport DataCheck::run() {
    DataCheckReport report;
    checkSchema(report);
    checkPointsHistory(report);
    checkBalanceHistory(report);
    checkRecharges(report);
    checkRedemptions(report);
    checkOrphanLines(report);
    checkSerials(report);
    checkCards(report);
    checkGiftStock(report);
    checkDayTotals(report);
    return report;
}

// Each day-total difference becomes a violation with no card or serial, and its own text serves as
// the detail.
void DataCheck::checkDayTotals(DataCheckReport& report) {
    for (const dayTotals::Difference& difference : dayTotals::check(dm_))
        report.violations.push_back(
            {QStringLiteral("每日汇总不符"), QString(), QString(), difference.text()});
}

// Objects of another program and missing own objects are reported under two different rule names,
// with the object as the detail.
void DataCheck::checkSchema(DataCheckReport& report) {
    const schema::Deviations deviations = schema::liveDeviations(dm_);
    for (const QString& object : deviations.foreign)
        report.violations.push_back({QStringLiteral("本程序以外的数据库对象"), QString(), QString(), object});
    for (const QString& object : deviations.missing)
        report.violations.push_back({QStringLiteral("缺少数据库对象"), QString(), QString(), object});
}

namespace {

// A history whose rows each hold the figure before, the change and the figure
// after (`oldnum`, `chgnum`, `endnum`), per card in the order written.
struct HistoryChain {
    // Pasted into the SQL as a table name, so it must be a fixed identifier.
    const char* table;
    const char* figure; // "积分" or "余额"
    bool startsAtZero;  // a card's first row must start at 0
};

// The SQL does the filtering. lag over each card's rows in id order gives prevend, the previous
// row's end, and only rows breaking one of the two rules come back. With startsAtZero, ", 1, 0"
// gives lag an offset of 1 and a default of 0, so a card's first row is compared with 0. Without
// it, the first row's prevend is NULL and only its arithmetic is checked. NULL columns count as 0
// throughout.
void checkChain(Database& dm, DataCheckReport& report, const HistoryChain& chain) {
    const QString figureName = QString::fromUtf8(chain.figure);
    // Each row against itself and against the member's row before it.
    const auto rows = dm.select(
        QStringLiteral(
            "SELECT cardnum, lsh, oldnum, chgnum, endnum, prevend FROM ("
            "SELECT id, cardnum, lsh, coalesce(oldnum, 0) AS oldnum, coalesce(chgnum, 0) AS chgnum, "
            "coalesce(endnum, 0) AS endnum, "
            "lag(coalesce(endnum, 0)%1) OVER (PARTITION BY cardnum ORDER BY id) AS prevend FROM %2) chain "
            "WHERE abs(endnum - oldnum - chgnum) > ? OR (prevend IS NOT NULL AND abs(oldnum - prevend) > ?) "
            "ORDER BY cardnum, id")
            .arg(chain.startsAtZero ? QStringLiteral(", 1, 0") : QString(), QLatin1String(chain.table)),
        {kHalfCent, kHalfCent});
    for (const Row& row : rows) {
        const QString card = trimmed(row.text("cardnum"));
        const QString serial = trimmed(row.text("lsh"));
        const double before = row.num("oldnum"), change = row.num("chgnum"), after = row.num("endnum");
        // Both rules are tested again here because a returned row may break one or both. For
        // example, start 100, change 20 and end 125 differ by 5 and are reported as a calculation
        // mismatch.
        if (std::abs(after - before - change) > kHalfCent)
            report.violations.push_back(
                {QStringLiteral("%1记录计算不符").arg(figureName), card, serial,
                 QStringLiteral("原%1 %2 + 变动 %3 ≠ 现%1 %4")
                     .arg(figureName, figure(before), figure(change), figure(after))});
        // For example, a previous row that ended at 90 followed by a row starting at 100 is
        // reported as a break in the chain.
        if (!row.isNull("prevend") && std::abs(before - row.num("prevend")) > kHalfCent)
            report.violations.push_back({QStringLiteral("%1记录不连续").arg(figureName), card, serial,
                                         QStringLiteral("上一条记录止于 %1，本条从 %2 开始")
                                             .arg(figure(row.num("prevend")), figure(before))});
    }
}

} // namespace

void DataCheck::checkPointsHistory(DataCheckReport& report) {
    // The points chain does not start at zero, so a card's first row may start at any figure.
    checkChain(dm_, report, {"mingxi", "积分", false});

    // The member's points against where its last row ends.
    const auto members = dm_.select(
        QStringLiteral("SELECT m.cardnum, m.jifen, x.lsh, x.endnum FROM member m JOIN mingxi x ON x.id = "
                       "(SELECT max(id) FROM mingxi WHERE cardnum = m.cardnum) ORDER BY m.id"));
    report.members = int(members.size());
    for (const Row& row : members) {
        const double points = row.num("jifen"), last = row.num("endnum");
        if (std::abs(points - last) > kHalfCent)
            report.violations.push_back(
                {QStringLiteral("积分与积分记录不符"), trimmed(row.text("cardnum")), trimmed(row.text("lsh")),
                 QStringLiteral("会员积分 %1，最后一条积分记录止于 %2").arg(figure(points), figure(last))});
    }
    // Both counters cover the whole table, not only the rows in violation.
    report.pointsRows = dm_.scalar(QStringLiteral("SELECT count(*) FROM mingxi")).toInt();
    report.manualChanges = dm_.scalar(QStringLiteral("SELECT count(*) FROM mingxi WHERE type = ?"),
                                      {MemberStore::kManualPointsType})
                               .toInt();
}

void DataCheck::checkBalanceHistory(DataCheckReport& report) {
    // Like the points, but a card's first row starts at 0 too: every balance
    // starts at 0 and each change of it has its row (the opening rows of the
    // upgrade and the clearing's carry-forward rows start at 0 as well).
    checkChain(dm_, report, {"yuerminxi", "余额", true});

    // The member's balance against where its last row ends (0 without rows).
    const auto members = dm_.select(
        QStringLiteral(
            "SELECT m.cardnum, coalesce(m.yuer, 0) AS yuer, x.lsh, coalesce(x.endnum, 0) AS endnum FROM "
            "member m "
            "LEFT JOIN yuerminxi x ON x.id = (SELECT max(id) FROM yuerminxi WHERE cardnum = m.cardnum) "
            "WHERE abs(coalesce(m.yuer, 0) - coalesce(x.endnum, 0)) > ? ORDER BY m.id"),
        {kHalfCent});
    for (const Row& row : members)
        report.violations.push_back({QStringLiteral("余额与余额记录不符"), trimmed(row.text("cardnum")),
                                     trimmed(row.text("lsh")),
                                     QStringLiteral("会员余额 %1，余额记录止于 %2")
                                         .arg(figure(row.num("yuer")), figure(row.num("endnum")))});
    report.balanceRows = dm_.scalar(QStringLiteral("SELECT count(*) FROM yuerminxi")).toInt();
}

// A recharge must satisfy nowhave = oldhave + pay + pay2, with NULLs counted as 0. For example, 50
// + 100 + 20 passes with 170 and is reported with 160.
void DataCheck::checkRecharges(DataCheckReport& report) {
    const auto rows = dm_.select(
        QStringLiteral(
            "SELECT cardnum, lsh, pay, pay2, oldhave, nowhave FROM inpay WHERE "
            "abs(coalesce(nowhave, 0) - coalesce(oldhave, 0) - coalesce(pay, 0) - coalesce(pay2, 0)) "
            "> ? ORDER BY id"),
        {kHalfCent});
    for (const Row& row : rows)
        report.violations.push_back({QStringLiteral("充值前后余额不符"), trimmed(row.text("cardnum")),
                                     trimmed(row.text("lsh")),
                                     QStringLiteral("原余额 %1 + 充值 %2 + 赠送 %3 ≠ 充值后余额 %4")
                                         .arg(figure(row.num("oldhave")), figure(row.num("pay")),
                                              figure(row.num("pay2")), figure(row.num("nowhave")))});
}

void DataCheck::checkRedemptions(DataCheckReport& report) {
    const auto rows = dm_.select(
        QStringLiteral(
            "SELECT g.cardnum, g.lsh, g.outjifen, coalesce(l.points, 0) AS linepoints FROM getliping g "
            "LEFT JOIN (SELECT lsh, sum(coalesce(willjifen, 0) * coalesce(getnum, 0)) AS points FROM "
            "getlpminxi "
            "GROUP BY lsh) l ON l.lsh = g.lsh "
            "WHERE abs(coalesce(g.outjifen, 0) - coalesce(l.points, 0)) > ? ORDER BY g.id"),
        {kHalfCent});
    for (const Row& row : rows)
        report.violations.push_back({QStringLiteral("兑换积分与明细不符"), trimmed(row.text("cardnum")),
                                     trimmed(row.text("lsh")),
                                     QStringLiteral("订单扣除积分 %1，明细合计 %2")
                                         .arg(figure(row.num("outjifen")), figure(row.num("linepoints")))});
}

// DISTINCT lists each orphan serial once. Sale lines carry no card here, so the card stays empty.
void DataCheck::checkOrphanLines(DataCheckReport& report) {
    for (const Row& row :
         dm_.select(QStringLiteral("SELECT DISTINCT b.lsh FROM buydemo b WHERE NOT EXISTS "
                                   "(SELECT 1 FROM dindang d WHERE d.lsh = b.lsh) ORDER BY b.lsh")))
        report.violations.push_back({QStringLiteral("消费明细缺少订单"), QString(), trimmed(row.text("lsh")),
                                     QStringLiteral("有商品明细，但没有这张消费订单")});
    // Redemption lines carry a card, so they are listed once per distinct card and serial.
    for (const Row& row :
         dm_.select(QStringLiteral("SELECT DISTINCT l.cardnum, l.lsh FROM getlpminxi l WHERE NOT EXISTS "
                                   "(SELECT 1 FROM getliping g WHERE g.lsh = l.lsh) ORDER BY l.lsh")))
        report.violations.push_back({QStringLiteral("兑换明细缺少订单"), trimmed(row.text("cardnum")),
                                     trimmed(row.text("lsh")),
                                     QStringLiteral("有礼品明细，但没有这张兑换订单")});
}

void DataCheck::checkSerials(DataCheckReport& report) {
    // The table names come from this fixed array and are pasted into the SQL.
    const std::pair<const char*, const char*> kinds[] = {
        {"dindang", "消费订单"}, {"inpay", "充值记录"}, {"getliping", "兑换订单"}, {"undolog", "撤单记录"}};
    for (const auto& [table, label] : kinds) {
        const auto rows = dm_.select(
            QStringLiteral("SELECT lsh, min(cardnum) AS cardnum, count(*) AS times FROM %1 GROUP BY lsh "
                           "HAVING count(*) > 1 ORDER BY lsh")
                .arg(QString::fromLatin1(table)));
        for (const Row& row : rows)
            report.violations.push_back(
                {QStringLiteral("流水号重复"), trimmed(row.text("cardnum")), trimmed(row.text("lsh")),
                 QStringLiteral("%1中出现 %2 次").arg(QString::fromUtf8(label)).arg(row.integer("times"))});
    }
    // An undone sale's number stays taken: its points rows and the undo record
    // carry it.
    for (const Row& row : dm_.select(QStringLiteral("SELECT d.cardnum, d.lsh FROM dindang d WHERE EXISTS "
                                                    "(SELECT 1 FROM undolog u WHERE u.lsh = d.lsh) "
                                                    "ORDER BY d.id")))
        report.violations.push_back({QStringLiteral("流水号重复"), trimmed(row.text("cardnum")),
                                     trimmed(row.text("lsh")),
                                     QStringLiteral("消费订单用了一张已撤消订单的流水号")});
}

// Each card number found on more than one member row is reported once, with its count.
void DataCheck::checkCards(DataCheckReport& report) {
    // A card number stands for one member: every posting finds its member by it.
    for (const Row& row : dm_.select(QStringLiteral("SELECT cardnum, count(*) AS times FROM member GROUP BY "
                                                    "cardnum HAVING count(*) > 1 ORDER BY cardnum")))
        report.violations.push_back({QStringLiteral("会员卡号重复"), trimmed(row.text("cardnum")), QString(),
                                     QStringLiteral("会员资料中出现 %1 次").arg(row.integer("times"))});
}

void DataCheck::checkGiftStock(DataCheckReport& report) {
    // A gift must satisfy outhave + nowhave = tnum. For example, 3 redeemed and 7 in stock pass
    // against a total of 10 and are reported against 11.
    const auto rows = dm_.select(
        QStringLiteral(
            "SELECT sid, name, outhave, nowhave, tnum FROM huliping WHERE "
            "abs(coalesce(outhave, 0) + coalesce(nowhave, 0) - coalesce(tnum, 0)) > ? ORDER BY id"),
        {kHalfCent});
    for (const Row& row : rows)
        report.violations.push_back(
            {QStringLiteral("礼品库存不符"), QString(), QString(),
             QStringLiteral("礼品 %1 %2：已兑换 %3 + 库存 %4 ≠ 总数 %5")
                 .arg(trimmed(row.text("sid")), trimmed(row.text("name")), figure(row.num("outhave")),
                      figure(row.num("nowhave")), figure(row.num("tnum")))});
}

} // namespace vd
