#pragma once

#include "data/data_module.h"

#include <QString>

namespace vd {

// Copies the open main (or picture) SQLite database into `target` with SQLite's online
// backup, so the copy is consistent even while the program writes. The copy is
// made beside the target and renamed over it when complete; an existing file of
// that name is replaced. False with the reason when it fails.
bool backupDatabase(Database& dm, const QString& target, QString* error, Db db = Db::Main);

// Why the SQLite file `file` cannot replace the live main database, or empty
// when it can: it must open as SQLite, pass a quick check, hold every standard
// table and at least one system administrator, have a schema version this
// program knows, and not be the live file itself.
QString restoreProblem(Database& dm, const QString& file);

// Replaces the content of the live main database with `source` through
// SQLite's online backup, in one write transaction: on failure the live data
// stays as it was. The open data module reads the restored data from its next
// statement on. The caller checks the file first (restoreProblem) and
// upgrades the schema afterwards. False with the reason when it fails.
bool restoreDatabase(Database& dm, const QString& source, QString* error);

} // namespace vd
