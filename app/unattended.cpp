/*
 * Lets the program run with nobody at the screen. UnattendedPrompter turns each prompt into a note
 * and answers no or cancel. ModalWindowGuard closes each modal window it sees being shown unless
 * allow marked it. finishUnattended prints the prompter's unexpected lines and folds them into the
 * exit code.
 */
#include "unattended.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace vd {
namespace {

const char* const kAllowed = "vdUnattendedAllowed";

QString iconName(Prompter::Icon icon) {
    switch (icon) {
    case Prompter::Icon::Warning:
        return QStringLiteral("警告");
    case Prompter::Icon::Critical:
        return QStringLiteral("错误");
    case Prompter::Icon::Question:
        return QStringLiteral("询问");
    case Prompter::Icon::Information:
        break;
    }
    // Information, and any value the switch does not name, gets the plain label.
    return QStringLiteral("提示");
}

} // namespace

void UnattendedPrompter::message(const QString& caption, const QString& text, Icon icon) {
    note(QStringLiteral("%1「%2」：%3").arg(iconName(icon), caption, text));
}

bool UnattendedPrompter::confirm(const QString& caption, const QString& text) {
    note(QStringLiteral("确认「%1」：%2（答：否）").arg(caption, text));
    // Always answers no, so an action that waits for confirmation is skipped.
    return false;
}

std::optional<QString> UnattendedPrompter::input(const QString& caption, const QString& label, const QString&,
                                                 bool) {
    note(QStringLiteral("输入框「%1」：%2（已取消）").arg(caption, label));
    return std::nullopt;
}

QString UnattendedPrompter::openFile(const QString& caption, const QString&, const QString&) {
    note(QStringLiteral("打开文件「%1」（已取消）").arg(caption));
    return {};
}

QString UnattendedPrompter::saveFile(const QString& caption, const QString&, const QString&) {
    note(QStringLiteral("保存文件「%1」（已取消）").arg(caption));
    return {};
}

QString UnattendedPrompter::folder(const QString& caption, const QString&) {
    note(QStringLiteral("选择文件夹「%1」（已取消）").arg(caption));
    return {};
}

// Without an application object nothing is installed and the guard does nothing; the destructor
// checks the same.
ModalWindowGuard::ModalWindowGuard(UnattendedPrompter& prompter) : prompter_(prompter) {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

ModalWindowGuard::~ModalWindowGuard() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void ModalWindowGuard::allow(QWidget* window) {
    window->setProperty(kAllowed, true);
}

bool ModalWindowGuard::eventFilter(QObject* watched, QEvent* event) {
    // Acts only on Show events of widgets; every other event passes untouched.
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    // Child widgets, non-modal windows and windows passed to allow are left alone.
    if (!window->isWindow() || !window->isModal() || window->property(kAllowed).toBool())
        return false;
    // The note names the window by its title, else by its object name, else by its class name.
    QString name = window->windowTitle();
    if (name.isEmpty())
        name = window->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(window->metaObject()->className());
    prompter_.note(QStringLiteral("窗口「%1」（已关闭）").arg(name));
    // Closed from the event loop the window runs in: exec() has not started
    // its loop yet while the window is being shown.
    QTimer::singleShot(0, window, [window] {
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->reject();
        else
            window->close();
    });
    // Returning false lets the show go ahead; the close comes afterwards.
    return false;
}

int finishUnattended(const UnattendedPrompter& prompter, int code) {
    const QStringList& seen = prompter.unexpected();
    if (!seen.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(QStringLiteral("意外的提示（%1 条）：").arg(seen.size())));
        for (const QString& line : seen)
            std::fprintf(stderr, "  %s\n", qPrintable(line));
    }
    // A failing code is returned as it is; otherwise unexpected lines turn success into 2.
    if (code != 0)
        return code;
    return seen.isEmpty() ? 0 : 2;
}

} // namespace vd
