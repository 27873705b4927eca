#include "members/level_dialog.h"

#include "data/data_module.h"
#include "members/numbered_grid.h"
#include "ui/action_guard.h"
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
    const auto addButton = [this, bar](const QString& name, const QString& caption,
                                       void (LevelDialog::*slot)()) {
        QToolButton* button = toolButton(name, caption, bar);
        bar->addWidget(button);
        connect(button, &QToolButton::clicked, this, actionSlot(prompter_, this, slot));
    };
    addButton(QStringLiteral("tb1"), QStringLiteral("新增等级"), &LevelDialog::tb1Click);
    addButton(QStringLiteral("ToolButton2"), QStringLiteral("保存当前信息"), &LevelDialog::ToolButton2Click);
    addButton(QStringLiteral("ToolButton3"), QStringLiteral("修改选定行信息"),
              &LevelDialog::ToolButton3Click);
    addButton(QStringLiteral("ToolButton1"), QStringLiteral("删除选定行信息"),
              &LevelDialog::ToolButton1Click);

    auto* group = new QGroupBox(QStringLiteral("增加/修改会员等级"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    Edit1 = new QLineEdit(group);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    re1 = numberField(group, QStringLiteral("re1"), 2, 0, 999999999.99);
    re2 = numberField(group, QStringLiteral("re2"), 1, 0, 999999.9);
    // Above 1 can be typed so that the operator hears why it is refused.
    re3 = numberField(group, QStringLiteral("re3"), 2, 0.01, 9.99);
    sb1 = new QPushButton(QStringLiteral("确定修改并保存"), group);
    sb1->setObjectName(QStringLiteral("sb1"));
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("等级名称："), Edit1);
    form->addRow(QStringLiteral("所需积分："), re1);
    form->addRow(QStringLiteral("积分兑换比例："),
                 withHint(re2, QStringLiteral("(即消费XX元时自动兑换成1个积分，默认为消费10元=1积分）")));
    form->addRow(QStringLiteral("折扣比例："),
                 withHint(re3, QStringLiteral("（折扣率0.9表示打9折，1表示不打折)")));
    form->addRow(QString(), sb1);
    connect(sb1, &QPushButton::clicked, this, actionSlot(prompter_, this, &LevelDialog::sb1Click));

    ag1 = numberedGrid(this, QStringLiteral("ag1"),
                       {QStringLiteral("序号"), QStringLiteral("等级名称"), QStringLiteral("所需积分"),
                        QStringLiteral("积分兑换比例"), QStringLiteral("折扣比例")});
    ag1->setMinimumSize(520, 220);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(group);
    layout->addWidget(ag1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void LevelDialog::myini() {
    Edit1->setEnabled(true);
    showInput(editor_.myini());
    sb1->hide();
}

void LevelDialog::listall() {
    runAction(prompter_, [this] { editor_.listall(); });
    fillGrid();
}

void LevelDialog::fillGrid() {
    std::vector<QStringList> lines;
    for (const Level& level : editor_.levels())
        lines.push_back({level.jibie, plainNumber(level.n1), plainNumber(level.n2), plainNumber(level.n3)});
    showNumbered(*ag1, lines);
    // An empty table still shows one blank row.
    if (lines.empty())
        ag1->setRowCount(1);
}

LevelInput LevelDialog::input() const {
    return {Edit1->text(), re1->value(), re2->value(), re3->value()};
}

void LevelDialog::showInput(const LevelInput& input) {
    Edit1->setText(input.name);
    re1->setValue(input.n1);
    re2->setValue(input.n2);
    re3->setValue(input.n3);
}

void LevelDialog::tb1Click() {
    myini();
}

void LevelDialog::ToolButton3Click() {
    LevelInput selected;
    const LevelOutcome outcome = editor_.selectForChange(ag1->currentRow(), selected);
    if (!outcome.passed) {
        prompter_.warn(outcome.message);
        return;
    }
    Edit1->setEnabled(true);
    showInput(selected);
    sb1->show();
}

bool LevelDialog::save() {
    LevelOutcome outcome;
    if (!runAction(prompter_, [&] { outcome = editor_.save(input()); }))
        return false;
    if (outcome.passed)
        fillGrid();
    if (outcome.resetEditor)
        myini();
    if (!outcome.message.isEmpty()) {
        if (outcome.passed)
            prompter_.info(outcome.message);
        else
            prompter_.warn(outcome.message);
    }
    if (outcome.focusName)
        Edit1->setFocus();
    return outcome.passed;
}

void LevelDialog::ToolButton2Click() {
    save();
}

void LevelDialog::sb1Click() {
    if (save())
        sb1->hide();
}

void LevelDialog::ToolButton1Click() {
    const int row = ag1->currentRow();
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
