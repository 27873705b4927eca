/*
 * Builds the data-check window: a button row with a description label and start and close buttons,
 * above a read-only text area. Start runs a fresh DataCheck, puts the report's text into the area
 * and raises an info or a warning through the prompter. Close rejects the dialog.
 */
#include "admin/data_check_dialog.h"

#include "ui/action_guard.h"
#include "util/prompter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vd {

DataCheckDialog::DataCheckDialog(Database& dm, Prompter& prompter, QWidget* parent)
    : QDialog(parent), dm_(dm), prompter_(prompter) {
    setObjectName(QStringLiteral("dataCheck"));
    setWindowTitle(QStringLiteral("数据检查"));
    auto* startButton = new QPushButton(QStringLiteral("开始检查"), this);
    startButton->setObjectName(QStringLiteral("startButton"));
    auto* closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(
        new QLabel(QStringLiteral("核对会员积分、充值、兑换、订单明细、流水号和礼品库存是否前后一致"), this),
        1);
    buttons->addWidget(startButton);
    buttons->addWidget(closeButton);
    result_ = new QPlainTextEdit(this);
    result_->setObjectName(QStringLiteral("result"));
    result_->setReadOnly(true);
    // No wrapping keeps each violation on its own line, however long its detail is.
    result_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(result_, 1);
    connect(startButton, &QPushButton::clicked, this,
            actionSlot(prompter_, this, &DataCheckDialog::startCheck));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 440);
}

void DataCheckDialog::startCheck() {
    // Clearing first means that a check which throws leaves the area empty instead of showing the
    // previous result.
    result_->clear();
    // A new DataCheck is made on each click, so every run reads the database afresh.
    const DataCheckReport report = DataCheck(dm_).run();
    result_->setPlainText(report.text());
    if (report.clean())
        prompter_.info(QStringLiteral("数据检查完毕，未发现问题"));
    else
        prompter_.warn(QStringLiteral("数据检查发现 %1 处问题，请查看列表").arg(report.violations.size()));
}

} // namespace vd
