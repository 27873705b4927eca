/*
 * Runs the report title dialog. showStoredTitle fills the edit; "保存" runs saveTitle through
 * actionSlot, and "关闭" rejects. A refused or failed save shows its message and leaves the dialog
 * open; a successful save reports "保存完毕" and accepts.
 */
#include "members/report_title_dialog.h"

#include "members/report_title.h"
#include "ui/action_guard.h"
#include "util/prompter.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vd {

ReportTitleDialog::ReportTitleDialog(Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter) {
    setWindowTitle(QStringLiteral("报表显示标题设置"));
    auto* group = new QGroupBox(QStringLiteral("请输入报表打印时要显示的标题"), this);
    titleEdit_ = new QLineEdit(group);
    titleEdit_->setObjectName(QStringLiteral("Edit2"));
    titleEdit_->setMinimumWidth(320);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(titleEdit_);

    auto* save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("Button1"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // SetFixedSize holds the dialog at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(save, &QPushButton::clicked, this, actionSlot(prompter_, this, &ReportTitleDialog::saveTitle));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void ReportTitleDialog::showStoredTitle() {
    titleEdit_->setText(report_title::storedTitle());
}

// report_title::save does the trimming, so "  会员列表  " is stored as "会员列表", and a blank edit is
// refused with save's own message.
void ReportTitleDialog::saveTitle() {
    if (const WriteResult saved = report_title::save(titleEdit_->text()); !saved) {
        prompter_.info(saved.error());
        return;
    }
    prompter_.info(QStringLiteral("保存完毕"));
    accept();
}

} // namespace vd
