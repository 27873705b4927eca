#pragma once

#include <QString>

// Folders, short waits and the mail link: the helpers that talk to the desktop.
namespace vd {

// The system's temporary folder, with a trailing "/".
QString GetTempDirectory();

// Creates the folder `S` + `sub` unless `S` already holds a folder named exactly
// `sub`. A failure to create is ignored: the caller finds out when it uses the
// folder.
void mycreate(const QString& S, const QString& sub);

// Waits `MSecs` milliseconds while the application keeps handling its events
// (repaints, clicks, timers). Returns at once for zero or less.
void Delay(int MSecs);

// Opens the desktop's mail program on "mailto:" + ead + "?subject=" + s1 +
// "&Body=" + s3, the parts inserted as given. Returns whether the desktop took it.
bool contactus(const QString& ead, const QString& s1, const QString& s3);

} // namespace vd
