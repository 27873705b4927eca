/*
 * Builds and drives the user window: a user list, five operation radios, a three-page tab area and
 * a delete confirmation box. The radios call choose(), which shows the page or delete box an
 * operation needs and sets which fields are visible or enabled; clicking a row fills the fields
 * from users_, whose indices match the table rows. The buttons read the fields, pass them to
 * UserAccounts for the rules, show the returned message and move the focus; successful adds,
 * rights saves and deletions reload the list. prepare() clears every field, reloads and shows the
 * welcome page.
 */
#include "admin/users_dialog.h"

#include "ui/action_guard.h"
#include "ui/widgets.h"
#include "util/prompter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vd {
namespace {

const QString kAdministrator = QStringLiteral("系统管理员");
const QString kOrdinary = QStringLiteral("普通用户");

// Password boxes echo masked text and get no length cap, unlike lineEdit below.
QLineEdit* passwordEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QLineEdit* lineEdit(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // Plain boxes take at most kLongestFieldText characters.
    edit->setMaxLength(kLongestFieldText);
    return edit;
}

} // namespace

UsersDialog::UsersDialog(Database& dm, Prompter& prompter, const Session& session, QWidget* parent)
    : QDialog(parent), prompter_(prompter), session_(session), accounts_(dm) {
    setObjectName(QStringLiteral("Tsetup"));
    setWindowTitle(QStringLiteral("用户权限设置"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto* listGroup = new QGroupBox(QStringLiteral("系统用户列表："), this);
    list_ = new QTableWidget(0, 3, listGroup);
    list_->setObjectName(QStringLiteral("ug1"));
    list_->setHorizontalHeaderLabels(
        {QStringLiteral("序号"), QStringLiteral("用户名"), QStringLiteral("类型")});
    list_->verticalHeader()->hide();
    // Whole-row single selection lets currentRow() stand for the chosen user in choose(),
    // showUserOfRow and confirmDelete.
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setColumnWidth(0, 35);
    list_->setColumnWidth(1, 110);
    list_->horizontalHeader()->setStretchLastSection(true);
    (new QVBoxLayout(listGroup))->addWidget(list_);
    // cellClicked passes the row and the column; only the row is used.
    connect(list_, &QTableWidget::cellClicked, this, [this](int row) { selectRow(row); });

    auto* operationGroup = new QGroupBox(QStringLiteral("操作选项："), this);
    operationGroup->setObjectName(QStringLiteral("rg1"));
    operations_ = new QButtonGroup(this);
    auto* operationRow = new QHBoxLayout(operationGroup);
    const QStringList captions{QStringLiteral("新增用户"), QStringLiteral("删除选定行用户"),
                               QStringLiteral("修改密码"), QStringLiteral("用户权限设置"),
                               QStringLiteral("欢迎页")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* radio = new QRadioButton(captions[i], operationGroup);
        // The button id is the caption index and is cast straight to Operation and back in
        // choose(), so the captions must stay in the order of the Operation values.
        operations_->addButton(radio, i);
        operationRow->addWidget(radio);
    }
    connect(operations_, &QButtonGroup::idClicked, this,
            [this](int id) { runAction(prompter_, [this, id] { choose(Operation(id)); }); });

    // Tab indices matter: choose() shows page 0 for adding and password change, 1 for rights and 2
    // for the welcome page.
    pages_ = new QTabWidget(this);
    // Page 1: the user's name, passwords and kind.
    auto* userPage = new QWidget(pages_);
    nameEdit_ = lineEdit(QStringLiteral("fe1"), userPage);
    passwordLabel_ = new QLabel(QStringLiteral("密  码:"), userPage);
    passwordEdit_ = passwordEdit(QStringLiteral("fe2"), userPage);
    newPasswordLabel_ = new QLabel(QStringLiteral("新密码:"), userPage);
    newPasswordEdit_ = passwordEdit(QStringLiteral("fe3"), userPage);
    kindBox_ = new QComboBox(userPage);
    kindBox_->setObjectName(QStringLiteral("fc1"));
    kindBox_->addItems({kOrdinary, kAdministrator});
    adminPasswordLabel_ = new QLabel(QStringLiteral("请输入系统管理员密码："), userPage);
    adminPasswordEdit_ = passwordEdit(QStringLiteral("fe6"), userPage);
    auto* saveUserButton = new QPushButton(QStringLiteral("保存信息"), userPage);
    saveUserButton->setObjectName(QStringLiteral("saveUser"));
    auto* userForm = new QGridLayout(userPage);
    userForm->addWidget(new QLabel(QStringLiteral("用户名:"), userPage), 0, 0);
    userForm->addWidget(nameEdit_, 0, 1);
    userForm->addWidget(passwordLabel_, 1, 0);
    userForm->addWidget(passwordEdit_, 1, 1);
    userForm->addWidget(newPasswordLabel_, 2, 0);
    userForm->addWidget(newPasswordEdit_, 2, 1);
    userForm->addWidget(new QLabel(QStringLiteral("类  型:"), userPage), 3, 0);
    userForm->addWidget(kindBox_, 3, 1);
    // The label spans both columns, so the administrator password box sits alone in column 1 of
    // the row below.
    userForm->addWidget(adminPasswordLabel_, 4, 0, 1, 2);
    userForm->addWidget(adminPasswordEdit_, 5, 1);
    userForm->addWidget(saveUserButton, 6, 1, Qt::AlignRight);
    userForm->setRowStretch(7, 1);
    pages_->addTab(userPage, QStringLiteral("用户信息设置"));
    connect(saveUserButton, &QPushButton::clicked, this, actionSlot(prompter_, this, &UsersDialog::saveUser));

    // Page 2: the rights of an ordinary user.
    auto* rightsPage = new QWidget(pages_);
    rightsNameEdit_ = lineEdit(QStringLiteral("fe4"), rightsPage);
    rightsNameEdit_->setReadOnly(true);
    rightsKindEdit_ = lineEdit(QStringLiteral("fe5"), rightsPage);
    rightsKindEdit_->setReadOnly(true);
    auto* rightsForm = new QGridLayout(rightsPage);
    rightsForm->addWidget(new QLabel(QStringLiteral("用户名:"), rightsPage), 0, 0);
    rightsForm->addWidget(rightsNameEdit_, 0, 1);
    rightsForm->addWidget(new QLabel(QStringLiteral("类  型:"), rightsPage), 0, 2);
    rightsForm->addWidget(rightsKindEdit_, 0, 3);
    const QStringList rightCaptions{QStringLiteral("数据库清理权限"),   QStringLiteral("全局参数设置权限"),
                                    QStringLiteral("数据库恢复权限"),   QStringLiteral("会员字段扩展权限"),
                                    QStringLiteral("会员冲值权限"),     QStringLiteral("新增会员权限"),
                                    QStringLiteral("修改会员资料权限"), QStringLiteral("删除会员权限"),
                                    QStringLiteral("会员等级参数权限"), QStringLiteral("开钱箱权限"),
                                    QStringLiteral("收银对账权限")};
    for (int i = 0; i < 14; ++i) {
        // Fourteen boxes match the fourteen d columns, but there are only 11 captions; boxes 12 to
        // 14 get the unused-item caption.
        auto* box = new QCheckBox(
            i < rightCaptions.size() ? rightCaptions[i] : QStringLiteral("本项暂未使用"), rightsPage);
        box->setObjectName(QStringLiteral("q%1").arg(i + 1));
        rightBoxes_[std::size_t(i)] = box;
        // Two boxes per row, each spanning two columns: i = 5 goes to row 3, column 2; the last
        // box, i = 13, lands in row 7, leaving row 8 for the save button.
        rightsForm->addWidget(box, 1 + i / 2, (i % 2) * 2, 1, 2);
    }
    auto* saveRightsButton = new QPushButton(QStringLiteral("保存信息"), rightsPage);
    saveRightsButton->setObjectName(QStringLiteral("saveRights"));
    rightsForm->addWidget(saveRightsButton, 8, 3, Qt::AlignRight);
    pages_->addTab(rightsPage, QStringLiteral("用户权限设置"));
    connect(saveRightsButton, &QPushButton::clicked, this,
            actionSlot(prompter_, this, &UsersDialog::saveRights));

    pages_->addTab(new QWidget(pages_), QStringLiteral("欢迎您的到来"));

    // Shown in place of the tab area only while deleting; choose() hides it for every other
    // operation.
    deleteGroup_ = new QGroupBox(QStringLiteral("删除确认"), this);
    deletePasswordEdit_ = passwordEdit(QStringLiteral("paf"), deleteGroup_);
    auto* deleteButton = new QPushButton(QStringLiteral("确定删除"), deleteGroup_);
    deleteButton->setObjectName(QStringLiteral("confirmDelete"));
    auto* cancelButton = new QPushButton(QStringLiteral("取消"), deleteGroup_);
    cancelButton->setObjectName(QStringLiteral("cancelDelete"));
    auto* deleteRow = new QHBoxLayout(deleteGroup_);
    deleteRow->addWidget(new QLabel(QStringLiteral("请输入系统管理员密码："), deleteGroup_));
    deleteRow->addWidget(deletePasswordEdit_, 1);
    deleteRow->addWidget(deleteButton);
    deleteRow->addWidget(cancelButton);
    connect(deleteButton, &QPushButton::clicked, this,
            actionSlot(prompter_, this, &UsersDialog::confirmDelete));
    connect(cancelButton, &QPushButton::clicked, this,
            actionSlot(prompter_, this, &UsersDialog::cancelDelete));

    auto* right = new QVBoxLayout;
    right->addWidget(operationGroup);
    right->addWidget(pages_, 1);
    right->addWidget(deleteGroup_);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(listGroup);
    layout->addLayout(right, 1);
    listGroup->setMinimumWidth(280);
    resize(860, 460);
}

void UsersDialog::prepare() {
    // Every text box is emptied so nothing typed in an earlier opening carries over; the list is
    // then refreshed before the welcome page is chosen.
    for (QLineEdit* edit : {nameEdit_, passwordEdit_, newPasswordEdit_, adminPasswordEdit_, rightsNameEdit_,
                            rightsKindEdit_, deletePasswordEdit_})
        edit->clear();
    reloadUsers();
    choose(Operation::Welcome);
}

void UsersDialog::reloadUsers() {
    users_ = accounts_.users();
    // users_ and the table keep the same order, so a table row index is an index into users_; the
    // first column numbers rows from 1 by position, not by id.
    list_->setRowCount(int(users_.size()));
    for (int row = 0; row < int(users_.size()); ++row) {
        const UserAccount& user = users_[std::size_t(row)];
        list_->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        list_->setItem(row, 1, new QTableWidgetItem(user.name));
        list_->setItem(row, 2, new QTableWidgetItem(user.administrator ? kAdministrator : kOrdinary));
    }
}

void UsersDialog::choose(Operation operation) {
    operation_ = operation;
    operations_->button(int(operation))->setChecked(true);
    // Shared state is reset first: the administrator password pair shown, the kind box enabled,
    // the delete box hidden and the tab area shown; each case then changes only what it needs.
    adminPasswordLabel_->show();
    adminPasswordEdit_->show();
    kindBox_->setEnabled(true);
    // Hides every tab but the given one and makes it current, so the tab bar shows just one page.
    const auto only = [this](int page) {
        for (int i = 0; i < pages_->count(); ++i)
            pages_->setTabVisible(i, i == page);
        pages_->setCurrentIndex(page);
    };
    deleteGroup_->hide();
    pages_->show();
    switch (operation) {
    case Operation::Add:
        only(0);
        nameEdit_->setEnabled(true);
        nameEdit_->clear();
        passwordEdit_->clear();
        newPasswordEdit_->clear();
        newPasswordLabel_->hide();
        newPasswordEdit_->hide();
        passwordLabel_->setText(QStringLiteral("密  码:"));
        break;
    case Operation::Delete: {
        const int row = list_->currentRow();
        // Without a selected row holding a name the delete box is not opened; the info is shown
        // and the tab area stays on the page it already showed.
        if (row < 0 || row >= int(users_.size()) || users_[std::size_t(row)].name.isEmpty()) {
            prompter_.info(QStringLiteral("尚未选定任何用户"));
            return;
        }
        pages_->hide();
        deleteGroup_->show();
        deletePasswordEdit_->setFocus();
        break;
    }
    case Operation::ChangePassword: {
        only(0);
        passwordLabel_->setText(QStringLiteral("旧密码:"));
        newPasswordLabel_->show();
        newPasswordEdit_->show();
        kindBox_->setEnabled(false);
        // A password change asks for the user's old password rather than the administrator's, so
        // that pair is hidden.
        adminPasswordLabel_->hide();
        adminPasswordEdit_->hide();
        const int row = list_->currentRow();
        // The name comes from the selected row and is locked; with no selection it stays empty,
        // which changePassword refuses.
        nameEdit_->setText(row >= 0 && row < int(users_.size()) ? users_[std::size_t(row)].name : QString());
        nameEdit_->setEnabled(false);
        break;
    }
    case Operation::Rights:
        only(1);
        // nameEdit_ lives on the hidden page 0; this re-enables it after a password change locked
        // it.
        nameEdit_->setEnabled(true);
        break;
    case Operation::Welcome:
        only(2);
        break;
    }
}

void UsersDialog::selectRow(int row) {
    list_->setCurrentCell(row, 1);
    showUserOfRow(row);
}

void UsersDialog::showUserOfRow(int row) {
    // Out-of-range rows and rows with an empty name leave every field as it was.
    if (row < 0 || row >= int(users_.size()) || users_[std::size_t(row)].name.isEmpty())
        return;
    const UserAccount& user = users_[std::size_t(row)];
    kindBox_->setEnabled(true);
    if (operation_ == Operation::ChangePassword)
        nameEdit_->setText(user.name);
    rightsNameEdit_->setText(user.name);
    rightsKindEdit_->setText(user.administrator ? kAdministrator : kOrdinary);
    // Administrators show no ticked rights even if their d columns hold 1; saveRights refuses them
    // anyway.
    for (std::size_t i = 0; i < rightBoxes_.size(); ++i)
        rightBoxes_[i]->setChecked(!user.administrator && user.rights[i]);
    kindBox_->setCurrentText(user.administrator ? kAdministrator : kOrdinary);
    // In password-change mode the kind is shown but stays locked.
    if (operation_ == Operation::ChangePassword)
        kindBox_->setEnabled(false);
}

// Moves the keyboard focus to the box an Outcome names; None leaves it where it is.
void UsersDialog::focus(UserAccounts::Focus focus) {
    switch (focus) {
    case UserAccounts::Focus::Name:
        nameEdit_->setFocus();
        break;
    case UserAccounts::Focus::Password:
        passwordEdit_->setFocus();
        break;
    case UserAccounts::Focus::NewPassword:
        newPasswordEdit_->setFocus();
        break;
    case UserAccounts::Focus::AdminPassword:
        adminPasswordEdit_->setFocus();
        break;
    case UserAccounts::Focus::None:
        break;
    }
}

void UsersDialog::saveUser() {
    // The user page's save button serves two operations; which call runs depends on operation_,
    // and any other operation does nothing.
    if (operation_ == Operation::ChangePassword) {
        const auto out =
            accounts_.changePassword(nameEdit_->text(), passwordEdit_->text(), newPasswordEdit_->text());
        prompter_.info(out.message);
        // A wrong old password empties only the old-password box; success empties all three.
        if (out.clearPassword)
            passwordEdit_->clear();
        focus(out.focus);
        if (out.ok) {
            nameEdit_->clear();
            passwordEdit_->clear();
            newPasswordEdit_->clear();
        }
        return;
    }
    if (operation_ != Operation::Add)
        return;
    const auto out = accounts_.add(nameEdit_->text(), passwordEdit_->text(), adminPasswordEdit_->text(),
                                   kindBox_->currentText() == kAdministrator);
    // The list is reloaded before the message, so the new user is already listed when the operator
    // reads it.
    if (out.ok)
        reloadUsers();
    prompter_.info(out.message);
    focus(out.focus);
    if (out.ok) {
        for (QLineEdit* edit : {nameEdit_, passwordEdit_, newPasswordEdit_, adminPasswordEdit_})
            edit->clear();
    }
}

void UsersDialog::saveRights() {
    std::array<bool, 14> rights{};
    for (std::size_t i = 0; i < rights.size(); ++i)
        rights[i] = rightBoxes_[i]->isChecked();
    // The name and kind come from the read-only boxes filled by showUserOfRow, not from the
    // current selection, so rights go to the user last shown there.
    const auto out = accounts_.saveRights(session_, rightsNameEdit_->text(),
                                          rightsKindEdit_->text() == kAdministrator, rights);
    if (out.ok)
        reloadUsers();
    prompter_.info(out.message);
}

void UsersDialog::confirmDelete() {
    // The password is checked first; only after it passes is the selected row read, and an invalid
    // row then ends the action without a message.
    const auto check = accounts_.checkDeletePassword(deletePasswordEdit_->text());
    if (!check.ok) {
        prompter_.info(check.message);
        deletePasswordEdit_->setFocus();
        return;
    }
    const int row = list_->currentRow();
    if (row < 0 || row >= int(users_.size()) || users_[std::size_t(row)].name.isEmpty())
        return;
    const UserAccount user = users_[std::size_t(row)];
    // The signed-in user is refused before the confirmation question is asked.
    if (const auto refusal = UserAccounts::removalRefusal(session_, user.name)) {
        prompter_.info(*refusal);
        return;
    }
    if (!prompter_.confirm(QStringLiteral("删除确认"),
                           QStringLiteral("确定要删除") + user.name + QStringLiteral("这一用户吗？")))
        return;
    // The kind sent is the one loaded into users_, so remove's filter picks administrator or
    // ordinary rows to match.
    switch (accounts_.remove(user.name, user.administrator)) {
    case UserAccounts::Removal::NotFound:
        prompter_.info(QStringLiteral("找不到该用户"));
        return;
    // Nothing was deleted on this branch, so the list is not reloaded.
    case UserAccounts::Removal::LastAdministrator:
        prompter_.info(QStringLiteral("系统中只存在一名系统管理员，不能进行删除"));
        deletePasswordEdit_->clear();
        choose(Operation::Add);
        return;
    case UserAccounts::Removal::Deleted:
        break;
    }
    reloadUsers();
    prompter_.info(QStringLiteral("删除完毕"));
    deletePasswordEdit_->clear();
    // After a deletion the window returns to adding a user, as cancelDelete and the
    // last-administrator branch also do.
    choose(Operation::Add);
}

void UsersDialog::cancelDelete() {
    deletePasswordEdit_->clear();
    choose(Operation::Add);
}

} // namespace vd
