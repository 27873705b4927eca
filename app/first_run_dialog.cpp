/*
 * Asks for the first administrator on a new database. save checks the name, then the password,
 * then that both passwords match, and returns to the box that failed. It then creates the user
 * inside runAction, which reports failures through the prompter. The name is recorded only when
 * this dialog created the user. The dialog closes either way, so the operator always reaches the
 * sign-in.
 */
#include "first_run_dialog.h"

#include "sign_in.h"
#include "ui/action_guard.h"
#include "util/prompter.h"
#include "util/values.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vd {

// The name box starts as "admin".
FirstRunDialog::FirstRunDialog(Database& dm, Prompter& prompter, QWidget* parent)
    : QDialog(parent), dm_(dm), prompter_(prompter), name_(new QLineEdit(QStringLiteral("admin"), this)),
      pass1_(new QLineEdit(this)), pass2_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("firstRun"));
    setWindowTitle(QStringLiteral("设置系统管理员"));
    name_->setObjectName(QStringLiteral("adminName"));
    pass1_->setObjectName(QStringLiteral("adminPass1"));
    pass2_->setObjectName(QStringLiteral("adminPass2"));
    pass1_->setEchoMode(QLineEdit::Password);
    pass2_->setEchoMode(QLineEdit::Password);

    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("欢迎使用Kelvora会员管理系统！\n这是第一次运行，请设置系统管理员的用户名和密码。"
                       "\n请牢记这个密码，登录时需要使用它。"),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户名："), name_);
    form->addRow(QStringLiteral("密码："), pass1_);
    form->addRow(QStringLiteral("确认密码："), pass2_);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("saveAdmin"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("退出"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &FirstRunDialog::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(420);
}

void FirstRunDialog::save() {
    const QString name = trimmed(name_->text());
    if (name.isEmpty()) {
        prompter_.info(QStringLiteral("请输入管理员用户名"));
        name_->setFocus();
        return;
    }
    // Only an all-blank password is refused, such as "  "; otherwise the password is stored
    // untrimmed, so " ab " keeps its spaces.
    if (trimmed(pass1_->text()).isEmpty()) {
        prompter_.info(QStringLiteral("请输入管理员密码"));
        pass1_->setFocus();
        return;
    }
    // The comparison is exact, with no trimming.
    if (pass1_->text() != pass2_->text()) {
        prompter_.info(QStringLiteral("两次输入的密码不一致，请重新输入"));
        pass2_->clear();
        pass2_->setFocus();
        return;
    }
    bool created = false;
    // On failure the dialog stays open, so the operator can try again.
    if (!runAction(prompter_, [&] { created = createFirstAdministrator(dm_, name, pass1_->text()); }))
        return;
    // created is false when a user already exists. The dialog still accepts, but administrator()
    // stays empty.
    if (created)
        administrator_ = name;
    else
        prompter_.info(QStringLiteral(
            "另一台计算机已经设置了系统管理员，本次设置没有保存。\n请用那位管理员的用户名和密码登录。"));
    accept();
}

} // namespace vd
