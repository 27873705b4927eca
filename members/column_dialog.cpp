/*
 * Puts ColumnChoice behind two list widgets and five buttons. Each button and the double click on
 * the left list call one ColumnChoice method through actionSlot. Refusals come back as text, and
 * showChosen either shows that text or rebuilds the right list with a selected row. Saving accepts
 * the dialog only when the choice was stored.
 */
#include "members/column_dialog.h"

#include "ui/action_guard.h"
#include "util/prompter.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vd {

namespace {

// Each list sits in a titled group box added to `layout`. The list gets the object name and a
// minimum size of 220×320.
QListWidget* listIn(const char* name, const QString& title, QBoxLayout* layout, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    auto* list = new QListWidget(group);
    list->setObjectName(QLatin1String(name));
    list->setMinimumSize(220, 320);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(list);
    layout->addWidget(group);
    return list;
}

} // namespace

ColumnDialog::ColumnDialog(Database& dm, Prompter& prompter, ColumnDialogKind kind, QWidget* parent)
    : QDialog(parent), dm_(dm), prompter_(prompter), choice_(kind) {
    setWindowTitle(QStringLiteral("设置显示字段"));
    auto* lists = new QHBoxLayout;
    rc1_ = listIn("rc1", QStringLiteral("请双击要添加到右侧的项目"), lists, this);
    rl_ = listIn("rl", QStringLiteral("要显示的字段名及顺序"), lists, this);

    struct Button {
        const char* name;
        const char* caption;
        void (ColumnDialog::*clicked)();
    };
    // Each button is described by its object name, its UTF-8 caption and its member slot. "关闭"
    // maps to QDialog::reject.
    static constexpr Button kButtons[] = {
        {"SpeedButton3", "移上", &ColumnDialog::SpeedButton3Click},
        {"SpeedButton4", "移下", &ColumnDialog::SpeedButton4Click},
        {"SpeedButton5", "删除选中行", &ColumnDialog::SpeedButton5Click},
        {"SpeedButton1", "保存设置", &ColumnDialog::SpeedButton1Click},
        {"SpeedButton2", "关闭", &QDialog::reject},
    };
    auto* buttons = new QHBoxLayout;
    for (const Button& spec : kButtons) {
        // The stretch goes before "保存设置", pushing the save and close buttons to the right of the
        // row.
        if (spec.clicked == &ColumnDialog::SpeedButton1Click)
            buttons->addStretch();
        auto* b = new QPushButton(QString::fromUtf8(spec.caption), this);
        b->setObjectName(QLatin1String(spec.name));
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, actionSlot(prompter_, this, spec.clicked));
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);
    // SetFixedSize holds the dialog at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(rc1_, &QListWidget::itemDoubleClicked, this,
            actionSlot(prompter_, this, &ColumnDialog::rc1DblClick));
}

// The lists are refilled only when loading succeeded, and the right list is shown with no selected
// row.
bool ColumnDialog::readenfield() {
    if (!runAction(prompter_, [this] { choice_.readenfield(dm_); }))
        return false;
    rc1_->clear();
    rc1_->addItems(choice_.available());
    showChosen({}, -1);
    return true;
}

void ColumnDialog::showChosen(const QString& refusal, int selected) {
    // On a refusal the right list is left untouched, so the operator's selected row stays
    // selected.
    if (!refusal.isEmpty()) {
        prompter_.info(refusal);
        return;
    }
    rl_->clear();
    rl_->addItems(choice_.chosen());
    rl_->setCurrentRow(selected);
}

void ColumnDialog::rc1DblClick() {
    const QListWidgetItem* current = rc1_->currentItem();
    if (!current)
        return;
    const QString item = current->text();
    if (const QString refusal = choice_.addRefusal(item); !refusal.isEmpty()) {
        prompter_.info(refusal);
        return;
    }
    if (!prompter_.confirm(QStringLiteral("信息确认"), ColumnChoice::addQuestion()))
        return;
    choice_.add(item);
    // The new item is appended at the end; the row that was selected before is selected again
    // after the rebuild.
    showChosen({}, rl_->currentRow());
}

void ColumnDialog::SpeedButton3Click() {
    const int position = rl_->currentRow();
    showChosen(choice_.moveUp(position), position);
}

void ColumnDialog::SpeedButton4Click() {
    const int position = rl_->currentRow();
    showChosen(choice_.moveDown(position), position);
}

void ColumnDialog::SpeedButton5Click() {
    const int position = rl_->currentRow();
    if (const QString refusal = choice_.removeRefusal(position); !refusal.isEmpty()) {
        prompter_.info(refusal);
        return;
    }
    if (!prompter_.confirm(QStringLiteral("信息确认"), ColumnChoice::removeQuestion()))
        return;
    choice_.remove(position);
    // After a removal the same position is selected, or the new last row. Example: removing row 4
    // of 5 selects min(4, 3) = 3. Emptying the list gives -1, which clears the selection.
    showChosen({}, std::min(position, int(choice_.chosen().size()) - 1));
}

void ColumnDialog::SpeedButton1Click() {
    const ColumnChoice::StoreResult result = choice_.store();
    // When an unknown item is at fault it is selected before the message appears, so the operator
    // sees which one to delete.
    if (result.select >= 0)
        rl_->setCurrentRow(result.select);
    prompter_.info(result.message);
    if (result.stored)
        accept();
}

MemberColumnDialog::MemberColumnDialog(Database& dm, Prompter& prompter, int whatdo, QWidget* parent)
    : ColumnDialog(dm, prompter, whatdo == 2 ? ColumnDialogKind::MemberStatistics : ColumnDialogKind::Members,
                   parent) {}

HistoryColumnDialog::HistoryColumnDialog(Database& dm, Prompter& prompter, QWidget* parent)
    : ColumnDialog(dm, prompter, ColumnDialogKind::History, parent) {}

} // namespace vd
