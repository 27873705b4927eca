// The fixed controls of the member form. Layouts place them by their real size
// hints, so the Chinese captions are never cut whatever the font.
#include "members/member_form.h"

#include "members/extension_panel.h"
#include "members/member_rules.h"
#include "ui/action_guard.h"
#include "ui/amount_edit.h"
#include "ui/link_label.h"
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

// The photo frame is fixed at 120 by 150 pixels and shows its image with scaled contents, so any
// stored photo is stretched to exactly that box whatever its own size.
constexpr int kPhotoWidth = 120;
constexpr int kPhotoHeight = 150;
// The tab area keeps a fixed height of 230 and a width of at least 720; with the root layout's
// fixed size constraint these set the size of the lower part of the dialog.
constexpr int kTabHeight = 230;
constexpr int kTabMinWidth = 720;

// Each text field gets its object name, the shared length cap kLongestFieldText and a minimum
// width measured in the current font, so the field widens with the font instead of using a pixel
// count: with a digit 7 pixels wide, twenty of them give 140 pixels.
QLineEdit* lineEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(kLongestFieldText);
    // Room for a card or identity number of 18 digits.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 20);
    return edit;
}

// Editable boxes get NoInsert, so text typed into them stays as the current text but is never
// added to the item list; non-editable boxes offer only the given items.
QComboBox* comboBox(const QString& name, bool editable, const QStringList& items, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(editable);
    if (editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    return box;
}

// Every date field shows kDateFormat and opens a calendar popup, so a date can be picked as well
// as typed.
QDateEdit* dateEdit(const QString& name, QWidget* parent) {
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QString::fromLatin1(kDateFormat));
    edit->setCalendarPopup(true);
    return edit;
}

// The decimal count comes from the caller: 2 for balance and spending, 0 for points.
AmountEdit* amountEdit(const QString& name, int decimals, QWidget* parent) {
    auto* edit = new AmountEdit(decimals, parent);
    edit->setObjectName(name);
    return edit;
}

// The colour is set in the label's own palette, so only this label turns green and the dialog's
// other text keeps its colours.
QLabel* greenText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x00));
    label->setPalette(palette);
    return label;
}

// Appends a row below the ones in use: the caption in column 0, the control in column 1 and an
// optional extra widget in column 2. The caption label takes the control's parent, so the control
// must already have one.
void addRow(QGridLayout* grid, const QString& caption, QWidget* control, QWidget* extra = nullptr) {
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(caption, control->parentWidget()), row, 0);
    grid->addWidget(control, row, 1);
    if (extra)
        grid->addWidget(extra, row, 2);
}

// Returns the numbers from `from` to `to` inclusive as text; numbers(1, 12) gives "1" up to "12",
// and from greater than to gives an empty list.
QStringList numbers(int from, int to) {
    QStringList items;
    for (int n = from; n <= to; ++n)
        items << QString::number(n);
    return items;
}

} // namespace

