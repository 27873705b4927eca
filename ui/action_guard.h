#pragma once

#include <functional>

namespace vd {

class Prompter;

// Runs one user action (a button, a menu command, a double click) so that no
// exception reaches the event loop. A DbError shows its short text for the
// operator, never the statement or the bound values; any other exception shows
// its own short message. The detail goes to the log. Returns true when the
// action ran to its end.
bool runAction(Prompter& prompter, const std::function<void()>& action) noexcept;

} // namespace vd
