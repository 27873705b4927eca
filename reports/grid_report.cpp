/*
 * Lays a GridTable out on a paged device and paints it. Each column gets its natural text width or
 * a share of the page. Each row gets the height of its tallest wrapped cell, and rows are split
 * into pages that each repeat the heading row. GridLayout does all measuring and pagination once
 * in its constructor, then paints any page from the stored widths, heights and page starts.
 * GridReport builds one layout for pageStarts and one for render. render shifts the table down by
 * the frame's header lines and draws either the frame's footer or, when that is empty, the shared
 * page footer.
 */
#include "grid_report.h"

#include "reports/report_page.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

#include <numeric>

namespace vd {

namespace {

// All sizes are in points; point_ (logical dpi / 72) turns them into device pixels.
constexpr qreal kBodyPoints = 10;
constexpr qreal kTitlePoints = 16;
constexpr qreal kTitleGapPoints = 8;
// Room between a cell's border and its text, across and down.
constexpr qreal kPaddingAcrossPoints = 3;
// The padding is applied on both sides of a cell, so a cell's text width is the column width minus
// twice the across padding.
constexpr qreal kPaddingDownPoints = 2;
constexpr qreal kBorderPoints = 0.5;
const QColor kHeadingShade(0xE8, 0xE8, 0xE8);

// A cell's text laid out in a width: lines end at the text's line breaks and
// where the width ends, between words where possible.
class CellText {
public:
    CellText(const QString& text, const QFont& font, const QPaintDevice* device, qreal width)
        : layout_(QString(text).replace(u'\n', QChar::LineSeparator), font, device) {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_.setTextOption(option);
        layout_.beginLayout();
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            // Clamped to one pixel, so a column narrower than its padding still lays out, one
            // narrow line after another.
            line.setLineWidth(std::max<qreal>(width, 1));
            // Lines are stacked downward, and height_ sums each line's height to give the cell's
            // text height.
            line.setPosition(QPointF(0, height_));
            height_ += line.height();
        }
        layout_.endLayout();
    }

    qreal height() const { return height_; }
    void draw(QPainter& painter, QPointF at) const { layout_.draw(&painter, at); }

private:
    QTextLayout layout_;
    qreal height_ = 0;
};

// The natural widths when they fit; otherwise the narrow columns keep theirs and
// the others share what is left equally.
QList<qreal> fitWidths(const QList<qreal>& natural, qreal available) {
    // If the natural widths already fit, they are returned unchanged.
    if (std::accumulate(natural.cbegin(), natural.cend(), qreal(0)) <= available)
        return natural;
    QList<qreal> widths = natural;
    QList<int> open(natural.size());
    std::iota(open.begin(), open.end(), 0);
    qreal left = available;
    // Each pass compares the columns still open with an even share of the room left. Columns at or
    // below the share keep their natural width and drop out, and their widths are subtracted from
    // `left`. When every open column is wider than the share, they all get the share. Example:
    // natural widths 50, 200 and 300 in 400 give a share of 133, which fixes the 50 and leaves
    // 350; the next share of 175 is below both 200 and 300, so each gets 175.
    for (;;) {
        const qreal share = left / open.size();
        const auto narrow =
            std::stable_partition(open.begin(), open.end(), [&](int c) { return natural[c] > share; });
        if (narrow == open.end()) {
            for (const int c : open)
                widths[c] = share;
            return widths;
        }
        for (auto it = narrow; it != open.end(); ++it)
            left -= natural[*it];
        open.erase(narrow, open.end());
    }
}

// The table measured and split into pages for one device, in its pixels.
class GridLayout {
public:
    // `top` is the room the page header takes above the table.
    GridLayout(const QString& title, const GridTable& table, const QPagedPaintDevice& device, qreal top)
        : title_(title), table_(table), device_(&device), body_(reportBody(device).adjusted(0, 0, 0, -top)),
          bodyFont_(reportFont(kBodyPoints)), headingFont_(reportFont(kBodyPoints, true)),
          titleFont_(reportFont(kTitlePoints, true)), point_(device.logicalDpiY() / 72.0),
          padding_(kPaddingAcrossPoints * point_, kPaddingDownPoints * point_) {
        // The title height includes the gap below the title.
        if (!title_.isEmpty())
            titleHeight_ = QFontMetricsF(titleFont_, device_).height() + kTitleGapPoints * point_;
        measureColumns();
        // With no columns there is nothing to measure. A single page start still makes render draw
        // one page, holding only the title.
        if (widths_.isEmpty()) {
            starts_ << 0;
            return;
        }
        // value(c) reads a missing heading as empty text, for rows wider than the headings.
        headingHeight_ = rowHeight(headingFont_, [&](int c) { return table_.headings.value(c); });
        rowHeights_.reserve(table_.rows.size());
        for (int r = 0; r < table_.rows.size(); ++r)
            rowHeights_ << rowHeight(bodyFont_, [&](int c) { return table_.cell(r, c); });
        // paginate needs the title, heading and row heights computed above.
        paginate();
    }

