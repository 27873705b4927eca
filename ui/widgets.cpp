#include "ui/widgets.h"

#include <QToolButton>

namespace vd {

QToolButton* toolButton(const QString& objectName, const QString& caption, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    return button;
}

} // namespace vd
