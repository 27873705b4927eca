/*
 * Builds the byte text of sale, recharge and redemption receipts from stored rows, with build
 * choosing the kind. Each kind writes a title and rule, the member block, the item lines read by
 * serial number, the totals from the order or recharge row, and the shared footer. Text is
 * converted to the printer code page before its width is measured, so columns count bytes, not
 * characters. When the order or recharge row is missing, its totals section is left out but the
 * receipt is still built.
 */
#include "sales/receipt_builder.h"

#include "data/data_module.h"
#include "data/settings.h"
#include "sales/receipt_text.h"
#include "util/clock.h"
#include "util/codepage.h"
#include "util/values.h"

namespace vd {
namespace {

// Field widths passed to padded for the card number, customer name and figures.
constexpr int kCardWidth = 20;
constexpr int kNameColumn = 24;
constexpr int kFigureWidth = 16;

// Date and time of a stored time stamp; empty when there is none.
QString stamp(const Row& row, const QString& column) {
    const QDateTime time = row.time(column);
    return time.isValid() ? formatDateTime(time) : QString();
}

// An item line's name in pieces: the first ends the item's own line, each
// further piece goes on a line of its own below the name column.
void writeName(ReceiptText& text, const QString& name, int indent) {
    const QByteArray bytes = toAnsi(trimmed(name));
    // A blank name still ends the line, so the next item starts on a fresh line.
    if (bytes.isEmpty()) {
        text.endLine();
        return;
    }
    bool first = true;
    for (const QByteArray& piece : nameLines(bytes)) {
        // indent is the total width of the columns before the name, so continuation pieces line up
        // under it.
        if (!first)
            text.blanks(indent);
        text.addBytes(piece);
        text.endLine();
        first = false;
    }
}

// The code column of an item line, `width` bytes. A code longer than `fits`
// bytes takes the whole line, and the item goes on below it, under the column
// that follows.
void writeCode(ReceiptText& text, const QString& code, int width, int fits) {
    const QByteArray bytes = toAnsi(trimmed(code));
    text.addBytes(bytes);
    // With width 8 and fits 7, a 5-byte code is followed by 3 blanks. An 8-byte code ends the line
    // instead, and the next line opens with kNumberColumn + 8 blanks, so the following field
    // starts in its own column.
    if (bytes.size() <= fits) {
        text.blanks(int(width - bytes.size()));
        return;
    }
    text.endLine();
    text.blanks(kNumberColumn + width);
}

} // namespace

ReceiptBuilder::ReceiptBuilder(Database& dm, const Clock& clock) : dm_(dm), clock_(clock) {}

std::optional<QByteArray> ReceiptBuilder::build(ReceiptKind kind, ReceiptOccasion occasion,
                                                const QString& card, const QString& serial) const {
    // Every kind returns from the switch; the final nullopt is reached only for a value outside
    // the enum.
    switch (kind) {
    case ReceiptKind::Sale:
        return sale(card, serial, occasion);
    case ReceiptKind::Recharge:
        return recharge(card, serial);
    case ReceiptKind::Redemption:
        return redemption(card, serial);
    }
    return std::nullopt;
}

QByteArray ReceiptBuilder::sale(const QString& card, const QString& serial, ReceiptOccasion occasion) const {
    ReceiptText text;
    text.centred(settings::ReceiptLayout::title());
    text.rule();
    memberBlock(text, card);
    text.line(QStringLiteral("订单流水号：") + serial);
    // A reprint from history says so in its time line; other occasions print the plain print time.
    text.line(
        (occasion == ReceiptOccasion::History ? QStringLiteral("重打时间：") : QStringLiteral("打印时间：")) +
        now());
    text.rule();
    text.line(QStringLiteral("序号 编码   单价  数量  名称"));
    // Items are numbered from 1, in stored id order.
    int n = 0;
    for (const Row& item : dm_.select(
             QStringLiteral("SELECT bm, canping, danjia, mynum FROM buydemo WHERE lsh = ? ORDER BY id"),
             {serial})) {
        text.addBytes(lineNumberColumn(++n));
        // A sale's code keeps a blank before the price; a gift code may fill its column.
        writeCode(text, item.text(QStringLiteral("bm")), kSaleCodeColumn, kSaleCodeColumn - 1);
        text.padded(item.text(QStringLiteral("danjia")), kPriceColumn);
        text.padded(item.text(QStringLiteral("mynum")), kSaleQuantityColumn);
        writeName(text, item.text(QStringLiteral("canping")),
                  kNumberColumn + kSaleCodeColumn + kPriceColumn + kSaleQuantityColumn);
    }
    text.rule();
    // Totals need the dindang row; without it the receipt has items and footer but no totals.
    if (const std::optional<Row> order = dm_.selectOne(
            QStringLiteral(
                "SELECT buytime, willpay, youhuiquan, dopay, getjifen, paywhat FROM dindang WHERE lsh = ?"),
            {serial})) {
        // The member discount below is derived, not stored: total minus coupon minus paid, so a
        // total of 100, a coupon of 10 and 80 paid print 10.
        const double total = order->num(QStringLiteral("willpay"));
        const double coupon = order->num(QStringLiteral("youhuiquan"));
        const double paid = order->num(QStringLiteral("dopay"));
        text.line(QStringLiteral("消费时间：") + stamp(*order, QStringLiteral("buytime")));
        text.add(QStringLiteral("总金额："));
        text.padded(plainNumber(total), kFigureWidth);
        text.line(QStringLiteral("优惠券抵用：") + plainNumber(coupon));
        // Amounts carry two decimals at most; rounding keeps binary noise
        // (99.9 - 10 - 80.5) off the paper.
        text.line(QStringLiteral("会员优惠：") + plainNumber(roundHalfAway(total - coupon - paid, 2)));
        text.line(QStringLiteral("实付：") + plainNumber(paid));
        text.line(QStringLiteral("本次获得积分：") + plainNumber(order->num(QStringLiteral("getjifen"))));
        text.line(QStringLiteral("支付方式：") + order->text(QStringLiteral("paywhat")));
    }
    footer(text);
    return text.bytes();
}

std::optional<QByteArray> ReceiptBuilder::recharge(const QString& card, const QString& serial) const {
    // A blank card gives no receipt at all, unlike the sale and redemption receipts, which are
    // always built.
    if (trimmed(card).isEmpty())
        return std::nullopt;
    ReceiptText text;
    text.centred(QStringLiteral("充值凭据"));
    text.rule();
    // The serial comes before the member block here, the reverse of the sale receipt.
    text.line(QStringLiteral("流水号：") + serial);
    memberBlock(text, card);
    text.rule();
    if (const std::optional<Row> recharge = dm_.selectOne(
            QStringLiteral("SELECT pay, pay2, oldhave, nowhave, mytime, per, dem FROM inpay WHERE lsh = ?"),
            {serial})) {
        text.line(QStringLiteral("充值金额：") + plainNumber(recharge->num(QStringLiteral("pay"))) +
                  QStringLiteral("  赠送金额:") + plainNumber(recharge->num(QStringLiteral("pay2"))));
        text.line(QStringLiteral("原金额：") + plainNumber(recharge->num(QStringLiteral("oldhave"))) +
                  QStringLiteral("  现余额:") + plainNumber(recharge->num(QStringLiteral("nowhave"))));
        text.line(QStringLiteral("备注:"));
        // A remark typed over several lines keeps them, each ended like the rest.
        const QList<QByteArray> remark = splitLines(toAnsi(recharge->text(QStringLiteral("dem"))));
        // An empty remark still gets one blank line under its label, so the layout stays the same.
        if (remark.isEmpty())
            text.line();
        // Remark lines are already code-page bytes, so they are written raw.
        for (const QByteArray& line : remark)
            text.rawLine(line);
        text.line();
        text.line(QStringLiteral("操作员：") + recharge->text(QStringLiteral("per")));
        text.line(QStringLiteral("充值时间:") + stamp(*recharge, QStringLiteral("mytime")));
    }
    text.rule();
    footer(text);
    return text.bytes();
}

// Takes no occasion: its time line always reads as a reprint.
QByteArray ReceiptBuilder::redemption(const QString& card, const QString& serial) const {
    ReceiptText text;
    text.centred(QStringLiteral("兑换记录"));
    text.rule();
    memberBlock(text, card);
    text.line(QStringLiteral("订单流水号：") + serial);
    text.line(QStringLiteral("重打时间：") + now());
    text.rule();
    text.line(QStringLiteral("序号 编码    数量  礼品名称"));
    int n = 0;
    for (const Row& item :
         dm_.select(QStringLiteral("SELECT sid, sname, getnum FROM getlpminxi WHERE lsh = ? ORDER BY id"),
                    {serial})) {
        text.addBytes(lineNumberColumn(++n));
        // Gift codes may fill their whole column, since fits equals width.
        writeCode(text, item.text(QStringLiteral("sid")), kGiftCodeColumn, kGiftCodeColumn);
        text.padded(item.text(QStringLiteral("getnum")), kGiftQuantityColumn);
        writeName(text, item.text(QStringLiteral("sname")),
                  kNumberColumn + kGiftCodeColumn + kGiftQuantityColumn);
    }
    text.rule();
    // Without the getliping row, the time, points and operator are left out.
    if (const std::optional<Row> order = dm_.selectOne(
            QStringLiteral("SELECT gettime, outjifen, per FROM getliping WHERE lsh = ?"), {serial})) {
        text.line(QStringLiteral("兑换时间：") + stamp(*order, QStringLiteral("gettime")));
        text.add(QStringLiteral("扣除总积分："));
        text.padded(plainNumber(order->num(QStringLiteral("outjifen"))), kFigureWidth);
        text.endLine();
        text.add(QStringLiteral("操作员："));
        text.padded(order->text(QStringLiteral("per")), kFigureWidth);
        text.endLine();
    }
    text.line();
    text.rule();
    footer(text);
    return text.bytes();
}

void ReceiptBuilder::memberBlock(ReceiptText& text, const QString& card) const {
    const QString cardnum = trimmed(card);
    text.add(QStringLiteral("会员卡号:"));
    text.padded(cardnum, kCardWidth);
    const std::optional<Row> member = dm_.selectOne(
        QStringLiteral("SELECT name, jifen, memdeji FROM member WHERE cardnum = ? ORDER BY id"), {cardnum});
    // An unknown card prints only its number, and the line is ended here so the next section
    // starts fresh.
    if (!member) {
        text.endLine();
        return;
    }
    text.add(QStringLiteral(" 顾客姓名:"));
    text.padded(trimmed(member->text(QStringLiteral("name"))), kNameColumn);
    text.endLine();
    text.add(QStringLiteral("积分:"));
    text.padded(plainNumber(member->num(QStringLiteral("jifen"))), kFigureWidth);
    text.line(QStringLiteral("  会员级别:") + trimmed(member->text(QStringLiteral("memdeji"))));
}

void ReceiptBuilder::footer(ReceiptText& text) const {
    // Footer lines come prebuilt as bytes and are written raw, then closed with a rule.
    for (const QByteArray& line : receipt_footer::printedLines())
        text.rawLine(line);
    text.rule();
}

QString ReceiptBuilder::now() const {
    // The time comes from the injected clock, so the printed time follows whatever Clock this
    // builder was given.
    return formatDateTime(clock_.now());
}

} // namespace vd
