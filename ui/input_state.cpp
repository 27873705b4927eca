#include "ui/input_state.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vd {

QStringList inputState(const QWidget& root) {
    QStringList state;
    // The editors inside spin, date and editable combo boxes are line edits
    // of their own, so their text is read with the line edits.
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        if (const auto* line = qobject_cast<const QLineEdit*>(widget))
            state << QStringLiteral("e:") + line->text();
        else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
            state << QStringLiteral("c:%1:%2").arg(combo->currentIndex()).arg(combo->currentText());
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
                 button && button->isCheckable())
            state << (button->isChecked() ? QStringLiteral("b:1") : QStringLiteral("b:0"));
        else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
            state << QStringLiteral("p:") + plain->toPlainText();
        else if (const auto* rich = qobject_cast<const QTextEdit*>(widget))
            state << QStringLiteral("t:") + rich->toPlainText();
    }
    return state;
}

} // namespace vd
