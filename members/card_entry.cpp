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
    re1 = new QLineEdit(this);
    re1->setObjectName(QStringLiteral("re1"));
    label->setBuddy(re1);
    pickAction_ =
        re1->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QLineEdit::TrailingPosition);
    pickAction_->setObjectName(QStringLiteral("re1RightButton"));
    sb1 = new QPushButton(QStringLiteral("查找"), this);
    sb1->setObjectName(QStringLiteral("sb1"));
    sb1->setAutoDefault(false);

    auto* row = new QHBoxLayout;
    row->addWidget(re1, 1);
    row->addWidget(sb1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addLayout(row);

    connect(re1, &QLineEdit::returnPressed, this, &CardEntry::lookupRequested);
    connect(sb1, &QPushButton::clicked, this, &CardEntry::lookupRequested);
    connect(pickAction_, &QAction::triggered, this, &CardEntry::pickRequested);
}

QString CardEntry::text() const {
    return re1->text();
}

void CardEntry::setText(const QString& text) {
    re1->setText(text);
}

void CardEntry::clear() {
    re1->clear();
}

void CardEntry::focusEntry() {
    re1->setFocus();
}

} // namespace vd
