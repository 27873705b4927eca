#pragma once

#include <QString>
#include <QStringList>

// The program folder holds syslib/, the settings files, the pages and the receipt
// files. It is the folder of the executable unless `--home DIR` or VIPDESK_HOME
// names another one (an installed copy keeps its data in the user's data folder,
// tests run in a temporary folder).
namespace vd {

// The program folder, always with a trailing "/".
QString getpath();

// Overrides the program folder for the rest of the process (tests, --home).
void setProgramFolder(const QString& folder);

// Picks the folder from the command line ("--home DIR" or "--home=DIR"), then from
// VIPDESK_HOME, else the executable's folder. Returns it with a trailing "/".
QString resolveProgramFolder(const QStringList& arguments);

// A path below the program folder, e.g. programPath("syslib/syslib.db").
QString programPath(const QString& relative);

} // namespace vd
