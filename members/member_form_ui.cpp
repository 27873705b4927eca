// The fixed controls of the member form. Layouts place them by their real size
// hints, so the Chinese captions are never cut whatever the font.
#include "members/member_form.h"

#include "members/amount_edit.h"
#include "members/extension_panel.h"
#include "members/link_label.h"
#include "members/member_rules.h"
#include "ui/action_guard.h"
#include "ui/widgets.h"
#include "util/values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vd {

namespace {

constexpr int kPhotoWidth = 120;
constexpr int kPhotoHeight = 150;
constexpr int kTabHeight = 230;
constexpr int kTabMinWidth = 720;

QLineEdit* lineEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // Room for a card or identity number of 18 digits.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 20);
    return edit;
}

QComboBox* comboBox(const QString& name, bool editable, const QStringList& items, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(editable);
    if (editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    return box;
}

QDateEdit* dateEdit(const QString& name, QWidget* parent) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QString::fromLatin1(kDateFormat));
    edit->setCalendarPopup(true);
    return edit;
}

AmountEdit* amountEdit(const QString& name, int decimals, QWidget* parent) {
    auto* edit = new AmountEdit(decimals, parent);
    edit->setObjectName(name);
    return edit;
}

QLabel* greenText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x00));
    label->setPalette(palette);
    return label;
}

void addRow(QGridLayout* grid, const QString& caption, QWidget* control, QWidget* extra = nullptr) {
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(caption, control->parentWidget()), row, 0);
    grid->addWidget(control, row, 1);
    if (extra)
        grid->addWidget(extra, row, 2);
}

QStringList numbers(int from, int to) {
    QStringList items;
    for (int n = from; n <= to; ++n)
        items << QString::number(n);
    return items;
}

} // namespace

