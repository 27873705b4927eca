/*
 * Holds the counter's sale and redemption checks and the redemption basket. Sale checks are split
 * into those run before the settle question and those run after it. Each check returns the first
 * refusal text, or empty when the input passes. The basket keeps its gift lines as text; clear and
 * remove leave at least one line, and a blank line stands for an empty row that the next added
 * gift fills. The card check and the points are passed in as functions, so they are called only
 * once the earlier checks pass.
 */
#include "sales/counter_rules.h"

#include "members/card_status.h"
#include "util/values.h"

namespace vd {

QString settleQuestion(PaymentMethod payment) {
    return QStringLiteral("确定要结算吗？ 结算方式 ") + paymentLabel(payment);
}

QString saleRefusalBeforeConfirm(double paid, const QString& card, const std::function<bool()>& cardUsable) {
    if (paid < 0)
        return QStringLiteral("实付金额不能小于0");
    if (trimmed(card).isEmpty())
        return QStringLiteral("您还没有输入正确的会员卡号");
    if (!cardUsable())
        return unusableCardText();
    return {};
}

// A card-balance payment above the balance read at lookup is refused before the amount check. A
// paid amount of 0 passes the earlier check but is refused here.
QString saleRefusalAfterConfirm(PaymentMethod payment, double paid, double balanceAtLookup) {
    if (payment == PaymentMethod::CardBalance && paid > balanceAtLookup)
        return QStringLiteral("账户余额不够支付当前消费，请先充值或使用现金支付吧!");
    if (paid <= 0)
        return QStringLiteral("消费金额必需大于0哦");
    return {};
}

bool BasketLine::blank() const {
    return trimmed(gift).isEmpty();
}

void RedemptionBasket::clear() {
    lines_.assign(1, BasketLine{});
}

bool RedemptionBasket::contains(const QString& gift) const {
    const QString key = trimmed(gift);
    for (const BasketLine& line : lines_)
        if (!line.blank() && trimmed(line.gift) == key)
            return true;
    return false;
}

// A blank or already listed gift is refused. Both sides are trimmed before comparing, so "A1 " and
// "A1" count as one gift. The new line starts at quantity 1 and fills the trailing blank line when
// there is one.
bool RedemptionBasket::add(const GiftItem& gift) {
    if (trimmed(gift.gift).isEmpty() || contains(gift.gift))
        return false;
    BasketLine line{gift.gift, gift.name, gift.points, QStringLiteral("1")};
    if (lines_.back().blank())
        lines_.back() = std::move(line);
    else
        lines_.push_back(std::move(line));
    return true;
}

// An out-of-range row is ignored. The last remaining line is blanked rather than erased.
void RedemptionBasket::remove(int row) {
    if (row < 0 || row >= int(lines_.size()))
        return;
    if (lines_.size() > 1)
        lines_.erase(lines_.begin() + row);
    else
        lines_.front() = BasketLine{};
}

// A count of 0 or less is refused. A count above the stock is refused with the stock in the text,
// for example 5 against a stock of 3.
QString RedemptionBasket::quantityRefusal(const QString& answer, qint64 stock) {
    const int pieces = toInt(answer);
    if (pieces <= 0)
        return QStringLiteral("输入的数量有错，只能为数字哦，并且要大于0");
    if (pieces > stock)
        return QStringLiteral("输入的数量不能大于该礼品的库存数量") + QString::number(stock);
    return {};
}

void RedemptionBasket::setQuantity(int row, const QString& answer) {
    if (row >= 0 && row < int(lines_.size()))
        lines_[std::size_t(row)].quantity = trimmed(answer);
}

// Each line adds its points times its quantity, multiplied in 64 bits. For example, points "20"
// and quantity "3" add 60.
qint64 RedemptionBasket::total() const {
    qint64 sum = 0;
    for (const BasketLine& line : lines_)
        sum += qint64(toInt(line.points)) * toInt(line.quantity);
    return sum;
}

// Blank lines are skipped. A points text that is not a whole number gives a line with no points.
std::vector<RedemptionLine> RedemptionBasket::requestLines() const {
    std::vector<RedemptionLine> lines;
    for (const BasketLine& line : lines_) {
        if (line.blank())
            continue;
        bool whole = false;
        const int points = trimmed(line.points).toInt(&whole);
        lines.push_back({trimmed(line.gift), trimmed(line.name),
                         whole ? std::optional<int>(points) : std::nullopt, toInt(line.quantity)});
    }
    return lines;
}

// Returns the stock of the first listed item with the trimmed gift number, or 0 when the gift is
// not listed.
qint64 listedStock(const std::vector<GiftItem>& listed, const QString& gift) {
    const QString key = trimmed(gift);
    for (const GiftItem& item : listed)
        if (trimmed(item.gift) == key)
            return toInt(item.stock);
    return 0;
}

// A total of 0 or less means nothing has been selected. points() is called only after the total
// and card checks pass, and cardUsable() only after the points check.
QString redemptionRefusal(qint64 total, const QString& card, const std::function<qint64()>& points,
                          const std::function<bool()>& cardUsable) {
    if (total <= 0)
        return QStringLiteral("您还没有选定任何要兑换的礼品哦");
    if (trimmed(card).isEmpty())
        return QStringLiteral("还没有输入要兑换的会员卡号哦");
    if (points() < total)
        return QStringLiteral("该用户的可用积分小于要兑换商品所需的积分数量哦，无法完成兑换");
    if (!cardUsable())
        return unusableCardText();
    return {};
}

} // namespace vd
