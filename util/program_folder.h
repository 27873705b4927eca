#pragma once

#include <QString>
#include <QStringList>

// Two folders matter to the program:
//
// - The installation holds what ships with it: pages, style sheet, help and the
//   reminder library. A portable copy (the build tree's bin/, a copied folder)
//   has them beside the executable; an installed one has the files in
//   <prefix>/share/vipdesk and the library in <prefix>/lib/vipdesk.
// - The program folder holds what the shop owns: syslib/ with the databases,
//   the settings files, receipts, the generated member menu and its own copies
//   of the menu pages. It is `--home DIR` or VIPDESK_HOME when given, else the
//   executable's folder for a portable copy and the user's data folder
//   (~/.local/share/vipdesk) for an installed one.
namespace vd {

// The program folder, always with a trailing "/": the one set below, else
// the one the command line and environment choose (resolveProgramFolder).
QString getpath();

// Overrides the program folder for the rest of the process (tests, --home).
void setProgramFolder(const QString& folder);

// Picks the folder from the command line ("--home DIR" or "--home=DIR"), then from
// VIPDESK_HOME, else the installation's default (see above). With a trailing "/".
QString resolveProgramFolder(const QStringList& arguments);

// A path below the program folder, e.g. programPath("syslib/syslib.db").
QString programPath(const QString& relative);

// Where the shipped files are. Folders end with "/".
struct Installation {
    QString files;     // pages, style sheet, help
    QString libraries; // libremindpad.so
    bool portable = true;

    // The layout around an executable in `executableFolder`: files beside it
    // when its home page is there, else the installed layout when that has it;
    // when neither does, beside it (the missing files are reported on use).
    static Installation find(const QString& executableFolder);
};

// The running program's installation (found from the executable on first use).
Installation installation();

// Overrides the installation for the rest of the process (tests); an empty
// `files` goes back to the executable's.
void setInstallation(const Installation& installation);

// A shipped file, e.g. installedPath("style/amethyst.qss").
QString installedPath(const QString& relative);

// A shipped library by file name, e.g. installedLibrary("libremindpad.so").
QString installedLibrary(const QString& fileName);

// The shop's own copy of a shipped file it may edit (the menu pages): copied
// from the installation into the program folder when it is not there yet, never
// overwritten. Returns the copy, or the shipped file when no copy could be made.
QString shopCopy(const QString& relative);

} // namespace vd
