/*
 * Builds receipt bytes line by line in one buffer. Text pieces are converted with toAnsi and
 * appended, blanks pad the columns, and endLine closes each line with CR LF, so a caller builds a
 * line from add, padded and blanks and then ends it. The two free helpers format item columns: the
 * number column, and a name cut into byte pieces that never split a double-byte character.
 */
#include "sales/receipt_text.h"

#include "util/codepage.h"

namespace vd {
namespace {

constexpr int kRuleWidth = 36;
constexpr int kTitleWidth = 32;

// First byte of a double-byte character in code page 936.
bool isLeadByte(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    return b >= 0x81 && b <= 0xFE;
}

// Whether byte `index` of `text` is the first byte of a double-byte character,
// walking the characters from `start`, which is the start of one.
bool beginsDoubleByte(const QByteArray& text, qsizetype start, qsizetype index) {
    qsizetype i = start;
    while (i < index)
        i += isLeadByte(text.at(i)) ? 2 : 1;
    // The walk lands on index only when index starts a character, because a lead byte always jumps
    // two. For example, with start 0, a lead byte at 0 and index 1, i goes from 0 to 2 and the
    // result is false. The index + 1 check requires that the trail byte exists.
    return i == index && index + 1 < text.size() && isLeadByte(text.at(index));
}

bool isBlank(const QByteArray& bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    return true;
}

} // namespace

void ReceiptText::rule() {
    bytes_.append(kRuleWidth, '-');
    endLine();
}

void ReceiptText::centred(const QString& title) {
    const QByteArray text = toAnsi(title);
    if (text.size() <= kTitleWidth)
        blanks(int((kTitleWidth - text.size()) / 2));
    bytes_.append(text);
    endLine();
}

void ReceiptText::line(const QString& text) {
    add(text);
    endLine();
}

void ReceiptText::rawLine(const QByteArray& bytes) {
    bytes_.append(bytes);
    endLine();
}

void ReceiptText::add(const QString& text) {
    bytes_.append(toAnsi(text));
}

void ReceiptText::addBytes(const QByteArray& bytes) {
    bytes_.append(bytes);
}

void ReceiptText::padded(const QString& text, int width) {
    const QByteArray bytes = toAnsi(text);
    bytes_.append(bytes);
    if (bytes.size() < width)
        blanks(int(width - bytes.size()));
}

void ReceiptText::blanks(int count) {
    if (count > 0)
        bytes_.append(count, ' ');
}

void ReceiptText::endLine() {
    bytes_.append("\r\n");
}

QByteArray lineNumberColumn(int number) {
    QByteArray column = ' ' + QByteArray::number(number);
    // From four digits on, the column would be five or more bytes, so the leading blank is dropped
    // and the number is not cut.
    if (column.size() > kNumberColumn)
        return column.mid(1);
    return column.leftJustified(kNumberColumn, ' ');
}

QList<QByteArray> nameLines(const QByteArray& name) {
    if (name.size() <= kNameWidth)
        return {name};
    QList<QByteArray> pieces;
    qsizetype pos = 0;
    while (name.size() - pos > kNameWidth) {
        const qsizetype length =
            beginsDoubleByte(name, pos, pos + kNameWidth - 1) ? kNameWidth + 1 : kNameWidth;
        pieces.append(name.mid(pos, length));
        pos += length;
    }
    const QByteArray rest = name.mid(pos);
    // A tail made only of spaces or control bytes adds no line.
    if (!isBlank(rest))
        pieces.append(rest);
    return pieces;
}

} // namespace vd
