/*
 * Turns receipt text into paper output. ReceiptPage takes the page geometry from mypos.ini or from
 * a thermal paper width. ReceiptDocument wraps the lines to the page's cell count and paints each
 * glyph at a fixed cell pitch. PrinterOutput sends the result to the system default printer, to
 * the preview dialog and a PDF from there, or as raw ESC/POS bytes to a receipt printer. The font
 * family and its per-point metrics are measured once and cached, so every layout step uses the
 * same cell width, and each character counts as many cells as its code page 936 bytes.
 */
#include "sales/receipt_printing.h"

#include "data/settings.h"
#include "sales/escpos_port.h"
#include "sales/escpos_writer.h"
#include "sales/receipt_files.h"
#include "ui/busy_cursor.h"
#include "util/codepage.h"
#include "util/private_files.h"
#include "util/prompter.h"

#include <QAction>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vd {
namespace {

// A point is 1/72 inch, so one point is about 0.3528 mm; dividing millimetres by this gives
// points.
constexpr double kMmPerPoint = 25.4 / 72.0;
// Metrics are taken at this pixel size, where hinting no longer bends them, and
// scaled to the size printed.
constexpr int kMeasurePixels = 1000;

// Whether letters, digits and blanks are all half as wide as a Chinese
// character in this family, without help from any other font.
bool hasHalfWidthLetters(const QString& family) {
    QFont font(family);
    font.setPixelSize(kMeasurePixels);
    font.setStyleStrategy(QFont::NoFontMerging);
    // With merging off, the family must supply every measured glyph itself, and QFontInfo reports
    // the family actually matched, so a substituted font fails here.
    if (QFontInfo(font).family().compare(family, Qt::CaseInsensitive) != 0)
        return false;
    const QFontMetricsF metrics(font);
    const qreal wide = metrics.horizontalAdvance(QStringLiteral("中"));
    if (wide <= 0)
        return false;
    // Each narrow glyph must advance exactly half of 中, compared without tolerance: if 中 advances
    // 1000 pixels, each must advance exactly 500.
    for (const QString& narrow : {QStringLiteral("0"), QStringLiteral(" "), QStringLiteral("i"),
                                  QStringLiteral("W"), QStringLiteral("-"), QStringLiteral(":")})
        if (metrics.horizontalAdvance(narrow) * 2 != wide)
            return false;
    // The full-width colon takes two bytes in code page 936, so it must be exactly as wide as 中.
    return metrics.horizontalAdvance(QStringLiteral("：")) == wide;
}

const QString& receiptFamily() {
    // Chosen once per process by the static initialiser; fonts installed later are not seen.
    static const QString family = [] {
        // A Song (Ming) face first, as receipt printers' own fonts look; Noto's
        // monospaced face when no Ming face is installed.
        for (const char* name :
             {"SimSun", "NSimSun", "AR PL UMing CN", "AR PL UMing TW", "Noto Sans Mono CJK SC"}) {
            const QString candidate = QString::fromUtf8(name);
            if (QFontDatabase::hasFamily(candidate) && hasHalfWidthLetters(candidate))
                return candidate;
        }
        // When no candidate passes, the system fixed font is used without the half-width test.
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }();
    return family;
}

// Line spacing, ascent and the width of a half-width character (half a Chinese
// one) of the receipt font per point of its size.
struct LineMetrics {
    qreal spacing = 0;
    qreal ascent = 0;
    qreal cell = 0;
};

const LineMetrics& lineMetrics() {
    // Measured at 1000 pixels and divided by 1000, so each value is per point of font size; with a
    // per-point cell of 0.5, an 8-point font gives 4-point cells before spacing.
    static const LineMetrics metrics = [] {
        QFont font(receiptFamily());
        font.setPixelSize(kMeasurePixels);
        const QFontMetricsF m(font);
        return LineMetrics{m.lineSpacing() / kMeasurePixels, m.ascent() / kMeasurePixels,
                           m.horizontalAdvance(QStringLiteral("中")) / 2 / kMeasurePixels};
    }();
    return metrics;
}

// One character of a line: where it is in the text, and how many half-width
// cells it takes on paper (its bytes in code page 936).
struct Glyph {
    qsizetype at = 0;
    qsizetype size = 1;
    int cells = 1;
    bool blank = false;
};

std::vector<Glyph> glyphs(const QString& line) {
    std::vector<Glyph> out;
    out.reserve(std::size_t(line.size()));
    for (qsizetype i = 0; i < line.size();) {
        Glyph g;
        g.at = i;
        // A valid surrogate pair is one glyph of two UTF-16 units; a lone surrogate stays a single
        // unit.
        g.size =
            line.at(i).isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate() ? 2 : 1;
        const char16_t first = line.at(i).unicode();
        // Control characters and the space are blank: they take cells and mark wrap points, but
        // render() never draws them.
        g.blank = first <= 32;
        // ASCII takes one cell; anything else takes its code page 936 byte count, clamped to one
        // or two, so a character with no mapping still takes one cell.
        if (first >= 0x80)
            g.cells = int(std::clamp<qsizetype>(toAnsi(line.mid(i, g.size)).size(), 1, 2));
        out.push_back(g);
        i += g.size;
    }
    return out;
}

void prepare(QPrinter& printer, const ReceiptDocument& receipt) {
    printer.setDocName(QStringLiteral("POS小票"));
    // Without full-page mode, the painter's origin is the top-left of the margins, where render()
    // starts drawing at x = 0.
    printer.setFullPage(false);
    printer.setPageLayout(receipt.pageLayout());
}

} // namespace

