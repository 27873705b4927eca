/*
 * Builds the member facts block from seven value labels and a balance label. The seven labels sit
 * in a form inside facts_, and the balance label, in doubled bold type, sits in its own group
 * below. showMember fills the labels through summarize() and reset empties them. setFactsTitle
 * moves facts_ into a titled group at the same place in the outer layout. The constructor ends
 * with reset, so a new block already shows the zero balance.
 */
#include "members/member_summary_block.h"

#include "members/member_summary.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace vd {

namespace {

// Each value label can be selected with the mouse, and its object name is the column name the
// caller passes.
QLabel* valueLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

MemberSummaryBlock::MemberSummaryBlock(QWidget* parent) : QWidget(parent) {
    cardnum_ = valueLabel(this, QStringLiteral("cardnum"));
    name_ = valueLabel(this, QStringLiteral("name"));
    level_ = valueLabel(this, QStringLiteral("memdeji"));
    birthday_ = valueLabel(this, QStringLiteral("birthday"));
    points_ = valueLabel(this, QStringLiteral("jifen"));
    spending_ = valueLabel(this, QStringLiteral("paycount"));
    expiry_ = valueLabel(this, QStringLiteral("outdate"));

    facts_ = new QWidget(this);
    auto* facts = new QFormLayout(facts_);
    facts->setContentsMargins(0, 0, 0, 0);
    facts->addRow(QStringLiteral("会员卡号："), cardnum_);
    facts->addRow(QStringLiteral("会员姓名："), name_);
    facts->addRow(QStringLiteral("当前等级："), level_);
    facts->addRow(QStringLiteral("会员生日："), birthday_);
    facts->addRow(QStringLiteral("当前积分："), points_);
    facts->addRow(QStringLiteral("累计消费："), spending_);
    facts->addRow(QStringLiteral("过期时间："), expiry_);

    auto* group = new QGroupBox(QStringLiteral("会员账户余额"), this);
    balance_ = valueLabel(group, QStringLiteral("yuer"));
    QFont big = balance_->font();
    // Doubles the point size of the font the label inherits, so a 9 pt font becomes 18 pt.
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    balance_->setFont(big);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(balance_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(facts_);
    layout->addWidget(group);
    reset();
}

void MemberSummaryBlock::setFactsTitle(const QString& title) {
    auto* group = new QGroupBox(title, this);
    auto* groupLayout = new QVBoxLayout(group);
    delete layout()->replaceWidget(facts_, group); // the item that held the facts
    // Only the parent and position of facts_ change; its inner form and value labels stay as they
    // were, so showMember and reset keep working on the same labels.
    facts_->setParent(group);
    groupLayout->addWidget(facts_);
}

void MemberSummaryBlock::showMember(const Member& member) {
    const MemberSummary summary = summarize(member);
    cardnum_->setText(summary.cardnum);
    name_->setText(summary.name);
    level_->setText(summary.level);
    birthday_->setText(summary.birthday);
    points_->setText(summary.points);
    spending_->setText(summary.spending);
    // When summarize gives no expiry (an unreadable expiry date), the label keeps its previous
    // text, which is empty after reset.
    if (summary.expiry)
        expiry_->setText(*summary.expiry);
    balance_->setText(summary.balance);
}

void MemberSummaryBlock::reset() {
    // The balance is left out of the loop because it shows " 0" rather than nothing.
    for (QLabel* label : {cardnum_, name_, level_, birthday_, points_, spending_, expiry_})
        label->clear();
    balance_->setText(QStringLiteral(" 0"));
}

} // namespace vd
