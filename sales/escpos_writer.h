#pragma once

#include <QByteArray>

// The byte stream a thermal receipt printer that speaks ESC/POS understands:
// the receipt file's bytes as they are (code page 936), a line feed per line,
// lines wider than the paper broken between characters, then feed, cut and
// the cash drawer's pulse when asked.
namespace vd {

namespace escpos {

// ESC @: forget every earlier setting.
inline const QByteArray kInitialise = QByteArrayLiteral("\x1B\x40");
// FS &: two-byte Chinese characters (the printer's GB code table).
inline const QByteArray kChineseMode = QByteArrayLiteral("\x1C\x26");
// LF: print the line and move to the next.
inline const QByteArray kLineFeed = QByteArrayLiteral("\x0A");
// ESC d 4: feed four lines, so that the last line clears the cutter.
inline const QByteArray kFeedToCutter = QByteArrayLiteral("\x1B\x64\x04");
// GS V 66 0: feed to the cutting position and cut, leaving a tab.
inline const QByteArray kCut = QByteArrayLiteral("\x1D\x56\x42\x00");
// ESC p 0 25 250: a pulse on drawer pin 2, 50 ms on, 500 ms off.
inline const QByteArray kDrawerPulse = QByteArrayLiteral("\x1B\x70\x00\x19\xFA");
// DLE EOT 4: the printer answers one byte with the state of its paper sensor.
inline const QByteArray kPaperStatusQuery = QByteArrayLiteral("\x10\x04\x04");
// In that answer: the paper has run out (bits 5 and 6).
inline constexpr unsigned char kPaperOutBits = 0x60;
// Any answer to a real-time status query has bit 4 set and bit 7 clear.
inline constexpr unsigned char kStatusMask = 0x93;
inline constexpr unsigned char kStatusFixed = 0x12;

} // namespace escpos

// The paper widths a counter printer takes and the characters of one line.
enum class ReceiptPaper { Mm58 = 58, Mm80 = 80 };
int paperColumns(ReceiptPaper paper); // 32 or 48

class EscPosWriter {
public:
    explicit EscPosWriter(int columns);

    // Starts a receipt: initialise, Chinese character mode.
    EscPosWriter& begin();
    // The lines of a receipt file (any line ends), each ended by a line feed;
    // a line wider than the paper continues on the next, never inside a
    // two-byte character.
    EscPosWriter& text(const QByteArray& receiptFile);
    // Feeds past the cutter; cuts when `cut`.
    EscPosWriter& finish(bool cut);
    // The pulse that opens the cash drawer.
    EscPosWriter& drawerPulse();

    const QByteArray& bytes() const { return bytes_; }

    // The pieces a line prints as on a paper `columns` characters wide.
    static QList<QByteArray> wrap(const QByteArray& line, int columns);

private:
    int columns_;
    QByteArray bytes_;
};

// A whole receipt for the printer: begin, the text, feed (and cut), and the
// drawer pulse when `openDrawer`.
QByteArray escPosReceipt(const QByteArray& receiptFile, int columns, bool cut, bool openDrawer);

// The test page of the receipt settings: a ruler as wide as the paper, a line
// of Chinese and the paper named, in code page 936.
QByteArray escPosTestPageText(ReceiptPaper paper);

} // namespace vd