    const QList<int>& pageStarts() const { return starts_; }

    void paintPage(QPainter& painter, int page) const {
        painter.save();
        // Clipping to the body cuts off a row taller than a page instead of letting it spill past
        // the body.
        painter.setClipRect(body_);
        painter.setPen(Qt::black);
        qreal y = 0;
        if (page == 0 && !title_.isEmpty()) {
            painter.setFont(titleFont_);
            painter.drawText(QRectF(0, 0, body_.width(), titleHeight_), Qt::AlignHCenter | Qt::AlignTop,
                             title_);
            y = titleHeight_;
        }
        if (!widths_.isEmpty()) {
            paintRow(painter, y, headingHeight_, headingFont_, true,
                     [&](int c) { return table_.headings.value(c); });
            y += headingHeight_;
            // A page's rows run up to the next page's start, or to the table's end on the last
            // page. With starts 0, 40 and 81, page 1 holds rows 40 to 80.
            const int end = page + 1 < starts_.size() ? starts_[page + 1] : int(table_.rows.size());
            for (int r = starts_[page]; r < end; ++r) {
                paintRow(painter, y, rowHeights_[r], bodyFont_, false,
                         [&](int c) { return table_.cell(r, c); });
                y += rowHeights_[r];
            }
        }
        painter.restore();
    }

private:
    // A natural width is the widest single line, measured in the heading font for headings and in
    // the body font for cells.
    void measureColumns() {
        QList<qreal> natural(table_.columnCount(), 0);
        const auto widen = [&](const QFontMetricsF& metrics, int c, const QString& text) {
            for (const QString& line : text.split(u'\n'))
                natural[c] = std::max(natural[c], metrics.horizontalAdvance(line));
        };
        const QFontMetricsF heading(headingFont_, device_);
        for (int c = 0; c < table_.headings.size(); ++c)
            widen(heading, c, table_.headings[c]);
        const QFontMetricsF body(bodyFont_, device_);
        for (const QStringList& row : table_.rows)
            for (int c = 0; c < row.size(); ++c)
                widen(body, c, row[c]);
        // A pixel to spare, so that text measured to fit is not wrapped.
        for (qreal& width : natural)
            width = std::ceil(width) + 1 + 2 * padding_.x();
        widths_ = fitWidths(natural, body_.width());
        // The fitted columns are centred; left_ stays zero when they fill or exceed the width.
        left_ = std::max<qreal>(
            0, (body_.width() - std::accumulate(widths_.cbegin(), widths_.cend(), qreal(0))) / 2);
    }

    // Lays each cell out with the same CellText and width that paintRow uses, so measured and
    // painted heights agree. Top and bottom padding are added to the tallest cell.
    template <typename CellOf> qreal rowHeight(const QFont& font, CellOf cellOf) const {
        qreal height = 0;
        for (int c = 0; c < widths_.size(); ++c)
            height =
                std::max(height, CellText(cellOf(c), font, device_, widths_[c] - 2 * padding_.x()).height());
        return height + 2 * padding_.y();
    }

    // Page after page as many rows as fit below the heading row; the title takes
    // room on the first page. A row taller than a page gets a page of its own.
    void paginate() {
        // A row starts a new page when it would overflow the body and the current page already
        // holds a row. The `r > starts_.back()` test gives an oversize row a page of its own.
        // Example with a body of 1000, title plus heading 100 and rows of 300: rows 0 to 2 end at
        // exactly 1000 and fit, and row 3 starts page 1.
        starts_ << 0;
        qreal y = titleHeight_ + headingHeight_;
        for (int r = 0; r < rowHeights_.size(); ++r) {
            if (y + rowHeights_[r] > body_.height() && r > starts_.back()) {
                starts_ << r;
                // Later pages start below the heading row only, because the title is printed on
                // the first page alone.
                y = headingHeight_;
            }
            y += rowHeights_[r];
        }
    }

