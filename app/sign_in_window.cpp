/*
 * A frameless sign-in dialog. The constructor builds the form over a painted background and
 * centres it. userChanged puts a placeholder into the password box for remembered users, and
 * signIn passes the boxes to a fresh SignIn and accepts with the session it returns. placeholder_
 * links the two: userChanged sets it, any edit of the password clears it, and signIn reads it to
 * decide whether the remembered token is used. Since the window has no frame, dragging is done by
 * hand through the mouse handlers.
 */
#include "sign_in_window.h"

#include "sign_in.h"
#include "ui/action_guard.h"
#include "util/prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vd {
namespace {

// Shown in place of the password of a remembered user; never a real password.
const QString kPlaceholder = QStringLiteral("\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF");

const QString kCredentialsHint = QStringLiteral("管理员的用户名和密码是首次运行本软件时设置的。");
const QString kNoticeText =
    kCredentialsHint + QStringLiteral("\n如果忘记了管理员密码，请联系软件服务商协助重置；"
                                      "其他操作员的密码可由管理员在“系统用户维护”中重新设置。");

void setLinkLook(QLabel* label, bool hover) {
    // Bold, underlined and red under the mouse; plain green otherwise.
    label->setStyleSheet(hover ? QStringLiteral("color:#c0392b; font-weight:bold; text-decoration:underline;")
                               : QStringLiteral("color:#1e8449; font-weight:normal; text-decoration:none;"));
}

} // namespace

SignInWindow::SignInWindow(Database& dm, Prompter& prompter, const Clock& clock, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), dm_(dm), prompter_(prompter), clock_(clock),
      userBox_(new QComboBox(this)), passwordBox_(new QLineEdit(this)),
      rememberBox_(new QCheckBox(QStringLiteral("保存用户名及密码"), this)),
      notice_(new QLabel(QStringLiteral("特别说明"), this)) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Kelvora会员管理系统"));
    setFixedSize(480, 301);

    auto* title = new QLabel(QStringLiteral("Kelvora会员管理系统"), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->hide();

    auto* group = new QGroupBox(QStringLiteral("用户登陆"), this);
    group->setObjectName(QStringLiteral("signInGroup"));
    // Placed by absolute geometry inside the fixed 480 × 301 window, below the title lines that
    // paintEvent draws.
    group->setGeometry(110, 100, 340, 180);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(18, 22, 18, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);

    userBox_->setObjectName(QStringLiteral("ufe1"));
    userBox_->setEditable(true);
    userBox_->addItems(SignIn::rememberedUsers());
    // No item is selected and the edit text is empty, so the box starts blank even when users are
    // remembered. The signal is connected only later, so filling the box calls no userChanged.
    userBox_->setCurrentIndex(-1);
    userBox_->setEditText(QString());
    passwordBox_->setObjectName(QStringLiteral("ufe2"));
    passwordBox_->setEchoMode(QLineEdit::Password);
    passwordBox_->setToolTip(kCredentialsHint);
    rememberBox_->setObjectName(QStringLiteral("rz"));
    notice_->setObjectName(QStringLiteral("noticeLabel"));
    notice_->setToolTip(kCredentialsHint);
    notice_->setCursor(Qt::PointingHandCursor);
    // The label has no click signal; eventFilter gives it its hover look and opens the notice on a
    // mouse release.
    notice_->installEventFilter(this);
    setLinkLook(notice_, false);

    auto* image7 = new QPushButton(QStringLiteral("登 录"), group);
    image7->setObjectName(QStringLiteral("Image7"));
    // As the default button, it is pressed by Enter in the boxes.
    image7->setDefault(true);
    auto* image8 = new QPushButton(QStringLiteral("取 消"), group);
    image8->setObjectName(QStringLiteral("Image8"));

    grid->addWidget(new QLabel(QStringLiteral("用户名："), group), 0, 0);
    grid->addWidget(userBox_, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("密　 码："), group), 1, 0);
    grid->addWidget(passwordBox_, 1, 1, 1, 2);
    grid->addWidget(rememberBox_, 2, 1);
    grid->addWidget(notice_, 2, 2, Qt::AlignRight);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(image7);
    buttons->addWidget(image8);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    connect(userBox_, &QComboBox::currentTextChanged, this,
            [this](const QString& user) { runAction(prompter_, [&] { userChanged(user); }); });
    // textEdited fires only for the operator's own edits, not for setText, so the placeholder put
    // in by userChanged survives until a keystroke.
    connect(passwordBox_, &QLineEdit::textEdited, this, [this] { placeholder_ = false; });
    connect(image7, &QPushButton::clicked, this, &SignInWindow::signIn);
    connect(image8, &QPushButton::clicked, this, &QDialog::reject);

    // Centred on the primary screen's available area; with no screen the window keeps its default
    // position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void SignInWindow::userChanged(const QString& user) {
    // Blank text leaves the password box as it is.
    if (user.trimmed().isEmpty())
        return;
    if (SignIn::isRemembered(user)) {
        passwordBox_->setText(kPlaceholder);
        placeholder_ = true;
        // Ticked, so a sign-in with the placeholder stores a fresh token instead of forgetting the
        // user.
        rememberBox_->setChecked(true);
    } else {
        passwordBox_->clear();
        placeholder_ = false;
    }
}