void MemberFormDialog::buildUi() {
    auto* root = new QVBoxLayout(this);
    root->setSizeConstraint(QLayout::SetFixedSize);

    auto* bar = new QHBoxLayout;
    tb1 = toolButton(QStringLiteral("tb1"), QStringLiteral("新增会员"), this);
    ToolButton2 = toolButton(QStringLiteral("ToolButton2"), QStringLiteral("保存当前信息"), this);
    ToolButton3 = toolButton(QStringLiteral("ToolButton3"), QStringLiteral("截入会员相片"), this);
    bar->addWidget(tb1);
    bar->addWidget(ToolButton2);
    bar->addWidget(ToolButton3);
    bar->addStretch();
    root->addLayout(bar);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    root->addWidget(line);

    // Left group: card number to identity number.
    auto* left = new QGridLayout;
    Edit1 = lineEdit(QStringLiteral("Edit1"), this);
    addRow(left, QStringLiteral("会员卡号："), Edit1, greenText(QStringLiteral("刷卡自动读取卡号"), this));
    Edit2 = lineEdit(QStringLiteral("Edit2"), this);
    addRow(left, QStringLiteral("会员姓名："), Edit2);
    Edit3 = lineEdit(QStringLiteral("Edit3"), this);
    addRow(left, QStringLiteral("手机号："), Edit3);
    cb1 = comboBox(QStringLiteral("cb1"), false, {}, this);
    levelLink = new LinkLabel(QStringLiteral("设置等级"), this);
    levelLink->setObjectName(QStringLiteral("levelLink"));
    addRow(left, QStringLiteral("会员等级："), cb1, levelLink);
    Edit4 = lineEdit(QStringLiteral("Edit4"), this);
    Edit4->setEchoMode(QLineEdit::Password);
    addRow(left, QStringLiteral("卡片密码："), Edit4);
    cb2 = comboBox(QStringLiteral("cb2"), true, {QStringLiteral("男"), QStringLiteral("女")}, this);
    addRow(left, QStringLiteral("会员性别："), cb2);
    cb3 = comboBox(QStringLiteral("cb3"), false, QStringList{QStringLiteral("-")} + numbers(1, 12), this);
    cb4 = comboBox(QStringLiteral("cb4"), true, dayItems(QStringLiteral("-")), this);
    auto* birthday = new QHBoxLayout;
    birthday->addWidget(cb3);
    birthday->addWidget(new QLabel(QStringLiteral("月"), this));
    birthday->addWidget(cb4);
    birthday->addWidget(new QLabel(QStringLiteral("日"), this));
    birthday->addStretch();
    const int birthdayRow = left->rowCount();
    left->addWidget(new QLabel(QStringLiteral("会员生日："), this), birthdayRow, 0);
    left->addLayout(birthday, birthdayRow, 1);
    CheckBox1 = new QCheckBox(QStringLiteral("设置卡片过期日期："), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    rd1 = dateEdit(QStringLiteral("rd1"), this);
    const int expiryRow = left->rowCount();
    left->addWidget(CheckBox1, expiryRow, 0);
    left->addWidget(rd1, expiryRow, 1);
    Edit6 = lineEdit(QStringLiteral("Edit6"), this);
    addRow(left, QStringLiteral("身份证号："), Edit6);

    // The photo between the groups.
    auto* photoBox = new QVBoxLayout;
    photoBox->addWidget(new QLabel(QStringLiteral("会员相片："), this));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(kPhotoWidth, kPhotoHeight);
    Image1->setFrameShape(QFrame::Box);
    Image1->setScaledContents(true);
    photoBox->addWidget(Image1);
    photoBox->addStretch();

    // Right group: card status to registration date.
    auto* right = new QGridLayout;
    ComboBox5 = comboBox(QStringLiteral("ComboBox5"), false,
                         {QStringLiteral("正常"), QStringLiteral("锁定"), QStringLiteral("挂失")}, this);
    addRow(right, QStringLiteral("卡片状态："), ComboBox5);
    re1 = amountEdit(QStringLiteral("re1"), 2, this);
    addRow(right, QStringLiteral("卡片余额："), re1);
    re2 = amountEdit(QStringLiteral("re2"), 2, this);
    addRow(right, QStringLiteral("累计消费："), re2);
    re3 = amountEdit(QStringLiteral("re3"), 0, this);
    addRow(right, QStringLiteral("积分数量："), re3);
    Edit5 = lineEdit(QStringLiteral("Edit5"), this);
    findLink = new LinkLabel(QStringLiteral("查找"), this);
    findLink->setObjectName(QStringLiteral("findLink"));
    addRow(right, QStringLiteral("推荐人卡号："), Edit5, findLink);
    rd2 = dateEdit(QStringLiteral("rd2"), this);
    addRow(right, QStringLiteral("登记注册时间"), rd2);
    right->setRowStretch(right->rowCount(), 1);

    auto* groups = new QHBoxLayout;
    groups->addLayout(left);
    groups->addSpacing(10);
    groups->addLayout(photoBox);
    groups->addSpacing(10);
    groups->addLayout(right);
    root->addLayout(groups);

    pc1 = new QTabWidget(this);
    pc1->setObjectName(QStringLiteral("pc1"));
    pc1->setFixedHeight(kTabHeight);
    pc1->setMinimumWidth(kTabMinWidth);
    sc1 = new QScrollArea;
    sc1->setObjectName(QStringLiteral("sc1"));
    sc1->setFrameShape(QFrame::NoFrame);
    sc1->setWidgetResizable(true);
    // A steady client width, so that placing the fields does not move the scroll bar.
    sc1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    extension = new ExtensionPanel;
    extension->setObjectName(QStringLiteral("extension"));
    sc1->setWidget(extension);
    pc1->addTab(sc1, QStringLiteral("扩展信息"));
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    pc1->addTab(Memo1, QStringLiteral("会员备注"));
    root->addWidget(pc1);

    connect(tb1, &QToolButton::clicked, this, actionSlot(prompter_, this, &MemberFormDialog::tb1Click));
    connect(ToolButton2, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &MemberFormDialog::ToolButton2Click));
    connect(ToolButton3, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &MemberFormDialog::ToolButton3Click));
    connect(cb3, &QComboBox::currentIndexChanged, this,
            actionSlot(prompter_, this, &MemberFormDialog::cb3Change));
    connect(levelLink, &LinkLabel::clicked, this,
            actionSlot(prompter_, this, &MemberFormDialog::levelLinkClick));
    connect(findLink, &LinkLabel::clicked, this,
            actionSlot(prompter_, this, &MemberFormDialog::findLinkClick));
}

void MemberFormDialog::setViewOnly(bool viewOnly) {
    for (QLineEdit* edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
        edit->setReadOnly(viewOnly);
    for (QWidget* widget : std::initializer_list<QWidget*>{cb1, cb2, cb3, cb4, ComboBox5, CheckBox1,
                                                           levelLink, findLink, ToolButton3, tb1})
        widget->setEnabled(!viewOnly);
    for (QAbstractSpinBox* box : std::initializer_list<QAbstractSpinBox*>{rd1, rd2, re1, re2, re3})
        box->setReadOnly(viewOnly);
    Memo1->setReadOnly(viewOnly);
    extension->setReadOnly(viewOnly);
}

} // namespace vd
