#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace vd {

class Clock;
class Prompter;
class Database;

struct ExitBackupOptions {
    bool mdbback = false; // back up at every exit
    bool showtip = false; // ask first
    QString path;         // the backup folder
};

// "2016-7-20(9-5-3).db": the moment of the exit, numbers without leading zeros.
QString exitBackupFileName(const QDateTime& moment);

// Copies the main database into `target`; false with the reason on failure.
using DatabaseCopier = std::function<bool(const QString& target, QString* error)>;

// The backup run when the main window closes. It never prevents closing; it
// returns the file written, or an empty text when nothing was copied.
QString exitBackup(const ExitBackupOptions& options, Prompter& prompter, const QDateTime& now,
                   const DatabaseCopier& copy);

// Reads the options from the parameters file and backs the main database up,
// with the picture database beside it ("….piclib.db").
// A shared PostgreSQL server is backed up by the server's own means: skipped.
void runExitBackup(Database& dm, Prompter& prompter, const Clock& clock);

} // namespace vd