    template <typename CellOf>
    void paintRow(QPainter& painter, qreal y, qreal height, const QFont& font, bool shaded,
                  CellOf cellOf) const {
        painter.setFont(font);
        qreal x = left_;
        for (int c = 0; c < widths_.size(); ++c) {
            const QRectF cell(x, y, widths_[c], height);
            if (shaded)
                painter.fillRect(cell, kHeadingShade);
            // The border is drawn after the fill so the shading does not cover it; its width is
            // converted from points.
            painter.setPen(QPen(Qt::black, kBorderPoints * point_));
            painter.drawRect(cell);
            CellText(cellOf(c), font, device_, widths_[c] - 2 * padding_.x())
                .draw(painter, cell.topLeft() + padding_);
            x += widths_[c];
        }
    }

    // Stored as references, so the caller's title and table must outlive the layout.
    const QString& title_;
    const GridTable& table_;
    const QPaintDevice* device_;
    QRectF body_;
    QFont bodyFont_;
    QFont headingFont_;
    QFont titleFont_;
    qreal point_;
    QPointF padding_;
    qreal titleHeight_ = 0;
    QList<qreal> widths_;
    qreal left_ = 0;
    qreal headingHeight_ = 0;
    QList<qreal> rowHeights_;
    // The first row index of each page; it always starts with 0, so there is at least one page.
    QList<int> starts_;
};

// The page header's lines, one font line each.
qreal headerHeight(const GridReport::PageFrame& frame, const QPagedPaintDevice& device) {
    // One font line per header string, so an empty header takes no room.
    return frame.header.size() * QFontMetricsF(reportFont(frame.headerPoints), &device).height();
}

void drawHeader(QPainter& painter, const GridReport::PageFrame& frame, const QPagedPaintDevice& device) {
    const QRectF body = reportBody(device);
    const QFont font = reportFont(frame.headerPoints);
    const qreal line = QFontMetricsF(font, &device).height();
    painter.save();
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < frame.header.size(); ++i)
        painter.drawText(QRectF(body.left(), body.top() + i * line, body.width(), line), Qt::AlignHCenter,
                         frame.header[i]);
    painter.restore();
}

void drawFooter(QPainter& painter, const GridReport::PageFrame& frame, const QPagedPaintDevice& device,
                int page) {
    const QRectF body = reportBody(device);
    const QRect printable = device.pageLayout().paintRectPixels(device.logicalDpiY());
    painter.save();
    painter.setFont(reportFont(frame.footerPoints));
    painter.setPen(Qt::black);
    // The footer box runs from the body's bottom to the printable height, and the text sits at its
    // bottom right.
    painter.drawText(QRectF(body.left(), body.bottom(), body.width(), printable.height() - body.bottom()),
                     Qt::AlignRight | Qt::AlignBottom, frame.footerOf(page));
    painter.restore();
}

} // namespace

GridReport::GridReport(QString title, GridTable table) : title_(std::move(title)), table_(std::move(table)) {}

GridReport::GridReport(QString title, GridTable table, PageFrame frame)
    : title_(std::move(title)), table_(std::move(table)), frame_(std::move(frame)) {}

QString GridReport::printedTitle() const {
    // When the frame has header lines, no title is printed above the table.
    return frame_.header.isEmpty() ? title_ : QString();
}

QList<int> GridReport::pageStarts(const QPagedPaintDevice& device) const {
    // Uses the same header height as render, so the starts match the printed pages.
    return GridLayout(printedTitle(), table_, device, headerHeight(frame_, device)).pageStarts();
}

int GridReport::render(QPagedPaintDevice& device) const {
    const qreal top = headerHeight(frame_, device);
    const QString title = printedTitle(); // the layout keeps a reference
    const GridLayout layout(title, table_, device, top);
    const auto pages = int(layout.pageStarts().size());
    QPainter painter(&device);
    for (int page = 0; page < pages; ++page) {
        // A new page is started only between pages; the painter already starts on the first.
        if (page > 0)
            device.newPage();
        drawHeader(painter, frame_, device);
        painter.save();
        // The table is moved below the header lines, and the layout's body was shortened by the
        // same height.
        painter.translate(0, top);
        layout.paintPage(painter, page);
        painter.restore();
        if (frame_.footer.isEmpty())
            drawPageFooter(painter, device, page + 1, pages);
        else
            drawFooter(painter, frame_, device, page + 1);
    }
    return pages;
}

} // namespace vd
