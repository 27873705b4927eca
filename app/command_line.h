#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace vd {

// The program's command line:
//   --home DIR          the program folder (util/program_folder.h)
//   --demo, --scale, --verify   tasks without a window (app/cli_tasks.h)
//   --screenshots DIR   every screen rendered to PNG files, nobody at the screen
//   -h, --help          the options; -v, --version the version
// Anything else is refused: the program does not start on a command line it
// does not understand.
struct CommandLine {
    enum class Task { Window, Screenshots, Demo, Scale, Verify };

    Task task = Task::Window;
    QString screenshots; // the folder of --screenshots

    bool runsWithoutWindow() const {
        return task == Task::Demo || task == Task::Scale || task == Task::Verify;
    }

    // True when the raw command line (program name first) needs no display: a
    // task, --help, --version, or a line that is refused anyway. Decided before
    // any application object exists; a line that does not parse but holds a
    // single-dash option is left to the windowed start, where Qt takes its own
    // options (-platform, -style) out first and process() refuses what is left.
    static bool needsNoWindow(const QStringList& arguments);

    // Reads the application's arguments. --help and --version print to standard
    // output and end the process with exit code 0; an unknown option or a
    // missing value ends it with the reason on standard error and exit code 1.
    static CommandLine process(const QCoreApplication& app);
};

} // namespace vd
