#pragma once

#include <QStringList>

namespace vd {

class Prompter;

// Command-line tasks that run without a window:
//   --demo   fill a new shop with a small demo history
//   --scale  fill a new shop with the large shop of the speed targets
// Both create the databases when they are missing, print a one-line summary
// and end the program. Nobody is at the screen: whatever they would show goes
// to the given prompter, which answers by itself.

// True when the command line asks for one of them.
bool isCliTask(int argc, char** argv);

// Runs the task named on the command line (the program folder is already
// set); the program's exit code.
int runCliTask(const QStringList& arguments, Prompter& prompter);

} // namespace vd
