/*
 * Two ways to show a wait notice while the caller keeps the thread busy. WaitNotice is its own
 * frameless, always-on-top window, centred on the primary screen. LabelWaitNotice borrows an
 * existing label: on the first waiting call it saves the label's text, and waitOver restores it.
 * Both waiting methods force a repaint or event pass so the text shows before the work goes on.
 */
#include "ui/wait_notice.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace vd {

WaitNotice::WaitNotice(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      text_(new QLabel(this)) {
    setObjectName(QStringLiteral("waitNotice"));
    setWindowTitle(QStringLiteral("请稍候"));
    text_->setObjectName(QStringLiteral("waitText"));
    text_->setWordWrap(true);
    text_->setMinimumWidth(380);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(text_);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#waitNotice { background: #f7f2fb; border: 1px solid #7d4ea8; }"));
}

void WaitNotice::waiting(const QString& text) {
    // Repeated calls with the same text skip setText and the relayout it causes.
    if (text_->text() != text)
        text_->setText(text);
    if (!isVisible()) {
        // The layout is activated and the window resized to fit the new text before centring uses
        // its size.
        layout()->activate();
        adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
        raise();
    }
    // Paints and lays out without letting clicks or key presses through while the work runs.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WaitNotice::waitOver() {
    hide();
}

void LabelWaitNotice::waiting(const QString& text) {
    if (!showing_) {
        // Saved only on the first call of a wait, so later calls never save the wait text itself.
        ownText_ = label_.text();
        showing_ = true;
    }
    if (label_.text() == text)
        return;
    label_.setText(text);
    // repaint draws at once, without waiting for the busy event loop.
    label_.repaint();
}

void LabelWaitNotice::waitOver() {
    // waitOver without a preceding waiting call leaves the label untouched.
    if (!showing_)
        return;
    showing_ = false;
    label_.setText(ownText_);
    label_.repaint();
}

} // namespace vd
