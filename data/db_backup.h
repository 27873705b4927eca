#pragma once

#include <QString>

namespace vd {

class Database;

// Copies the open main SQLite database into `target` with SQLite's online
// backup, so the copy is consistent even while the program writes. The copy is
// made beside the target and renamed over it when complete; an existing file of
// that name is replaced. False with the reason when it fails.
bool backupDatabase(Database& dm, const QString& target, QString* error);

} // namespace vd
