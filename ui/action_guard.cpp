#include "ui/action_guard.h"

#include "data/db_error.h"
#include "util/prompter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLoggingCategory>
#include <QString>
#include <exception>

namespace vd {
namespace {
Q_LOGGING_CATEGORY(lcAction, "vipdesk.action")

// Showing the message must not throw either: a failing prompter only logs.
void show(Prompter& prompter, const QString& text) noexcept {
    try {
        prompter.error(text);
    } catch (...) {
        qCWarning(lcAction) << "could not show:" << text;
    }
}
// A number box that still has the focus takes its typed text as if it had been
// left, so that the action reads the figure the box shows from then on: a
// tool button never takes the focus, and a text that is no number yet (an
// emptied box, a lone "-") goes back to the box's value.
void commitTypedNumber() {
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (auto* box = qobject_cast<QAbstractSpinBox*>(widget)) {
            box->interpretText();
            return;
        }
    }
}
} // namespace

bool runAction(Prompter& prompter, const std::function<void()>& action) noexcept {
    try {
        commitTypedNumber();
        action();
        return true;
    } catch (const DbError& error) {
        qCWarning(lcAction) << error.detail();
        show(prompter, error.text());
    } catch (const std::exception& error) {
        qCWarning(lcAction) << error.what();
        show(prompter, QString::fromUtf8(error.what()));
    } catch (...) {
        show(prompter, QStringLiteral("操作未能完成：发生了未知错误"));
    }
    return false;
}

} // namespace vd
