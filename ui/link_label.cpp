/*
 * A label whose two looks are parsed once from the link font constants, on top of its own font.
 * applyLook() switches the font and the text colour as the mouse enters and leaves. fitBothLooks()
 * reserves the larger of the two looks' sizes for the text.
 */
#include "ui/link_label.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <algorithm>

namespace vd {

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    normal_ = parseFontDescription(QString::fromUtf8(kLinkFont), font());
    hover_ = parseFontDescription(QString::fromUtf8(kLinkHoverFont), font());
    setCursor(Qt::PointingHandCursor);
    applyLook(false);
    fitBothLooks();
}

void LinkLabel::applyLook(bool hovered) {
    hovered_ = hovered;
    const FontLook& look = hovered ? hover_ : normal_;
    setFont(look.font);
    QPalette palette = this->palette();
    // A look without a known colour keeps the palette's text colour.
    if (look.color.isValid())
        palette.setColor(QPalette::WindowText, look.color);
    setPalette(palette);
}

void LinkLabel::fitBothLooks() {
    const QFontMetrics normal(normal_.font);
    const QFontMetrics hover(hover_.font);
    setMinimumSize(std::max(normal.horizontalAdvance(text()), hover.horizontalAdvance(text())),
                   std::max(normal.height(), hover.height()));
}

void LinkLabel::enterEvent(QEnterEvent* event) {
    applyLook(true);
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent* event) {
    applyLook(false);
    QLabel::leaveEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left-button release inside the label, while it is enabled, counts. Pressing and then
    // dragging off the label cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled())
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace vd
