/*
 * The panel is a stacked layout whose first page is the welcome browser. embed wraps a screen in a
 * scrolling holder, adds it and shows it. clear deletes the holder, and with it the screen it
 * owns, then shows the browser again. The QPointer fields go null when their widgets are deleted,
 * so the panel never keeps a dead pointer.
 */
#include "embed_panel.h"

#include <QScrollArea>
#include <QStackedLayout>
#include <QTextBrowser>

namespace vd {

QScrollArea* scrollingHolder(QWidget* screen, QWidget* parent) {
    auto* holder = new QScrollArea(parent);
    holder->setObjectName(QStringLiteral("screenHolder"));
    holder->setFrameShape(QFrame::NoFrame);
    // The screen is stretched to the viewport, and scroll bars appear only when the viewport is
    // smaller than the screen needs.
    holder->setWidgetResizable(true);
    // The page behind shows where the screen does not reach, as without a holder.
    holder->viewport()->setAutoFillBackground(false);
    holder->setWidget(screen);
    return holder;
}

EmbedPanel::EmbedPanel(const QString& panelName, const QString& browserName, QWidget* parent)
    : QWidget(parent), stack_(new QStackedLayout(this)), browser_(new QTextBrowser(this)) {
    setObjectName(panelName);
    browser_->setObjectName(browserName);
    browser_->setOpenExternalLinks(true);
    browser_->setFrameShape(QFrame::NoFrame);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(browser_);
}

void EmbedPanel::embed(QWidget* screen) {
    // Only one screen is held at a time; the previous one and its holder are deleted first.
    clear();
    screen_ = screen;
    // Drops any window flags, so a screen built as a dialog or a top-level window sits inside the
    // holder.
    screen->setWindowFlags(Qt::Widget);
    holder_ = scrollingHolder(screen, this);
    // A screen that frees itself takes its holder along.
    connect(screen, &QObject::destroyed, holder_.data(), &QObject::deleteLater);
    stack_->addWidget(holder_);
    stack_->setCurrentWidget(holder_);
    screen->show();
}

void EmbedPanel::clear() {
    if (holder_) {
        // The holder is removed from the layout before it is deleted, so the stack keeps no
        // dangling widget. Deleting it also frees the screen, its child.
        stack_->removeWidget(holder_);
        delete holder_.data();
    }
    stack_->setCurrentWidget(browser_);
}

} // namespace vd
