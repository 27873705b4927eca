/*
 * Redeems a basket of gifts for member points. basketPoints prices a basket, and post runs its
 * checks in two stages. First it drops lines without a gift code and checks quantities, the total
 * and the card, with no database work. Then, inside the function handed to retryWrites, it opens a
 * transaction, takes the serial number, locks the member and each gift row, checks points and
 * stock against the stored values, and writes every row. demandOf merges lines of the same gift,
 * so stock is checked and moved per gift rather than per line.
 */
#include "sales/redemption_posting.h"

#include "data/data_module.h"
#include "data/serial_numbers.h"
#include "members/card_status.h"
#include "members/levels.h"
#include "sales/posting_rows.h"
#include "util/clock.h"
#include "util/values.h"

#include <QHash>

namespace vd {

namespace {

// The pieces asked for per gift, in basket order of first appearance.
struct GiftDemand {
    QString gift;
    QString name;
    qint64 pieces = 0;
};

// Keys on the trimmed gift code; the name kept is the first line's. Example: lines A×2, B×1, A×3
// give [A 5, B 1], in that order.
std::vector<GiftDemand> demandOf(const std::vector<RedemptionLine>& lines) {
    std::vector<GiftDemand> demand;
    QHash<QString, std::size_t> index;
    for (const RedemptionLine& line : lines) {
        const QString gift = trimmed(line.gift);
        auto found = index.constFind(gift);
        if (found == index.constEnd()) {
            found = index.insert(gift, demand.size());
            demand.push_back({gift, trimmed(line.name), 0});
        }
        demand[*found].pieces += line.quantity;
    }
    return demand;
}

// An empty remark gets the line alone; otherwise the line is added below the existing text.
QString withLine(const QString& remark, const QString& line) {
    return remark.isEmpty() ? line : remark + QLatin1Char('\n') + line;
}

} // namespace

// Example: a line of 10 points × 3 pieces and a line with no points × 2 pieces cost 30.
qint64 basketPoints(const std::vector<RedemptionLine>& lines) {
    qint64 total = 0;
    for (const RedemptionLine& line : lines)
        total += qint64(line.points.value_or(0)) * line.quantity;
    return total;
}

RedemptionPosting::RedemptionPosting(Database& dm, ParameterSource parameters)
    : dm_(dm), parameters_(std::move(parameters)) {}

PostingOutcome RedemptionPosting::post(const RedemptionRequest& request, const Clock& clock) {
    // Lines with a blank gift code are dropped before any check, so a leftover blank line with
    // quantity 0 does not cause a refusal.
    std::vector<RedemptionLine> lines;
    for (const RedemptionLine& line : request.lines)
        if (!trimmed(line.gift).isEmpty())
            lines.push_back(line);
    for (const RedemptionLine& line : lines)
        if (line.quantity <= 0)
            return PostingOutcome::refused(QStringLiteral("输入的数量有错，只能为数字哦，并且要大于0"));
    // A basket whose lines all lack points costs 0 and is refused as empty, even though it has
    // gifts.
    const qint64 total = basketPoints(lines);
    if (total <= 0)
        return PostingOutcome::refused(QStringLiteral("您还没有选定任何要兑换的礼品哦"));
    const QString card = trimmed(request.card);
    if (card.isEmpty())
        return PostingOutcome::refused(QStringLiteral("还没有输入要兑换的会员卡号哦"));
    // Read once, before the transactional part, so every attempt uses the same setting. No
    // parameter source means no releveling.
    const bool relevel = parameters_ && parameters_().rejifen;
    const std::vector<GiftDemand> demand = demandOf(lines);

    return retryWrites(dm_, [&]() -> PostingOutcome {
        Transaction tx(dm_);
        const QString serial = getautonumlp(dm_, clock);
        const auto member = posting::lockMember(dm_, card);
        // Whole points pay for gifts; a member that is not found has none. A
        // fraction (set by hand in the member form) stays with the member.
        const double held = member ? member->jifen : 0;
        // Only whole points are compared. Example: 120.7 held against a cost of 120 passes and
        // leaves 0.7. A missing member holds 0, and the total here is above 0, so it is refused
        // here; this is why *member is safe below.
        const qint64 points = qint64(held);
        if (points < total)
            return PostingOutcome::refused(
                QStringLiteral("该用户的可用积分小于要兑换商品所需的积分数量哦，无法完成兑换"));
        if (!usableCard(*member, clock))
            return PostingOutcome::refused(unusableCardText());

        // The stock as stored now: another counter may have taken pieces since
        // the gift list was shown.
        std::vector<qint64> giftIds;
        // Each gift's first row by id is read with the dialect's row lock. A gift code with no row
        // is refused with the same out-of-stock text.
        for (const GiftDemand& wanted : demand) {
            const auto gift = dm_.selectOne(
                QStringLiteral("SELECT id, nowhave FROM huliping WHERE sid = ? ORDER BY id LIMIT 1") +
                    dm_.dialect().forUpdate(),
                {wanted.gift});
            if (!gift || gift->num(QStringLiteral("nowhave")) < double(wanted.pieces))
                return PostingOutcome::refused(QStringLiteral("礼品库存不足：") + wanted.name);
            // giftIds runs parallel to demand; the stock update below pairs them by index.
            giftIds.push_back(gift->integer(QStringLiteral("id")));
        }

        // One timestamp for every row written, which the commit check also matches.
        const QDateTime now = clock.now();
        dm_.exec(QStringLiteral(
                     "INSERT INTO getliping (lsh, cardnum, outjifen, gettime, per) VALUES (?, ?, ?, ?, ?)"),
                 {serial, card, total, now, request.operatorName});
        // Detail rows follow the basket lines unmerged; a line without points stores NULL for
        // willjifen.
        for (const RedemptionLine& line : lines)
            dm_.exec(QStringLiteral(
                         "INSERT INTO getlpminxi (lsh, cardnum, sid, sname, willjifen, getnum, gettime, "
                         "getper) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {serial, card, trimmed(line.gift), trimmed(line.name),
                      line.points ? QVariant(*line.points) : QVariant(), line.quantity, now,
                      request.operatorName});
        posting::appendPointsRow(
            dm_, {card, serial, now, held, -double(total),
                  QStringLiteral("兑换礼品，订单号：%1 扣除积分%2").arg(serial).arg(total), QVariant()});
        // The fraction that whole-point pricing ignored stays in the new balance.
        const double left = held - double(total);
        const qint64 id = member->id;
        dm_.exec(QStringLiteral("UPDATE member SET jifen = ? WHERE id = ?"), {left, id});
        for (std::size_t i = 0; i < demand.size(); ++i)
            dm_.exec(QStringLiteral(
                         "UPDATE huliping SET nowhave = nowhave - ?, outhave = coalesce(outhave, 0) + ? "
                         "WHERE id = ?"),
                     {demand[i].pieces, demand[i].pieces, giftIds[i]});

        // The level comes from the points left. It is written only when the lookup names a level
        // that differs from the trimmed current one, and a dated note is appended to the member's
        // remark.
        if (relevel) {
            const QString oldLevel = trimmed(member->memdeji);
            const QString newLevel = trimmed(levelForPoints(dm_, left));
            if (!newLevel.isEmpty() && newLevel != oldLevel) {
                const QString note =
                    formatDate(now.date()) +
                    QStringLiteral("因兑换礼品积分下降，会员等级由%1变为%2").arg(oldLevel, newLevel);
                dm_.exec(QStringLiteral("UPDATE member SET memdeji = ?, dem = ? WHERE id = ?"),
                         {newLevel, withLine(member->dem, note), id});
            }
        }
        // The check given to commit looks for this order's getliping row by serial, card and time.
        tx.commit([&] { return posting::isStored(dm_, "getliping", serial, card, "gettime", now); });
        // The money balance is returned unchanged, since a redemption only spends points.
        return PostingOutcome::posted(serial, member->yuer, left);
    });
}

} // namespace vd
