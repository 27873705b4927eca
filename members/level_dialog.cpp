/*
 * Shows and edits member levels while leaving every check and database write to editor_. The
 * toolbar and save-change buttons are connected through actionSlot with the prompter. Each handler
 * reads the form into a LevelInput through input(), hands it to the editor, and acts on the
 * returned LevelOutcome: refill the grid, return to new mode, show the message, or focus the name.
 * The save-change button is visible only while a selected row is being changed.
 */
#include "members/level_dialog.h"

#include "data/data_module.h"
#include "ui/action_guard.h"
#include "ui/numbered_grid.h"
#include "ui/widgets.h"
#include "util/prompter.h"
#include "util/values.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vd {

namespace {

// A right-aligned spin box without arrows; the range and decimals bound what can be typed.
QDoubleSpinBox* numberField(QWidget* parent, const QString& name, int decimals, double minimum,
                            double maximum) {
    auto* field = new QDoubleSpinBox(parent);
    field->setObjectName(name);
    field->setDecimals(decimals);
    field->setRange(minimum, maximum);
    field->setGroupSeparatorShown(true);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setAlignment(Qt::AlignRight);
    return field;
}

// The box is created under the field's parent, and adding the field to its row moves the field
// into the box. The stretch keeps field and hint on the left.
QWidget* withHint(QWidget* field, const QString& hint) {
    auto* box = new QWidget(field->parentWidget());
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field);
    auto* label = new QLabel(hint, box);
    label->setStyleSheet(QStringLiteral("color: green"));
    row->addWidget(label);
    row->addStretch();
    return box;
}

} // namespace

