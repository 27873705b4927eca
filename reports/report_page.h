#pragma once

#include <QFont>
#include <QRectF>

class QPagedPaintDevice;
class QPainter;

namespace vd {

// The parts every printed report shares: its font and the page footer.

// The font of printed reports, in points: a Song-style CJK font where one is
// installed, so Chinese text prints.
QFont reportFont(qreal pointSize, bool bold = false);

// The area a report may fill on each page of `device`, in the device's pixels
// with the painter's origin at the top left of the printable area: the page
// within its margins, less the footer.
QRectF reportBody(const QPagedPaintDevice& device);

// Draws the footer "第 N 页/共 M 页" (page counted from 1) below the body.
void drawPageFooter(QPainter& painter, const QPagedPaintDevice& device, int page, int pages);

} // namespace vd
