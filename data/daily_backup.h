#pragma once

#include "data/db_backup.h"
#include "data/db_config.h"
#include "util/atomic_file.h"

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>
#include <vector>

// The automatic backup of the shop's data, once a day: at the first start of a
// day both databases are copied with SQLite's online backup into the backup
// folder as "yyyy-MM-dd.db" with "yyyy-MM-dd.piclib.db" beside it, each copy is
// checked, and the folder keeps the 14 most recent daily copies and the latest
// copy of each of the 12 most recent months. What happened is kept in
// syslib/backup.ini, for the status line and to know when the next is due. A
// database on a PostgreSQL server is backed up by the server's own means.
namespace vd::daily_backup {

// The folder the copies go to: the parameter `autopath`, else backup/ in the
// program folder. Absolute.
QString folder();
QString defaultFolder();

// "2024-03-05.db" for that day.
QString copyName(const QDate& day);
// The day of one of our copies' file names ("2024-03-05.db"); nothing for any
// other name, the picture copies included.
std::optional<QDate> dayOf(const QString& fileName);

// One day's copy in the backup folder, with its picture copy's size counted in.
struct Copy {
    QDate day;
    QString file; // the main database's copy
    qint64 bytes = 0;
};
// Our copies in `folder`, the newest first.
std::vector<Copy> copies(const QString& folder);

// How many copies stay.
struct Retention {
    int daily = 14;   // the most recent copies
    int monthly = 12; // the latest copy of each of the most recent months
};
// The days among `days` whose copies go under `retention`, oldest first.
QList<QDate> daysToRemove(QList<QDate> days, const Retention& retention = {});
// Removes the copies (with their picture copies) that the retention lets go;
// nothing else in the folder is touched. Returns the files removed.
QStringList prune(const QString& folder, const Retention& retention = {});

// What became of the backups so far (syslib/backup.ini).
struct State {
    QDate lastAttempt; // the day of the last run, good or not
    QDate lastGood;    // the day of the last copy that passed its check
    QString failure;   // why the last run failed; empty when it did not
};
QString stateFile();
State readState(const QString& file = stateFile());
WriteResult writeState(const State& state, const QString& file = stateFile());

// A backup is due at the first start of a day: when none was tried that day.
// A clock set back makes it due too (the last attempt is not today).
bool isDue(const State& state, const QDate& today);

// The line the status bar and the system page show.
struct Status {
    QString text;       // "最近备份：2024-03-05", or "数据备份由数据库服务器负责"
    bool alarm = false; // the last good copy is older than 7 days, there is none, or the last run failed
    QString detail;     // the failure, or where the copies are
};
Status status(const State& state, const QDate& today, bool onServer, const QString& folder = {});

// What one run did.
struct Outcome {
    enum class Result { Done, Failed, NotDue, Cancelled };
    Result result = Result::NotDue;
    QString file;        // the copy written (Done)
    QString error;       // why it failed (Failed)
    QStringList removed; // old copies let go (Done)
};

// Everything a run needs, taken on the user-interface thread.
struct Job {
    DbConfig config;
    QString folder;
    QDate today;
    QString stateFile;
    Retention retention;
};
Job jobForToday(const DbConfig& config, const QDate& today);

// Runs the backup when it is due: the copy, its check, the retention and the
// state. Safe on another thread beside an open data module: it uses
// connections and files of its own and nothing of the program folder's
// settings. Two programs of one shop starting together back up once. Never
// throws. `cancel`, once set, stops the copy and leaves nothing behind, the
// state included: the next start tries again.
Outcome run(const Job& job, const std::atomic<bool>* cancel = nullptr);

} // namespace vd::daily_backup

Q_DECLARE_METATYPE(vd::daily_backup::Outcome)
