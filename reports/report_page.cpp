/*
 * Shares page geometry and fonts among reports. printableArea turns the device's paint rectangle
 * into one at the origin, and footerHeight reserves two lines of the 9-point footer font.
 * reportBody is that area less the footer, and drawPageFooter writes the page count into the
 * reserved strip. Body and footer use the same two helpers, so they stay clear of each other.
 */
#include "report_page.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

namespace vd {

namespace {

constexpr qreal kFooterPoints = 9;

QRectF printableArea(const QPagedPaintDevice& device) {
    // paintRectPixels gives the area inside the margins at this resolution; only its size is kept,
    // as the painter's origin is already the top left of that area.
    const QRect area = device.pageLayout().paintRectPixels(device.logicalDpiY());
    return QRectF(0, 0, area.width(), area.height());
}

qreal footerHeight(const QPagedPaintDevice& device) {
    return 2 * QFontMetricsF(reportFont(kFooterPoints), &device).height();
}

} // namespace

QFont reportFont(qreal pointSize, bool bold) {
    // AR PL UMing before Noto: Noto shares glyphs between some ideographs and
    // their radicals, so text copied or searched in a PDF made with it comes out
    // as radicals ("页" as "⻚").
    static const QString family = [] {
        for (const char* name :
             {"宋体", "SimSun", "AR PL UMing CN", "Noto Serif CJK SC", "Noto Sans CJK SC"}) {
            if (QFontDatabase::hasFamily(QString::fromUtf8(name)))
                return QString::fromUtf8(name);
        }
        return QString();
    }();
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QRectF reportBody(const QPagedPaintDevice& device) {
    QRectF body = printableArea(device);
    body.setHeight(body.height() - footerHeight(device));
    return body;
}

void drawPageFooter(QPainter& painter, const QPagedPaintDevice& device, int page, int pages) {
    const QRectF area = printableArea(device);
    const qreal height = footerHeight(device);
    painter.save();
    painter.setFont(reportFont(kFooterPoints));
    painter.setPen(Qt::black);
    // The text is bottom-aligned in a band two footer lines tall, leaving a blank line between the
    // body and the page numbers.
    painter.drawText(QRectF(area.left(), area.bottom() - height, area.width(), height),
                     Qt::AlignHCenter | Qt::AlignBottom,
                     QStringLiteral("第 %1 页/共 %2 页").arg(page).arg(pages));
    painter.restore();
}

} // namespace vd
