#pragma once

#include <functional>

namespace vd {

class Prompter;

// Runs one user action (a button, a menu command, a double click) so that no
// exception reaches the event loop. Text still being typed into the focused
// number box is taken first, as if the box had been left. A DbError shows its short text for the
// operator, never the statement or the bound values; any other exception shows
// its own short message. The detail goes to the log. Returns true when the
// action ran to its end.
bool runAction(Prompter& prompter, const std::function<void()>& action) noexcept;

// The slot for connect() of a user action: calls `method` on `object` through
// runAction.
//
//   connect(save, &QPushButton::clicked, this, actionSlot(prompter_, this, &Screen::save));
template <typename Object, typename Method>
auto actionSlot(Prompter& prompter, Object* object, Method method) {
    return [&prompter, object, method] { runAction(prompter, [object, method] { (object->*method)(); }); };
}

} // namespace vd
