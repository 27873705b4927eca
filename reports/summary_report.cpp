/*
 * Lays out the summary report on a single page and answers its values by variable name. The
 * constructor takes the subtitle and the eight figures already as text. render draws the title and
 * subtitle, then boxed rows: figures 1 and 2, a three-row sales block holding figure 3 and figures
 * 4 to 6 by payment method, figures 7 and 8, then the formula line and the footer.
 */
#include "reports/summary_report.h"

#include "reports/report_page.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace vd {

namespace {

QString reportTitle() {
    return QStringLiteral("综合统计报表");
}

// A box with its text centred.
void box(QPainter& painter, const QRectF& rect, const QString& text) {
    painter.drawRect(rect);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, text);
}

} // namespace

SummaryReport::SummaryReport(QString subtitle, std::array<QString, 8> figures)
    : subtitle_(std::move(subtitle)), figures_(std::move(figures)) {}

QString SummaryReport::title() const {
    return reportTitle();
}

// The name is trimmed and lower-cased before matching, so " SUB3 " yields figures_[2]; "sub0",
// "sub9" or any other name fall through to nullopt.
std::optional<QString> SummaryReport::variable(const QString& name) const {
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("title"))
        return reportTitle();
    if (key == QLatin1String("subtitle"))
        return subtitle_;
    for (int i = 0; i < 8; ++i)
        if (key == QStringLiteral("sub%1").arg(i + 1))
            return figures_[std::size_t(i)];
    return std::nullopt;
}

// Draws everything on one painter over the device and always reports one page, with the footer
// numbered 1 of 1.
int SummaryReport::render(QPagedPaintDevice& device) const {
    QPainter painter(&device);
    const QRectF body = reportBody(device);
    painter.setPen(Qt::black);

    painter.setFont(reportFont(18, true));
    // Heights follow the current font's metrics: the title band is 1.6 lines of the 18-point font
    // and each box row 2.2 lines of the 11-point font, so changing a font moves the whole layout.
    const qreal titleHeight = painter.fontMetrics().height() * 1.6;
    painter.drawText(QRectF(body.left(), body.top(), body.width(), titleHeight), Qt::AlignCenter,
                     reportTitle());
    painter.setFont(reportFont(11));
    const qreal line = painter.fontMetrics().height() * 2.2;
    painter.drawText(QRectF(body.left(), body.top() + titleHeight, body.width(), line), Qt::AlignCenter,
                     subtitle_);

    // Labels in the left quarter, values beside them; the sales take three
    // rows, split by payment method on the right.
    const qreal top = body.top() + titleHeight + line * 1.5;
    // With a body 700 wide, labels take 210 and the values 490.
    const qreal labelWidth = body.width() * 0.3;
    const qreal valueWidth = body.width() - labelWidth;
    const qreal left = body.left();
    // figure(n) counts from 1, as sub1 to sub8 do; n outside 1 to 8 reads past the array.
    const auto figure = [this](int n) { return figures_[std::size_t(n - 1)]; };
    qreal y = top;
    const auto plainRow = [&](const QString& label, const QString& value) {
        box(painter, QRectF(left, y, labelWidth, line), label);
        box(painter, QRectF(left + labelWidth, y, valueWidth, line), value);
        y += line;
    };
    plainRow(QStringLiteral("新注册会员数"), figure(1));
    plainRow(QStringLiteral("会员冲值总金额"), figure(2));
    box(painter, QRectF(left, y, labelWidth, line * 3), QStringLiteral("消费总金额"));
    // The sales total fills the first third of the value width, 163.3 of 490, across all three
    // rows.
    box(painter, QRectF(left + labelWidth, y, valueWidth / 3, line * 3), figure(3));
    const QString methods[] = {QStringLiteral("余额支付"), QStringLiteral("现金支付"),
                               QStringLiteral("其它支付")};
    for (int i = 0; i < 3; ++i) {
        const qreal rowTop = y + line * i;
        // The method label takes a quarter of the value width and its figure the rest, 5/12 of it:
        // with 490 that is 122.5 and 204.2; figures 4, 5 and 6 go down in the order of the labels.
        box(painter, QRectF(left + labelWidth + valueWidth / 3, rowTop, valueWidth / 4, line), methods[i]);
        box(painter,
            QRectF(left + labelWidth + valueWidth / 3 + valueWidth / 4, rowTop,
                   valueWidth - valueWidth / 3 - valueWidth / 4, line),
            figure(4 + i));
    }
    // The split rows do not advance y themselves, so this steps past all three before figure 7.
    y += line * 3;
    plainRow(QStringLiteral("系统内会员卡账户总余额"), figure(7));
    plainRow(QStringLiteral("综合现金总收入"), figure(8));
    box(painter, QRectF(left, y, body.width(), line),
        QStringLiteral("综合现金总收入=会员冲值总金额+会员消费实付总金额"));

    drawPageFooter(painter, device, 1, 1);
    return 1;
}

} // namespace vd
