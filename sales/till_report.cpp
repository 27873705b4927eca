/*
 * Draws the till reconciliation on a single page. The page holds a centred title, a line with the
 * period and the operator, and a four-column bordered table built from tillLines. Below the table
 * come the formula, the time of printing and blanks for signatures, then the footer as page 1 of
 * 1. Nothing breaks to a new page, so all of it must fit on one.
 */
#include "sales/till_report.h"

#include "reports/report_page.h"
#include "util/values.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace vd {

TillReport::TillReport(TillFigures figures, TillFilter filter, QDateTime printed)
    : figures_(figures), filter_(std::move(filter)), printed_(std::move(printed)) {}

QString TillReport::title() const {
    return QStringLiteral("收银对账报表");
}

int TillReport::render(QPagedPaintDevice& device) const {
    QPainter painter(&device);
    const QRectF body = reportBody(device);
    painter.setPen(Qt::black);

    painter.setFont(reportFont(18, true));
    // The title band is 1.6 times the height of the 18-point title font.
    const qreal titleHeight = painter.fontMetrics().height() * 1.6;
    painter.drawText(QRectF(body.left(), body.top(), body.width(), titleHeight), Qt::AlignCenter, title());
    painter.setFont(reportFont(11));
    // Every later line and table row is twice the height of the 11-point font.
    const qreal line = painter.fontMetrics().height() * 2.0;
    qreal y = body.top() + titleHeight;
    const auto centredLine = [&](const QString& text) {
        painter.drawText(QRectF(body.left(), y, body.width(), line), Qt::AlignCenter, text);
        y += line;
    };
    centredLine(tillPeriodText(filter_.period) + QStringLiteral("    操作员：") + filter_.operatorText());
    y += line * 0.5;

    // Section, item, count, amount: the amounts right-aligned, so that the
    // fen stand under each other.
    const qreal widths[] = {0.2, 0.4, 0.15, 0.25};
    const auto row = [&](const QStringList& cells, bool bold) {
        painter.setFont(reportFont(11, bold));
        qreal x = body.left();
        for (int c = 0; c < 4; ++c) {
            const QRectF cell(x, y, body.width() * widths[c], line);
            painter.drawRect(cell);
            const Qt::Alignment align = c >= 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter;
            // The text sits 6 units inside each cell's border on both sides.
            painter.drawText(cell.adjusted(6, 0, -6, 0), align, cells.value(c));
            x += cell.width();
        }
        y += line;
    };
    row({QStringLiteral("类别"), QStringLiteral("项目"), QStringLiteral("笔数"), QStringLiteral("金额")},
        true);
    for (const TillLine& l : tillLines(figures_))
        row({l.section, l.item, l.count, l.amount}, l.item == QLatin1String("应有现金"));
    painter.setFont(reportFont(11));
    y += line * 0.5;
    painter.drawText(QRectF(body.left(), y, body.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     tillFormulaText());
    y += line;
    painter.drawText(QRectF(body.left(), y, body.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("打印时间：") + formatDateTime(printed_));
    y += line * 1.5;
    painter.drawText(
        QRectF(body.left(), y, body.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("实点现金：____________    收银员签字：____________    核对人签字：____________"));

    drawPageFooter(painter, device, 1, 1);
    // The return value is the number of pages drawn, which is always one.
    return 1;
}

} // namespace vd