ReceiptPage ReceiptPage::fromSettings() {
    ReceiptPage page;
    // Negative stored margins become 0; a font size of 0 or less keeps the default 8 points.
    page.leftMm = std::max(0, settings::ReceiptLayout::left());
    page.topMm = std::max(0, settings::ReceiptLayout::top());
    if (const int points = settings::ReceiptLayout::fontsize(); points > 0)
        page.fontPoints = points;
    // For an ESC/POS printer, only the top margin carries over; the stored left margin and font
    // size are not used.
    if (const settings::ReceiptPrinter::Values printer = settings::ReceiptPrinter::read(); printer.escpos())
        return thermal(printer.paper, page.topMm);
    return page;
}

ReceiptPage ReceiptPage::thermal(int paperMm, int topMm) {
    ReceiptPage page;
    // Any paper width other than 80 is treated as 58 mm.
    page.paperMm = paperMm == 80 ? 80 : 58;
    page.columns = paperColumns(page.paperMm == 80 ? ReceiptPaper::Mm80 : ReceiptPaper::Mm58);
    page.topMm = topMm;
    page.leftMm = 0;
    return page;
}

double ReceiptPage::widthMm() const {
    return columns > 0 ? paperMm : kWidthMm;
}

// Thermal margins are half the unprinted width: (58 − 48) / 2 = 5 mm and (80 − 72) / 2 = 4 mm.
double ReceiptPage::leftMarginMm() const {
    // The print head of a 58 mm printer covers 48 mm, that of an 80 mm one 72 mm.
    return columns > 0 ? (paperMm == 80 ? 4 : 5) : leftMm;
}

double ReceiptPage::rightMarginMm() const {
    return columns > 0 ? leftMarginMm() : kRightMm;
}

// Thermal size is chosen so that half of 中 spans one column: on 58 mm paper, 48 mm / 32 columns =
// 1.5 mm ≈ 4.25 pt per cell, divided by the per-point cell width.
double ReceiptPage::fontSize() const {
    if (columns <= 0)
        return fontPoints;
    // The thermal printer's own font: a Chinese character two columns wide.
    return cellPoints() / lineMetrics().cell;
}

// Page mode: the glyph's half width plus the character spacing. Thermal: the block shared evenly
// among the columns, with no extra spacing.
double ReceiptPage::cellPoints() const {
    if (columns <= 0)
        return lineMetrics().cell * fontPoints + kCharSpacingPoints;
    return blockMm() / columns / kMmPerPoint;
}

