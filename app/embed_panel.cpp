#include "embed_panel.h"

#include <QStackedLayout>
#include <QTextBrowser>

namespace vd {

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
    clear();
    screen_ = screen;
    screen->setParent(this);
    screen->setWindowFlags(Qt::Widget);
    stack_->addWidget(screen);
    stack_->setCurrentWidget(screen);
    screen->show();
}

void EmbedPanel::clear() {
    if (screen_) {
        stack_->removeWidget(screen_);
        delete screen_.data();
    }
    stack_->setCurrentWidget(browser_);
}

} // namespace vd
