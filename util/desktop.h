#pragma once

#include <QString>

// Folders and short waits.
namespace vd {

// The system's temporary folder, with a trailing "/".
QString tempFolder();

// Creates the folder `folder` + `name` unless `folder` already holds a folder named exactly
// `name`. A failure to create is ignored: the caller finds out when it uses the
// folder.
void createSubfolder(const QString& folder, const QString& name);

// Waits `milliseconds` milliseconds while the application keeps handling its events
// (repaints, clicks, timers). Returns at once for zero or less.
void waitWithEvents(int milliseconds);

} // namespace vd
