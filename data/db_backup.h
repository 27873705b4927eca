#pragma once

#include "data/data_module.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace vd {

// Told after each part of a copy: pages copied so far and pages in all.
using CopyProgress = std::function<void(int copied, int total)>;

// Copies the open main (or picture) SQLite database into `target` with SQLite's online
// backup, so the copy is consistent even while the program writes. The copy is
// made beside the target ("<target>.part") and renamed over it when complete;
// an existing file of that name is replaced. The copy is readable by its owner
// only. A copy that fails, or that `progress` interrupts by throwing, leaves
// neither the partial file nor its journal behind; one cut short by the end of
// the program is removed at the next start (removeUnfinishedCopies). False with
// the reason when it fails.
bool backupDatabase(Database& dm, const QString& target, QString* error, Db db = Db::Main,
                    const CopyProgress& progress = {});

// The picture database's copy beside a backup of the main database:
// "2024-03-05.db" -> "2024-03-05.piclib.db".
QString pictureBackupName(const QString& backupFile);

// Backs up the main database into `target` and the picture database beside it
// (pictureBackupName). False with the reason when either copy fails.
bool backupShop(Database& dm, const QString& target, QString* error);

// The same for the SQLite files `config` names, without the data module: safe
// on another thread while the program works, since every copy reads through a
// connection of its own. `progress` hears each part of both copies and may
// stop them by throwing.
bool backupShop(const DbConfig& config, const QString& target, QString* error,
                const CopyProgress& progress = {});

// SQLite's full integrity check of a finished copy, opened read-only: true when
// it reports "ok"; false with what it found, or why the copy could not be read.
bool checkBackupCopy(const QString& file, QString* error);

// What became of preparing a file for a restore.
struct RestorePreparation {
    enum class Outcome { Ready, Unfit, Failed };
    Outcome outcome = Outcome::Failed;
    // Unfit: why the file cannot be used, a whole sentence that begins with the
    // subject given ("备份文件由更新版本的程序生成（…）", "备份文件中缺少数据表 member
    // 的字段 tel", "备份文件含有本程序以外的数据库对象：…", "备份文件不是数据库文件").
    // Failed: why the work copy could not be made (a full disk, for instance).
    QString text;

    bool ready() const { return outcome == Outcome::Ready; }
};

// Makes a file from outside ready to replace the live main or picture
// database: copies it page by page into `work` (nothing in it runs), and
// checks the copy: a sound SQLite file in UTF-8 of a schema version this
// program knows, holding exactly the program's own schema for that version
// (schema_check.h) and, for the main database, a system administrator. A copy
// of another page size than the live file's is converted. `work` is removed
// unless it is ready.
RestorePreparation prepareRestore(Database& dm, Db db, const QString& file, const QString& work,
                                  const QString& subject);

// Replaces the content of the live main (or picture) database with `source`
// through SQLite's online backup, in one write transaction: on failure the live
// data stays as it was. The open data module reads the restored data from its
// next statement on. The caller prepares the file first (prepareRestore) and
// upgrades the schema afterwards. False with the reason when it fails.
bool restoreDatabase(Database& dm, const QString& source, QString* error, Db db = Db::Main);

// Removes what copies cut short left behind (a program killed in the middle of
// a backup or restore): the partial files ("….db.part") with their journals,
// wherever the copies were noted, and any in the database folder and in
// `folders`. A partial file that another program is still writing is kept.
// Does nothing on PostgreSQL.
void removeUnfinishedCopies(const DbConfig& config, const QStringList& folders = {});

} // namespace vd
