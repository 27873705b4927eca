#pragma once

#include <QString>

// Folders and short waits.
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

} // namespace vd