QFont receiptFont(qreal points) {
    QFont font(receiptFamily());
    font.setPointSizeF(points);
    font.setStyleHint(QFont::TypeWriter);
    font.setKerning(false);
    return font;
}

double ReceiptPage::blockMm() const {
    if (columns > 0)
        return widthMm() - leftMarginMm() - rightMarginMm();
    // The block is 99.6 mm unless the left margin pushes it past the 1 mm right margin; with left
    // 3, min(99.6, 101.6 − 3 − 1) = 97.6 mm.
    return std::min(kBlockMm, kWidthMm - leftMm - kRightMm);
}

int ReceiptPage::lineCells() const {
    if (columns > 0)
        return columns;
    const double cellPoints = lineMetrics().cell * fontPoints + kCharSpacingPoints;
    // Each cell is counted with its spacing, but the last cell needs none, so one spacing is added
    // to the block. With a per-point cell of 0.5 at 8 pt, a cell is 4.75 pt; 97.6 mm ≈ 276.66 pt,
    // plus 0.75, is 277.41 pt, and 277.41 / 4.75 ≈ 58.4 gives 58 cells.
    const double blockPoints = blockMm() / kMmPerPoint + kCharSpacingPoints; // none after the last
    // The 1e-9 keeps an exact fit from flooring one cell short.
    return std::max(2, int(std::floor(blockPoints / cellPoints + 1e-9)));
}

QStringList wrapReceiptLine(const QString& line, int cells) {
    const std::vector<Glyph> g = glyphs(line);
    const auto text = [&](std::size_t from, std::size_t to) {
        return from >= to ? QString() : line.mid(g[from].at, g[to - 1].at + g[to - 1].size - g[from].at);
    };
    QStringList pieces;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        // Takes glyphs while their cells still fit; end stops at the first glyph that does not.
        for (int used = 0; end < g.size() && used + g[end].cells <= cells; ++end)
            used += g[end].cells;
        // The rest fits and becomes the last piece; an empty line gives one empty piece.
        if (end == g.size()) {
            pieces << text(start, end);
            return pieces;
        }
        // The default cut is after the last glyph that fits, but at least one glyph, so a two-cell
        // character still moves forward when fewer cells remain.
        std::size_t cut = std::max(end, start + 1);
        // For "ab cd" at 4 cells, end is at d; searching back finds the blank after b, so the cut
        // falls there and the pieces are "ab" and "cd". A blank with only blanks before it in the
        // piece is not a break point.
        if (!g[end].blank) {
            // After the last blank that follows some text of this piece.
            for (std::size_t k = end; k > start + 1; --k) {
                if (g[k - 1].blank && !g[k - 2].blank) {
                    cut = k - 1;
                    break;
                }
            }
        }
        // Blanks before the cut are trimmed from the piece, and blanks after it are skipped; when
        // only blanks remain, no empty piece is added.
        std::size_t last = cut;
        while (last > start && g[last - 1].blank)
            --last;
        pieces << text(start, last);
        start = cut;
        while (start < g.size() && g[start].blank)
            ++start;
        if (start == g.size())
            return pieces;
    }
}

ReceiptDocument::ReceiptDocument(QStringList lines, ReceiptPage page)
    : lines_(std::move(lines)), page_(page) {
    const int cells = page_.lineCells();
    for (const QString& line : lines_) {
        // Thermal lines are broken by EscPosWriter::wrap on the code page 936 bytes, so the
        // preview breaks where the printer does; page mode uses wrapReceiptLine.
        if (page_.columns > 0) {
            // Broken where the thermal printer breaks it.
            for (const QByteArray& piece : EscPosWriter::wrap(toAnsi(line), cells))
                printed_ << fromAnsi(piece);
        } else {
            printed_ << wrapReceiptLine(line, cells);
        }
    }
}

ReceiptDocument ReceiptDocument::fromFile(const QByteArray& content, ReceiptPage page) {
    QStringList lines;
    for (const QByteArray& line : splitLines(content))
        lines.append(fromAnsi(line));
    ReceiptDocument document(std::move(lines), page);
    // Only a document made from a file keeps the original bytes; ESC/POS printing sends these
    // rather than the decoded lines.
    document.content_ = content;
    return document;
}

