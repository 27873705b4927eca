#pragma once

#include <QString>

class QToolButton;
class QWidget;

namespace vd {

// A text-only, flat tool button of a screen's tool row, found by `objectName`.
QToolButton* toolButton(const QString& objectName, const QString& caption, QWidget* parent);

} // namespace vd
