#pragma once

#include <QByteArray>
#include <QFont>
#include <QPageLayout>
#include <QPointer>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QWidget;

namespace vd {

class Prompter;

// The paper of a receipt: a roll 101.6 mm wide, one page whose length follows
// the text, the margins and the font size from mypos.ini. The text is one block
// 99.6 mm wide from the left margin, cut short where the right margin comes
// first; a line wider than the block wraps inside it.
struct ReceiptPage {
    static constexpr double kWidthMm = 101.6;
    static constexpr double kRightMm = 1;
    static constexpr double kBottomMm = 5;
    static constexpr double kBlockMm = 99.6;
    // Space added after every character, one pixel of a 96 dpi screen; a
    // Chinese character, as wide as two letters, gets it twice, so that the
    // byte-counted columns stay in line.
    static constexpr double kCharSpacingPoints = 0.75;

    int leftMm = 3;
    int topMm = 5;
    int fontPoints = 8;
    // A thermal printer's paper (58 or 80 mm) and its characters a line (32 or
    // 48) when receipts go to an ESC/POS printer; 0 for the page above. The
    // preview then shows the receipt as that printer prints it: the paper's
    // width, its printable 48 or 72 mm, the lines broken where it breaks them.
    int paperMm = 0;
    int columns = 0;

    static ReceiptPage fromSettings();
    // The paper of an ESC/POS printer, 58 or 80 mm.
    static ReceiptPage thermal(int paperMm, int topMm);

    // Width of the paper: 101.6 mm, or the thermal paper's.
    double widthMm() const;
    // Left and right margin.
    double leftMarginMm() const;
    double rightMarginMm() const;
    // Width of the text block: 99.6 mm, or what is left between the margins.
    double blockMm() const;
    // How many half-width characters (one byte of code page 936 each) a line of
    // the block holds; at least two, so that every character finds room.
    int lineCells() const;
    // The size of the font and the advance of a half-width character, in points.
    double fontSize() const;
    double cellPoints() const;
};

// The font receipts print in: a fixed-pitch CJK font in which a letter or digit
// is exactly half as wide as a Chinese character, so that the byte-counted
// columns of the receipt line up on paper. The first installed of a few known
// families that passes that test.
QFont receiptFont(qreal points);

// Breaks a line into pieces of at most `cells` half-width characters, a Chinese
// character taking two. A line breaks after the last blank that fits, or else
// after the last character that fits; the blanks at a break are dropped.
QStringList wrapReceiptLine(const QString& line, int cells);

// A receipt laid out for printing: its lines in the receipt font, one below the
// other and wrapped to the text block, on one page as long as they need.
class ReceiptDocument {
public:
    ReceiptDocument(QStringList lines, ReceiptPage page);
    // The lines of a receipt file's content (code page 936).
    static ReceiptDocument fromFile(const QByteArray& content, ReceiptPage page);

    // The lines of the receipt file.
    const QStringList& lines() const { return lines_; }
    // The file's bytes as read (empty for a document made from lines): what an
    // ESC/POS printer gets.
    const QByteArray& content() const { return content_; }
    // The lines as printed: each file line wrapped to the text block.
    const QStringList& printedLines() const { return printed_; }
    const ReceiptPage& page() const { return page_; }

    // The page: 101.6 mm wide, long enough for every printed line between the
    // margins.
    QPageLayout pageLayout() const;

    // Paints the receipt on a device whose page layout is pageLayout(); false
    // when the device could not be painted on.
    bool render(QPagedPaintDevice& device) const;

private:
    QStringList lines_;
    ReceiptPage page_;
    QStringList printed_;
    QByteArray content_;
};

// Writes the receipt as a one-page PDF file. An empty text on success,
// otherwise the reason; a failed write leaves no file behind.
[[nodiscard]] QString writeReceiptPdf(const ReceiptDocument& receipt, const QString& path);

// Where printed receipts go: the printer, the print preview, or a recorder in
// tests.
class ReceiptOutput {
public:
    virtual ~ReceiptOutput() = default;
    // Prints at once on the default printer, without a print dialog.
    virtual void print(const ReceiptDocument& receipt) = 0;
    // Opens the print preview, from which the operator prints, saves or closes.
    virtual void preview(const ReceiptDocument& receipt) = 0;
    // Opens the cash drawer of the receipt printer, printing `receipt` first in
    // the same go when one is given. True when the printer took the pulse;
    // false when there is no drawer to open (the receipt then prints as print()
    // prints it) or the printer could not be reached.
    virtual bool openDrawer(const ReceiptDocument* receipt);
};

// The printers of this computer: the system's default printer, or the ESC/POS
// printer chosen in the receipt settings. Without any printer installed,
// printing tells the operator so instead of doing nothing. A receipt printer
// that cannot print is named with what happened, and the operator may send the
// receipt again; the transaction is stored before anything is printed and
// stays stored.
class PrinterOutput final : public ReceiptOutput {
public:
    PrinterOutput(QWidget* parent, Prompter& prompter);

    void print(const ReceiptDocument& receipt) override;
    void preview(const ReceiptDocument& receipt) override;
    bool openDrawer(const ReceiptDocument* receipt) override;

private:
    // Sends to the ESC/POS printer until it takes the bytes or the operator
    // gives up; true when it took them.
    bool sendToReceiptPrinter(const QByteArray& bytes, bool drawerOnly);

    QPointer<QWidget> parent_;
    Prompter& prompter_;
};

} // namespace vd
