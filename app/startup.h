#pragma once

namespace vd {

// The program: options, look, database, first run, sign-in, main window.
int runApplication(int argc, char** argv);

} // namespace vd