void SignInWindow::presetUser(const QString& user) {
    userBox_->setEditText(user);
    passwordBox_->setFocus();
}

void SignInWindow::signIn() {
    SignIn::Outcome outcome;
    // Both the flag and the text must hold; when the placeholder is used, attempt gets an empty
    // password.
    const bool usePlaceholder = placeholder_ && passwordBox_->text() == kPlaceholder;
    // A false result from runAction ends the method here, with no further handling.
    if (!runAction(prompter_, [&] {
            outcome = SignIn(dm_, clock_)
                          .attempt(userBox_->currentText(), usePlaceholder ? QString() : passwordBox_->text(),
                                   usePlaceholder, rememberBox_->isChecked());
        }))
        return;
    if (!outcome.ok) {
        // After the refusal is shown, focus moves to the box named by outcome.focus.
        prompter_.info(outcome.message);
        if (outcome.focus == SignIn::Focus::User)
            userBox_->setFocus();
        else if (outcome.focus == SignIn::Focus::Password)
            passwordBox_->setFocus();
        return;
    }
    if (!outcome.notice.isEmpty())
        prompter_.warn(outcome.notice);
    session_ = outcome.session;
    accept();
}

void SignInWindow::showNotice() {
    prompter_.message(QStringLiteral("特别说明"), kNoticeText);
}

bool SignInWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == notice_) {
        if (event->type() == QEvent::Enter)
            setLinkLook(notice_, true);
        else if (event->type() == QEvent::Leave)
            setLinkLook(notice_, false);
        else if (event->type() == QEvent::MouseButtonRelease)
            showNotice();
    }
    // Events are passed on, so the label still gets them.
    return QDialog::eventFilter(watched, event);
}

void SignInWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0x5b, 0x2c, 0x83));
    g.setColorAt(1, QColor(0x9b, 0x6b, 0xc4));
    p.fillRect(rect(), g);
    p.setPen(QColor(255, 255, 255, 40));
    // Rings of radius 60 to 360 in steps of 60, centred just past the top-right corner, so that
    // only arcs show.
    for (int r = 60; r < 420; r += 60)
        p.drawEllipse(QPoint(width() - 40, -20), r, r);
    QFont f = font();
    // The title uses twice the dialog font; the subtitle below halves it back to the base size.
    f.setPointSizeF(f.pointSizeF() * 2.0);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(24, 24, width() - 48, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Kelvora会员管理系统"));
    f.setPointSizeF(f.pointSizeF() / 2.0);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 200));
    p.drawText(QRect(26, 68, width() - 48, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("会员 · 积分 · 储值 · 礼品兑换"));
}

void SignInWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void SignInWindow::mouseMoveEvent(QMouseEvent* event) {
    // Moves only while the left button is held.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    QPoint to = event->globalPosition().toPoint() - dragOffset_;
    // Dragged close to the screen's top or left edge, the window snaps to it.
    if (to.x() < 20)
        to.setX(0);
    if (to.y() < 20)
        to.setY(0);
    move(to);
}

} // namespace vd
