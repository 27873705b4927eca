/*
 * Builds the card entry from a label, a line edit with a trailing picker action and a find button,
 * and turns their input into two signals. The find button and the trailing action forward straight
 * to lookupRequested and pickRequested. Enter goes through enterPressed, which compares the text
 * and time with the last Enter it accepted; any change of the text invalidates that time.
 */
#include "members/card_entry.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace vd {

CardEntry::CardEntry(QWidget* parent) : QWidget(parent) {
    auto* label = new QLabel(QStringLiteral("请输入或选择会员卡号："), this);
    cardEdit_ = new QLineEdit(this);
    cardEdit_->setObjectName(QStringLiteral("re1"));
    label->setBuddy(cardEdit_);
    // The action is drawn inside the right edge of the box; its triggered signal is what becomes
    // pickRequested.
    pickAction_ = cardEdit_->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                       QLineEdit::TrailingPosition);
    pickAction_->setObjectName(QStringLiteral("re1RightButton"));
    findButton_ = new QPushButton(QStringLiteral("查找"), this);
    findButton_->setObjectName(QStringLiteral("sb1"));
    findButton_->setAutoDefault(false);

    auto* row = new QHBoxLayout;
    row->addWidget(cardEdit_, 1);
    row->addWidget(findButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addLayout(row);

    connect(cardEdit_, &QLineEdit::returnPressed, this, &CardEntry::enterPressed);
    // Any change of the text, typed or set, makes the next Enter a new one.
    connect(cardEdit_, &QLineEdit::textChanged, this, [this] { enteredAt_.invalidate(); });
    connect(findButton_, &QPushButton::clicked, this, &CardEntry::lookupRequested);
    connect(pickAction_, &QAction::triggered, this, &CardEntry::pickRequested);
}

void CardEntry::enterPressed() {
    constexpr qint64 kRepeatMs = 500;
    // A repeat is dropped only while the timer is valid, under 500 ms old and the text is equal.
    // Example: a scanner sends "1001", Enter, Enter 80 ms apart; the second Enter is ignored.
    // After 500 ms, or after any edit (which invalidates the timer), the same text is looked up
    // again.
    if (enteredAt_.isValid() && !enteredAt_.hasExpired(kRepeatMs) && cardEdit_->text() == entered_)
        return;
    entered_ = cardEdit_->text();
    enteredAt_.start();
    emit lookupRequested();
}

QString CardEntry::text() const {
    return cardEdit_->text();
}

void CardEntry::setText(const QString& text) {
    cardEdit_->setText(text);
}

void CardEntry::clear() {
    cardEdit_->clear();
}

void CardEntry::focusEntry() {
    cardEdit_->setFocus();
}

} // namespace vd
