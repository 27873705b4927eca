/*
 * Turns a receipt file into the bytes for an ESC/POS printer: escPosReceipt drives one
 * EscPosWriter through begin, text, finish and, when asked, the drawer pulse, in that order, each
 * appending to one buffer. text() wraps every line to the paper's column count, measured in bytes,
 * without cutting a multi-byte character.
 */
#include "sales/escpos_writer.h"

#include "sales/receipt_files.h"
#include "util/codepage.h"

#include <algorithm>

namespace vd {
namespace {

// Bytes of the character that starts at `at`: GBK's two bytes (a lead byte
// 0x81..0xFE and a trail), GB18030's four (a digit as second byte), or one.
qsizetype characterSize(const QByteArray& line, qsizetype at) {
    // E.g. lead 0xB0 then 0xA1 gives 2; lead 0x81 with second 0x35 and two more bytes gives 4; a
    // lead byte last on the line counts as 1.
    const auto lead = static_cast<unsigned char>(line.at(at));
    if (lead < 0x81 || lead == 0xFF || at + 1 >= line.size())
        return 1;
    const auto second = static_cast<unsigned char>(line.at(at + 1));
    // A four-byte form cut short by the line's end falls back to 2.
    if (second >= 0x30 && second <= 0x39 && at + 3 < line.size())
        return 4;
    return 2;
}

} // namespace

int paperColumns(ReceiptPaper paper) {
    return paper == ReceiptPaper::Mm80 ? 48 : 32;
}

// A column count below 4 is raised to 4.
EscPosWriter::EscPosWriter(int columns) : columns_(std::max(columns, 4)) {}

EscPosWriter& EscPosWriter::begin() {
    bytes_ += escpos::kInitialise;
    bytes_ += escpos::kChineseMode;
    return *this;
}

// Widths count bytes, so a two-byte character takes two columns. E.g. with columns 4, "ABC" and
// then a two-byte character give pieces "ABC" and the character; a character wider than the paper
// still gets a piece of its own, as at > start allows.
QList<QByteArray> EscPosWriter::wrap(const QByteArray& line, int columns) {
    QList<QByteArray> pieces;
    qsizetype start = 0;
    qsizetype at = 0;
    while (at < line.size()) {
        const qsizetype size = characterSize(line, at);
        if (at + size - start > columns && at > start) {
            pieces.append(line.mid(start, at - start));
            start = at;
        }
        at += size;
    }
    // An empty line yields one empty piece, so it still prints as a blank line.
    if (start < line.size() || pieces.isEmpty())
        pieces.append(line.mid(start));
    return pieces;
}

EscPosWriter& EscPosWriter::text(const QByteArray& receiptFile) {
    for (const QByteArray& line : splitLines(receiptFile)) {
        for (const QByteArray& piece : wrap(line, columns_)) {
            bytes_ += piece;
            bytes_ += escpos::kLineFeed;
        }
    }
    return *this;
}

EscPosWriter& EscPosWriter::finish(bool cut) {
    bytes_ += escpos::kFeedToCutter;
    if (cut)
        bytes_ += escpos::kCut;
    return *this;
}

EscPosWriter& EscPosWriter::drawerPulse() {
    bytes_ += escpos::kDrawerPulse;
    return *this;
}

QByteArray escPosReceipt(const QByteArray& receiptFile, int columns, bool cut, bool openDrawer) {
    EscPosWriter writer(columns);
    writer.begin().text(receiptFile).finish(cut);
    if (openDrawer)
        writer.drawerPulse();
    return writer.bytes();
}

QByteArray escPosTestPageText(ReceiptPaper paper) {
    const int columns = paperColumns(paper);
    QByteArray ruler;
    // Digits 1 to 9 then 0 for each column, so the last digit shows the width: 32 columns end in
    // 2, 48 in 8.
    for (int i = 1; i <= columns; ++i)
        ruler += char('0' + i % 10);
    QByteArray text;
    text += toAnsi(QStringLiteral("打印测试页")) + "\r\n";
    text += QByteArray(columns, '-') + "\r\n";
    text += ruler + "\r\n";
    // int(paper) gives the enum's millimetre value, 58 or 80; half the columns is the count of
    // two-byte characters per line.
    text += toAnsi(QStringLiteral("纸宽%1毫米，每行%2个字母或%3个汉字")
                       .arg(int(paper))
                       .arg(columns)
                       .arg(columns / 2)) +
            "\r\n";
    text += toAnsi(QStringLiteral("中文打印正常：会员消费积分充值")) + "\r\n";
    text += QByteArray(columns, '-') + "\r\n";
    return text;
}

} // namespace vd
