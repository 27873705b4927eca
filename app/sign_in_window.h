#pragma once

#include "ui/session.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vd {

class Clock;
class Prompter;
class Database;

// The sign-in window. Accepted when a user signed in; session() then tells who.
class SignInWindow : public QDialog {
    Q_OBJECT
public:
    SignInWindow(Database& dm, Prompter& prompter, const Clock& clock, QWidget* parent = nullptr);

    const Session& session() const { return session_; }

    // Sign in with what the boxes hold (the 登录 button).
    void signIn();
    // The user name was typed or picked.
    void userChanged(const QString& user);
    // Starts with `user` in the user box and the password box to fill in.
    void presetUser(const QString& user);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNotice();

    Database& dm_;
    Prompter& prompter_;
    const Clock& clock_;
    Session session_;
    QComboBox* userBox_;
    QLineEdit* passwordBox_;
    QCheckBox* rememberBox_;
    QLabel* notice_;
    bool placeholder_ = false; // the password box holds the remembered placeholder
    QPoint dragOffset_;
};

} // namespace vd
