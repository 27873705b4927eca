/*
 * Settles a sale in a modal dialog. The amount due is fixed when the dialog is built and stays
 * read-only. The received amount is the only field the operator edits, and each change to it
 * recomputes the change field through showChange. The two buttons end the dialog through accept
 * and reject. The caller reads the result of exec and the getters, which report only what the
 * dialog shows and store nothing.
 */
#include "sales/settlement_dialog.h"

#include "ui/amount_edit.h"
#include "util/values.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vd {

SettlementDialog::SettlementDialog(double due, const QString& paymentLabel, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Tmydopay"));
    setWindowTitle(QStringLiteral("结算"));
    setModal(true);

    due_ = new AmountEdit(2, this);
    due_->setObjectName(QStringLiteral("due"));
    due_->setReadOnly(true);
    due_->setAmount(due);
    received_ = new AmountEdit(2, this);
    received_->setObjectName(QStringLiteral("received"));
    // This turns on keyboard tracking for the received amount, which is the one edit showChange is
    // connected to.
    received_->setKeyboardTracking(true);
    change_ = new QLineEdit(this);
    change_->setObjectName(QStringLiteral("change"));
    change_->setReadOnly(true);
    change_->setStyleSheet(QStringLiteral("color: red;"));
    change_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    payment_ = new QLabel(QStringLiteral("支付方式:") + paymentLabel, this);
    payment_->setObjectName(QStringLiteral("payment"));
    payment_->setStyleSheet(QStringLiteral("color: red;"));

    QFont large = font();
    // The three amount fields use a font 1.4 times the dialog's size.
    large.setPointSizeF(large.pointSizeF() * 1.4);
    for (QWidget* field :
         {static_cast<QWidget*>(due_), static_cast<QWidget*>(received_), static_cast<QWidget*>(change_)}) {
        field->setFont(large);
        field->setMinimumWidth(180);
    }

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("应付金额："), due_);
    form->addRow(QStringLiteral("实收金额："), received_);
    form->addRow(QStringLiteral("找零金额："), change_);
    form->addRow(QStringLiteral("支付方式："), payment_);

    auto* settle = new QPushButton(QStringLiteral("马上结算"), this);
    settle->setObjectName(QStringLiteral("settle"));
    settle->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("close"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(settle);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The dialog takes the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(received_, &AmountEdit::valueChanged, this, &SettlementDialog::showChange);
    connect(settle, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Focus starts on the received amount, so the operator can type the sum handed over straight
    // away.
    received_->setFocus();
}

double SettlementDialog::due() const {
    return due_->value();
}

void SettlementDialog::setReceived(double amount) {
    received_->setAmount(amount);
}

QString SettlementDialog::changeText() const {
    return change_->text();
}

QString SettlementDialog::paymentLine() const {
    return payment_->text();
}

void SettlementDialog::showChange() {
    // The change is received minus due, rounded to two places. For example, 100 received against
    // 85.5 due shows 14.5 as plainNumber formats it. Paying less than is due shows a negative
    // change. The field stays empty until the received amount first changes.
    change_->setText(plainNumber(roundHalfAway(received_->value() - due_->value(), 2)));
}

} // namespace vd
