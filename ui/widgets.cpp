/*
 * Builds the buttons and date pickers that screens share, each owned by the given parent and named
 * so code can find it by its object name.
 */
#include "ui/widgets.h"

#include <QDateEdit>
#include <QPushButton>
#include <QToolButton>

namespace vd {

QPushButton* pushButton(const QString& objectName, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    return button;
}

QToolButton* toolButton(const QString& objectName, const QString& caption, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // With auto-raise the button shows its frame only under the mouse, which keeps the tool row
    // flat.
    button->setAutoRaise(true);
    return button;
}

QDateEdit* periodDateEdit(const QString& objectName, const QDate& day, QWidget* parent) {
    auto* edit = new QDateEdit(day, parent);
    edit->setObjectName(objectName);
    edit->setCalendarPopup(true);
    // A fixed format, whatever the system locale.
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setMinimumWidth(120);
    return edit;
}

} // namespace vd
