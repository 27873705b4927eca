#pragma once

#include <QStringList>

namespace vd {

// Command-line tasks that run without a window:
//   --demo   fill a new shop with a small demo history
//   --scale  fill a new shop with the large shop of the speed targets
// Both create the databases when they are missing, print a one-line summary
// and end the program.

// True when the command line asks for one of them.
bool isCliTask(int argc, char** argv);

// Runs the task named on the command line (the program folder is already
// set); the program's exit code.
int runCliTask(const QStringList& arguments);

} // namespace vd