QPageLayout ReceiptDocument::pageLayout() const {
    // Height is the top margin, the bottom margin, one line per printed line (at least one) and
    // half a line. At 8 pt with a spacing of 1.2 per point, a line is about 3.39 mm, so ten lines
    // give 5 + 5 + 33.9 + 1.7 ≈ 45.6 mm.
    const double lineMm = lineMetrics().spacing * page_.fontSize() * kMmPerPoint;
    const double heightMm =
        page_.topMm + ReceiptPage::kBottomMm + std::max<qsizetype>(printed_.size(), 1) * lineMm + lineMm / 2;
    // ExactMatch keeps this custom size instead of snapping it to a nearby standard size.
    const QPageSize size(QSizeF(page_.widthMm(), heightMm), QPageSize::Millimeter, QStringLiteral("POS小票"),
                         QPageSize::ExactMatch);
    return QPageLayout(
        size, QPageLayout::Portrait,
        QMarginsF(page_.leftMarginMm(), page_.topMm, page_.rightMarginMm(), ReceiptPage::kBottomMm),
        QPageLayout::Millimeter);
}

bool ReceiptDocument::render(QPagedPaintDevice& device) const {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double points = page_.fontSize();
    painter.setFont(receiptFont(points));
    painter.setPen(Qt::black);
    // Per-point metrics are scaled by the device's logical DPI: the Y resolution for line spacing,
    // the X resolution for the cell pitch.
    const qreal pixelsPerPoint = device.logicalDpiY() / 72.0;
    const qreal spacing = lineMetrics().spacing * points * pixelsPerPoint;
    // Every character at its own place, so that the columns hold whatever the
    // font's own advances and the character spacing add up to.
    const qreal cell = page_.cellPoints() * device.logicalDpiX() / 72.0;
    // The first baseline lies one ascent below the origin, the top of the text block.
    qreal baseline = lineMetrics().ascent * points * pixelsPerPoint;
    for (const QString& line : printed_) {
        qreal x = 0;
        for (const Glyph& g : glyphs(line)) {
            // Blanks are not drawn but still move x by their cells.
            if (!g.blank)
                painter.drawText(QPointF(x, baseline), line.mid(g.at, g.size));
            x += g.cells * cell;
        }
        baseline += spacing;
    }
    return painter.end();
}

