#pragma once

#include "ui/font_description.h"

#include <QLabel>

namespace vd {

// A label that acts as a link: green while the mouse is away, bold, underlined
// and red while it is over it, and a click signal. Its size fits the text in
// both looks, so hovering never cuts the text or moves its neighbours.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text, QWidget* parent = nullptr);

    bool hovered() const { return hovered_; }

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyLook(bool hovered);
    void fitBothLooks();

    FontLook normal_;
    FontLook hover_;
    bool hovered_ = false;
};

} // namespace vd
