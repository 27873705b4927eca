#pragma once

#include "app/command_line.h"

namespace vd {

class Prompter;

// Command-line tasks that run without a window:
//   --demo   fill a new shop with a small demo history
//   --scale  fill a new shop with the large shop of the speed targets
//   --verify run the data check and print what it found
// They create the databases when they are missing, print what they did and
// end the program. Nobody is at the screen: whatever they would show goes
// to the given prompter, which answers by itself.

// The exit code of --verify when the check found something; 1 is a check that
// could not run.
constexpr int kVerifyFoundProblems = 3;

// Runs the task (--demo, --scale or --verify; the program folder is already
// set); the program's exit code.
int runCliTask(CommandLine::Task task, Prompter& prompter);

} // namespace vd
