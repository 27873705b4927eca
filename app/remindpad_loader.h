#pragma once

namespace vd {

class Prompter;

// Loads the reminder library from the installation, calls its msgshow (the
// reminder editor, modal) and unloads it again.
void runRemindpad(Prompter& prompter);

} // namespace vd