LevelDialog::LevelDialog(Database& dm, Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter), editor_(dm) {
    setWindowTitle(QStringLiteral("会员等级设置"));

    auto* bar = new QToolBar(this);
    // Each button calls its slot through actionSlot with the prompter; the lambda spares repeating
    // this for all four buttons.
    const auto addButton = [this, bar](const QString& name, const QString& caption,
                                       void (LevelDialog::*slot)()) {
        QToolButton* button = toolButton(name, caption, bar);
        bar->addWidget(button);
        connect(button, &QToolButton::clicked, this, actionSlot(prompter_, this, slot));
    };
    addButton(QStringLiteral("tb1"), QStringLiteral("新增等级"), &LevelDialog::startNewLevel);
    addButton(QStringLiteral("ToolButton2"), QStringLiteral("保存当前信息"), &LevelDialog::saveLevel);
    addButton(QStringLiteral("ToolButton3"), QStringLiteral("修改选定行信息"),
              &LevelDialog::changeSelectedLevel);
    addButton(QStringLiteral("ToolButton1"), QStringLiteral("删除选定行信息"),
              &LevelDialog::deleteSelectedLevel);

    auto* group = new QGroupBox(QStringLiteral("增加/修改会员等级"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    nameEdit_ = new QLineEdit(group);
    nameEdit_->setObjectName(QStringLiteral("Edit1"));
    nameEdit_->setMaxLength(kLongestFieldText);
    // A ratio of 0 can be typed, but the editor refuses any ratio that is not above 0.
    pointsEdit_ = numberField(group, QStringLiteral("re1"), 2, 0, 999999999.99);
    ratioEdit_ = numberField(group, QStringLiteral("re2"), 1, 0, 999999.9);
    // Above 1 can be typed so that the operator hears why it is refused.
    discountEdit_ = numberField(group, QStringLiteral("re3"), 2, 0.01, 9.99);
    // Shown by changeSelectedLevel(), hidden by startNewLevel() and after a change is saved.
    saveChangeButton_ = new QPushButton(QStringLiteral("确定修改并保存"), group);
    saveChangeButton_->setObjectName(QStringLiteral("sb1"));
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("等级名称："), nameEdit_);
    form->addRow(QStringLiteral("所需积分："), pointsEdit_);
    form->addRow(
        QStringLiteral("积分兑换比例："),
        withHint(ratioEdit_, QStringLiteral("(即消费XX元时自动兑换成1个积分，默认为消费10元=1积分）")));
    form->addRow(QStringLiteral("折扣比例："),
                 withHint(discountEdit_, QStringLiteral("（折扣率0.9表示打9折，1表示不打折)")));
    form->addRow(QString(), saveChangeButton_);
    connect(saveChangeButton_, &QPushButton::clicked, this,
            actionSlot(prompter_, this, &LevelDialog::saveChangedLevel));

    grid_ = numberedGrid(this, QStringLiteral("ag1"),
                         {QStringLiteral("序号"), QStringLiteral("等级名称"), QStringLiteral("所需积分"),
                          QStringLiteral("积分兑换比例"), QStringLiteral("折扣比例")});
    grid_->setMinimumSize(520, 220);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(group);
    layout->addWidget(grid_);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void LevelDialog::startNewLevel() {
    nameEdit_->setEnabled(true);
    showInput(editor_.startNewLevel());
    saveChangeButton_->hide();
}

void LevelDialog::reloadLevels() {
    // The grid is refilled from editor_.levels() whether or not the reload ran.
    runAction(prompter_, [this] { editor_.reloadLevels(); });
    fillGrid();
}

void LevelDialog::fillGrid() {
    std::vector<QStringList> lines;
    for (const Level& level : editor_.levels())
        lines.push_back({level.jibie, plainNumber(level.n1), plainNumber(level.n2), plainNumber(level.n3)});
    showNumbered(*grid_, lines);
    // An empty table still shows one blank row.
    if (lines.empty())
        grid_->setRowCount(1);
}

LevelInput LevelDialog::input() const {
    return {nameEdit_->text(), pointsEdit_->value(), ratioEdit_->value(), discountEdit_->value()};
}

void LevelDialog::showInput(const LevelInput& input) {
    nameEdit_->setText(input.name);
    pointsEdit_->setValue(input.n1);
    ratioEdit_->setValue(input.n2);
    discountEdit_->setValue(input.n3);
}

void LevelDialog::changeSelectedLevel() {
    LevelInput selected;
    // selected is filled only when the row can be changed.
    const LevelOutcome outcome = editor_.selectForChange(grid_->currentRow(), selected);
    if (!outcome.passed) {
        prompter_.warn(outcome.message);
        return;
    }
    nameEdit_->setEnabled(true);
    showInput(selected);
    saveChangeButton_->show();
}

bool LevelDialog::save() {
    LevelOutcome outcome;
    // When the action does not run, nothing is refreshed and the save counts as failed. Otherwise
    // a passing outcome refills the grid, resetEditor returns to new mode and hides the
    // save-change button, and the message shows as information when passed, else as a warning.
    if (!runAction(prompter_, [&] { outcome = editor_.save(input()); }))
        return false;
    if (outcome.passed)
        fillGrid();
    if (outcome.resetEditor)
        startNewLevel();
    if (!outcome.message.isEmpty()) {
        if (outcome.passed)
            prompter_.info(outcome.message);
        else
            prompter_.warn(outcome.message);
    }
    if (outcome.focusName)
        nameEdit_->setFocus();
    return outcome.passed;
}

void LevelDialog::saveLevel() {
    save();
}

void LevelDialog::saveChangedLevel() {
    // A refused change keeps the button visible so the corrected values can be saved again.
    if (save())
        saveChangeButton_->hide();
}

void LevelDialog::deleteSelectedLevel() {
    // The row is read once, so the row that is checked and confirmed is the one removed.
    const int row = grid_->currentRow();
    if (const QString refusal = editor_.deleteRefusal(row); !refusal.isEmpty()) {
        prompter_.warn(refusal);
        return;
    }
    if (!prompter_.confirm(QStringLiteral("信息确认"), LevelEditor::deleteQuestion()))
        return;
    runAction(prompter_, [&] { editor_.remove(row); });
    fillGrid();
}

} // namespace vd