// Builds the form from top to bottom: tool bar and rule, then the left group, the photo and the
// right group side by side, then the tabs. The signals are connected last, once every widget they
// name exists, and each handler goes through actionSlot with prompter_.
void MemberFormDialog::buildUi() {
    auto* root = new QVBoxLayout(this);
    // SetFixedSize pins the dialog to the layout's size hint, so it grows with the font and
    // captions and the user cannot resize it.
    root->setSizeConstraint(QLayout::SetFixedSize);

    auto* bar = new QHBoxLayout;
    newButton_ = toolButton(QStringLiteral("tb1"), QStringLiteral("新增会员"), this);
    saveButton_ = toolButton(QStringLiteral("ToolButton2"), QStringLiteral("保存当前信息"), this);
    photoButton_ = toolButton(QStringLiteral("ToolButton3"), QStringLiteral("截入会员相片"), this);
    bar->addWidget(newButton_);
    bar->addWidget(saveButton_);
    bar->addWidget(photoButton_);
    bar->addStretch();
    root->addLayout(bar);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    root->addWidget(line);

    // Left group: card number to identity number.
    auto* left = new QGridLayout;
    cardEdit_ = lineEdit(QStringLiteral("Edit1"), this);
    addRow(left, QStringLiteral("会员卡号："), cardEdit_,
           greenText(QStringLiteral("刷卡自动读取卡号"), this));
    nameEdit_ = lineEdit(QStringLiteral("Edit2"), this);
    addRow(left, QStringLiteral("会员姓名："), nameEdit_);
    telEdit_ = lineEdit(QStringLiteral("Edit3"), this);
    addRow(left, QStringLiteral("手机号："), telEdit_);
    // The level box starts with no items.
    levelBox_ = comboBox(QStringLiteral("cb1"), false, {}, this);
    levelLink_ = new LinkLabel(QStringLiteral("设置等级"), this);
    levelLink_->setObjectName(QStringLiteral("levelLink"));
    addRow(left, QStringLiteral("会员等级："), levelBox_, levelLink_);
    passwordEdit_ = lineEdit(QStringLiteral("Edit4"), this);
    passwordEdit_->setEchoMode(QLineEdit::Password);
    addRow(left, QStringLiteral("卡片密码："), passwordEdit_);
    sexBox_ = comboBox(QStringLiteral("cb2"), true, {QStringLiteral("男"), QStringLiteral("女")}, this);
    addRow(left, QStringLiteral("会员性别："), sexBox_);
    // The month box lists "-" and then 1 to 12, so index 0 means no month and index n means month
    // n.
    monthBox_ =
        comboBox(QStringLiteral("cb3"), false, QStringList{QStringLiteral("-")} + numbers(1, 12), this);
    dayBox_ = comboBox(QStringLiteral("cb4"), true, dayItems(QStringLiteral("-")), this);
    auto* birthday = new QHBoxLayout;
    birthday->addWidget(monthBox_);
    birthday->addWidget(new QLabel(QStringLiteral("月"), this));
    birthday->addWidget(dayBox_);
    birthday->addWidget(new QLabel(QStringLiteral("日"), this));
    birthday->addStretch();
    // The row number is taken before adding, so the caption and the month and day layout land on
    // the same row; the layout is added with addLayout because both boxes share column 1.
    const int birthdayRow = left->rowCount();
    left->addWidget(new QLabel(QStringLiteral("会员生日："), this), birthdayRow, 0);
    left->addLayout(birthday, birthdayRow, 1);
    expiryCheck_ = new QCheckBox(QStringLiteral("设置卡片过期日期："), this);
    expiryCheck_->setObjectName(QStringLiteral("CheckBox1"));
    expiryDate_ = dateEdit(QStringLiteral("rd1"), this);
    // In the expiry row the check box itself takes the caption column in place of a label.
    const int expiryRow = left->rowCount();
    left->addWidget(expiryCheck_, expiryRow, 0);
    left->addWidget(expiryDate_, expiryRow, 1);
    idEdit_ = lineEdit(QStringLiteral("Edit6"), this);
    addRow(left, QStringLiteral("身份证号："), idEdit_);

    // The photo between the groups.
    auto* photoBox = new QVBoxLayout;
    photoBox->addWidget(new QLabel(QStringLiteral("会员相片："), this));
    photoLabel_ = new QLabel(this);
    photoLabel_->setObjectName(QStringLiteral("Image1"));
    photoLabel_->setFixedSize(kPhotoWidth, kPhotoHeight);
    photoLabel_->setFrameShape(QFrame::Box);
    photoLabel_->setScaledContents(true);
    photoBox->addWidget(photoLabel_);
    photoBox->addStretch();

    // Right group: card status to registration date.
    auto* right = new QGridLayout;
    // The statuses are listed in the order 正常, 锁定, 挂失, so the box index follows that order.
    statusBox_ = comboBox(QStringLiteral("ComboBox5"), false,
                          {QStringLiteral("正常"), QStringLiteral("锁定"), QStringLiteral("挂失")}, this);
    addRow(right, QStringLiteral("卡片状态："), statusBox_);
    balanceEdit_ = amountEdit(QStringLiteral("re1"), 2, this);
    balanceLink_ = new LinkLabel(QStringLiteral("余额明细"), this);
    balanceLink_->setObjectName(QStringLiteral("balanceLink"));
    // The balance details link starts hidden; buildUi never shows it.
    balanceLink_->hide();
    addRow(right, QStringLiteral("卡片余额："), balanceEdit_, balanceLink_);
    spendingEdit_ = amountEdit(QStringLiteral("re2"), 2, this);
    addRow(right, QStringLiteral("累计消费："), spendingEdit_);
    pointsEdit_ = amountEdit(QStringLiteral("re3"), 0, this);
    addRow(right, QStringLiteral("积分数量："), pointsEdit_);
    referrerEdit_ = lineEdit(QStringLiteral("Edit5"), this);
    findLink_ = new LinkLabel(QStringLiteral("查找"), this);
    findLink_->setObjectName(QStringLiteral("findLink"));
    addRow(right, QStringLiteral("推荐人卡号："), referrerEdit_, findLink_);
    regDate_ = dateEdit(QStringLiteral("rd2"), this);
    addRow(right, QStringLiteral("登记注册时间"), regDate_);
    // A stretching empty row below the last one keeps the right group's rows packed at the top
    // rather than spread over the height of the left group.
    right->setRowStretch(right->rowCount(), 1);

    auto* groups = new QHBoxLayout;
    groups->addLayout(left);
    groups->addSpacing(10);
    groups->addLayout(photoBox);
    groups->addSpacing(10);
    groups->addLayout(right);
    root->addLayout(groups);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pc1"));
    tabs_->setFixedHeight(kTabHeight);
    tabs_->setMinimumWidth(kTabMinWidth);
    // The scroll area, the panel and the memo are made without a parent; setWidget and addTab make
    // them children of the tab widget, which then deletes them.
    extensionScroll_ = new QScrollArea;
    extensionScroll_->setObjectName(QStringLiteral("sc1"));
    extensionScroll_->setFrameShape(QFrame::NoFrame);
    extensionScroll_->setWidgetResizable(true);
    // A steady client width, so that placing the fields does not move the scroll bar.
    extensionScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    extension_ = new ExtensionPanel;
    extension_->setObjectName(QStringLiteral("extension"));
    extensionScroll_->setWidget(extension_);
    tabs_->addTab(extensionScroll_, QStringLiteral("扩展信息"));
    memo_ = new QPlainTextEdit;
    memo_->setObjectName(QStringLiteral("Memo1"));
    tabs_->addTab(memo_, QStringLiteral("会员备注"));
    root->addWidget(tabs_);

    connect(newButton_, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &MemberFormDialog::startNextMember));
    connect(saveButton_, &QToolButton::clicked, this, actionSlot(prompter_, this, &MemberFormDialog::save));
    connect(photoButton_, &QToolButton::clicked, this,
            actionSlot(prompter_, this, &MemberFormDialog::choosePhoto));
    // Changing the month runs monthChanged through actionSlot, like the buttons and links.
    connect(monthBox_, &QComboBox::currentIndexChanged, this,
            actionSlot(prompter_, this, &MemberFormDialog::monthChanged));
    connect(levelLink_, &LinkLabel::clicked, this,
            actionSlot(prompter_, this, &MemberFormDialog::editLevels));
    connect(findLink_, &LinkLabel::clicked, this,
            actionSlot(prompter_, this, &MemberFormDialog::findReferrer));
    connect(balanceLink_, &LinkLabel::clicked, this,
            actionSlot(prompter_, this, &MemberFormDialog::showBalanceHistory));
}

// Text and spin-box fields become read-only, so their contents can still be selected and copied,
// while the boxes, the expiry check, both links and the photo and new buttons are disabled.
// saveButton_ is in none of the lists, so this call leaves it as it is; passing false reverses
// each setting.
void MemberFormDialog::setViewOnly(bool viewOnly) {
    for (QLineEdit* edit : {cardEdit_, nameEdit_, telEdit_, passwordEdit_, referrerEdit_, idEdit_})
        edit->setReadOnly(viewOnly);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{levelBox_, sexBox_, monthBox_, dayBox_, statusBox_, expiryCheck_,
                                         levelLink_, findLink_, photoButton_, newButton_})
        widget->setEnabled(!viewOnly);
    for (QAbstractSpinBox* box : std::initializer_list<QAbstractSpinBox*>{expiryDate_, regDate_, balanceEdit_,
                                                                          spendingEdit_, pointsEdit_})
        box->setReadOnly(viewOnly);
    memo_->setReadOnly(viewOnly);
    extension_->setReadOnly(viewOnly);
}

} // namespace vd
