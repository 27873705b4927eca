#pragma once

#include <QStringList>

class QWidget;

namespace vd {

// What the operator can change on a screen, as text: the text, choice, tick or
// date of every input inside `root`, in widget order. A screen keeps the state
// of its last load or save and compares it with the state now: a difference is
// input that is not saved yet.
QStringList inputState(const QWidget& root);

} // namespace vd
