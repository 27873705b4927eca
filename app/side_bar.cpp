/*
 * Builds a vertical accordion: addHeader puts a clickable title and a body above a trailing
 * stretch, addButton fills one header's body, and open shows one body and hides the rest. The
 * index addHeader returns is the key for addButton, button and open. open_ remembers which body is
 * showing, so adding a header later keeps it open.
 */
#include "side_bar.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace vd {

SideBar::SideBar(const QString& name, QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    setObjectName(name);
    setAttribute(Qt::WA_StyledBackground);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // The stretch takes the spare height and pushes the headers to the top; addHeader inserts in
    // front of it, so it must stay the last item.
    layout_->addStretch(1);
}

int SideBar::addHeader(const QString& caption) {
    const int index = static_cast<int>(headers_.size());
    auto* title = new QPushButton(caption, this);
    title->setObjectName(QStringLiteral("sideBarHeader"));
    title->setCursor(Qt::PointingHandCursor);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("sideBarBody"));
    auto* buttons = new QVBoxLayout(body);
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->setSpacing(6);
    // Keep the stretch last: headers and bodies go in front of it.
    layout_->insertWidget(layout_->count() - 1, title);
    layout_->insertWidget(layout_->count() - 1, body);
    headers_.push_back({title, body, buttons, {}});
    connect(title, &QPushButton::clicked, this, [this, index] { open(index); });
    // The first header opens itself. Later ones reopen the current header, which hides the new
    // body: adding header 2 while 0 is open calls open(0), and only body 0 stays visible.
    open(index == 0 ? 0 : open_);
    return index;
}

QPushButton* SideBar::addButton(int header, const QString& caption, const QString& name) {
    Header& h = headers_.at(static_cast<std::size_t>(header));
    auto* button = new QPushButton(caption, h.body);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(34);
    h.buttons->addWidget(button);
    h.items.push_back(button);
    return button;
}

QPushButton* SideBar::button(int header, int index) const {
    return headers_.at(static_cast<std::size_t>(header)).items.at(static_cast<std::size_t>(index));
}

void SideBar::open(int header) {
    open_ = header;
    for (std::size_t i = 0; i < headers_.size(); ++i)
        headers_[i].body->setVisible(static_cast<int>(i) == header);
}

} // namespace vd
