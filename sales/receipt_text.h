#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The text of a roll-paper receipt, composed in code page 936 with CR LF line
// ends. Every width and cut counts bytes of that encoding: a Chinese character
// takes two columns on the printer, a letter or digit one, so byte counts are
// what keep the columns straight.
namespace vd {

// Columns of the item lines: number, code, price and quantity on a sale; number,
// gift code and quantity on a redemption. The name follows the last of them.
inline constexpr int kNumberColumn = 4;
inline constexpr int kSaleCodeColumn = 8;
inline constexpr int kPriceColumn = 7;
inline constexpr int kSaleQuantityColumn = 4;
inline constexpr int kGiftCodeColumn = 10;
inline constexpr int kGiftQuantityColumn = 5;
// A product or gift name is printed in pieces of this many bytes (one more when
// a Chinese character would otherwise be cut).
inline constexpr int kNameWidth = 16;

class ReceiptText {
public:
    // 36 hyphens.
    void rule();
    // The title after (32 - its length) / 2 blanks; no blanks when it is longer.
    void centred(const QString& title);
    // Writes the text and ends the line.
    void line(const QString& text = {});
    // A line exactly as stored (a footer line already in code page 936).
    void rawLine(const QByteArray& bytes);

    // Pieces of a line.
    void add(const QString& text);
    void addBytes(const QByteArray& bytes);
    // The text, then blanks up to `width` bytes; a longer text is written whole.
    void padded(const QString& text, int width);
    void blanks(int count);
    void endLine();

    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// The number column of an item line: a blank, the number, blanks up to four
// bytes (" 1  ", " 123"); from four digits on the bare number, uncut ("1234").
QByteArray lineNumberColumn(int number);

// Cuts a name (code page 936) into the pieces printed one below the other: 16
// bytes each, or 17 when the 16th byte begins a double-byte character, so that
// no character is split. A name of up to 16 bytes is one piece; a blank last
// piece is left out.
QList<QByteArray> nameLines(const QByteArray& name);

} // namespace vd