QString writeReceiptPdf(const ReceiptDocument& receipt, const QString& path) {
    // QSaveFile writes to a temporary file, and owner-only access is set before any content goes
    // in.
    QSaveFile file(path);
    // A receipt names the member and the card's balance: readable by its owner only.
    if (!file.open(QIODevice::WriteOnly) || !restrictToOwner(file))
        return QStringLiteral("无法保存文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString());
    bool painted = false;
    {
        QPdfWriter pdf(&file);
        pdf.setTitle(QStringLiteral("POS小票"));
        pdf.setCreator(QStringLiteral("Kelvora会员管理系统"));
        pdf.setResolution(600);
        pdf.setPageLayout(receipt.pageLayout());
        painted = receipt.render(pdf);
    }
    // A failed paint cancels the save, so the target path keeps what it held before.
    if (!painted) {
        file.cancelWriting();
        return QStringLiteral("无法生成文件 %1").arg(QDir::toNativeSeparators(path));
    }
    if (!file.commit())
        return QStringLiteral("无法保存文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString());
    return {};
}

// With no drawer to pulse, this only prints the receipt, if one is given, and reports false.
bool ReceiptOutput::openDrawer(const ReceiptDocument* receipt) {
    if (receipt)
        print(*receipt);
    return false;
}

PrinterOutput::PrinterOutput(QWidget* parent, Prompter& prompter) : parent_(parent), prompter_(prompter) {}

bool PrinterOutput::sendToReceiptPrinter(const QByteArray& bytes, bool drawerOnly) {
    const settings::ReceiptPrinter::Values printer = settings::ReceiptPrinter::read();
    // Repeats until the printer takes the bytes or the operator declines a retry; the settings are
    // read once, so each retry goes to the same way and address.
    for (;;) {
        QString failure;
        {
            // The busy cursor covers only the send and is gone before any question is asked.
            BusyCursor busy;
            failure = EscPosPort(printer.way, printer.address).send(bytes);
        }
        if (failure.isEmpty())
            return true;
        const QString question =
            drawerOnly
                ? QStringLiteral("%1\n\n钱箱没有打开。是否重试？").arg(failure)
                : QStringLiteral("%1\n\n交易已经保存，只是小票没有打印出来。是否重新打印小票？").arg(failure);
        if (!prompter_.confirm(drawerOnly ? QStringLiteral("钱箱未能打开") : QStringLiteral("小票打印失败"),
                               question))
            return false;
    }
}

bool PrinterOutput::openDrawer(const ReceiptDocument* receipt) {
    const settings::ReceiptPrinter::Values printer = settings::ReceiptPrinter::read();
    // Not an ESC/POS printer: the base behaviour prints through print(), which reaches the system
    // printer, and returns false.
    if (!printer.escpos())
        return ReceiptOutput::openDrawer(receipt);
    const int columns = paperColumns(printer.paper == 80 ? ReceiptPaper::Mm80 : ReceiptPaper::Mm58);
    if (receipt)
        return sendToReceiptPrinter(escPosReceipt(receipt->content(), columns, printer.cut, true), false);
    return sendToReceiptPrinter(EscPosWriter(columns).begin().drawerPulse().bytes(), true);
}

void PrinterOutput::print(const ReceiptDocument& receipt) {
    // ESC/POS printing sends the raw file bytes at the paper's column count, bypassing the page
    // layout.
    if (const settings::ReceiptPrinter::Values printer = settings::ReceiptPrinter::read(); printer.escpos()) {
        const int columns = paperColumns(printer.paper == 80 ? ReceiptPaper::Mm80 : ReceiptPaper::Mm58);
        sendToReceiptPrinter(escPosReceipt(receipt.content(), columns, printer.cut, false), false);
        return;
    }
    // System printing needs a default printer; without one the operator is warned instead of
    // nothing happening.
    const QPrinterInfo target = QPrinterInfo::defaultPrinter();
    if (target.isNull()) {
        prompter_.warn(
            QStringLiteral("本机没有安装打印机，无法打印小票。请先安装打印机，或在系统参数中改为打印前预览"));
        return;
    }
    QPrinter printer(target, QPrinter::HighResolution);
    prepare(printer, receipt);
    // A failed render or an error state in the printer both count as failure.
    if (!receipt.render(printer) || printer.printerState() == QPrinter::Error)
        prompter_.error(QStringLiteral("打印机 %1 未能打印小票").arg(target.printerName()));
}

void PrinterOutput::preview(const ReceiptDocument& receipt) {
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, receipt);
    QPrintPreviewDialog dialog(&printer, parent_);
    dialog.setWindowTitle(QStringLiteral("POS小票预览"));
    // The preview repaints through render() whenever it asks; the receipt is held by reference,
    // which lasts because exec() blocks until the dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&receipt](QPrinter* target) { receipt.render(*target); });
    // The save button is added to the preview's own toolbar, found by type; without a toolbar, no
    // PDF button appears.
    if (auto* toolbar = dialog.findChild<QToolBar*>()) {
        QAction* save = toolbar->addAction(QStringLiteral("保存为PDF"));
        save->setObjectName(QStringLiteral("savePdf"));
        QObject::connect(save, &QAction::triggered, &dialog, [this, &receipt] {
            QString path = prompter_.saveFile(QStringLiteral("请输入您要保存的PDF文件名"),
                                              QStringLiteral("POS小票"), QStringLiteral("*.pdf (*.pdf)"));
            if (path.isEmpty())
                return;
            // The suffix is compared without case, so "a.PDF" stays as typed and "a" becomes
            // "a.pdf".
            if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
                path += QStringLiteral(".pdf");
            if (const QString error = writeReceiptPdf(receipt, path); !error.isEmpty())
                prompter_.error(error);
        });
    }
    dialog.exec();
}

} // namespace vd
