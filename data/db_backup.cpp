#include "db_backup.h"

#include "data/data_module.h"
#include "data/schema.h"
#include "data/schema_check.h"
#include "util/atomic_file.h"
#include "util/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

namespace vd {

namespace {

// Pages copied per step of a backup: the source is locked only for a step.
constexpr int kPagesPerStep = 256;

const char* const kJournals[] = {"-journal", "-wal", "-shm"};

bool fail(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}

QString serverText() {
    return QStringLiteral("数据库位于服务器上，请使用服务器的备份功能");
}

// ---- copies in progress ----------------------------------------------------

// Partial files of copies in progress are noted in the database folder, so that
// those of a program that was killed can be found at the next start wherever
// they were being written.
QString unfinishedList(const DbConfig& config) {
    return QFileInfo(config.mainFile).dir().filePath(QStringLiteral("unfinished-copies.txt"));
}

QStringList notedCopies(const QString& list) {
    QFile file(list);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList paths;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty())
            paths << QFile::decodeName(line.trimmed());
    return paths;
}

// Best effort: a list that cannot be written (a full disk) leaves the partial
// files to the sweep of the known folders.
void noteCopies(const QString& list, QStringList paths) {
    paths.removeDuplicates();
    if (paths.isEmpty()) {
        QFile::remove(list);
        return;
    }
    QByteArray bytes;
    for (const QString& path : paths)
        bytes += QFile::encodeName(path) + '\n';
    if (!writeFileAtomically(list, bytes, FileAccess::OwnerOnly))
        qWarning("Could not note the copies in progress in %s", qPrintable(list));
}

void removeWithJournals(const QString& path) {
    QFile::remove(path);
    for (const char* journal : kJournals)
        QFile::remove(path + QLatin1String(journal));
}

// The partial file of one copy: noted while the copy runs; removed with its
// journals when the copy ends, whichever way (a finished copy has been renamed
// by then).
class PartialFile {
public:
    PartialFile(QString list, QString path) : list_(std::move(list)), path_(std::move(path)) {
        removeWithJournals(path_);
        noteCopies(list_, notedCopies(list_) << path_);
    }
    ~PartialFile() {
        removeWithJournals(path_);
        QStringList noted = notedCopies(list_);
        noted.removeAll(path_);
        noteCopies(list_, noted);
    }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    const QString& path() const { return path_; }

private:
    QString list_;
    QString path_;
};

// ---- SQLite handles ---------------------------------------------------------

// A connection of its own to one file, closed on every way out.
class File {
public:
    // Read-only files are opened as foreign ones: nothing in their schema may
    // call a function with side effects, and the schema itself cannot be
    // changed through the connection.
    File(const QString& path, int flags) {
        result_ = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr);
        if (result_ == SQLITE_OK) {
            sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
            sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        }
    }
    ~File() { sqlite3_close_v2(db_); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool opened() const { return result_ == SQLITE_OK; }
    sqlite3* handle() const { return db_; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(db_)); }
    int errorCode() const { return sqlite3_errcode(db_); }
    void close() {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }

    // Every row of a statement with at most one text parameter, each column as
    // text (NULL as a null QString). Throws DbError when it fails.
    std::vector<QStringList> rows(const QString& sql, const QString& argument = QString()) const {
        sqlite3_stmt* statement = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
            throw DbError(error(), sql);
        const QByteArray value = argument.toUtf8();
        if (!argument.isNull() && sqlite3_bind_parameter_count(statement) > 0)
            sqlite3_bind_text(statement, 1, value.constData(), int(value.size()), SQLITE_STATIC);
        std::vector<QStringList> out;
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const auto* cell = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                row << (cell ? QString::fromUtf8(cell) : QString());
            }
            out.push_back(row);
        }
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE)
            throw DbError(error(), sql);
        return out;
    }
    // The first column of the first row; a null QString when there is none.
    QString value(const QString& sql, const QString& argument = QString()) const {
        const auto all = rows(sql, argument);
        return all.empty() || all.front().isEmpty() ? QString() : all.front().front();
    }
    bool exec(const char* sql) const {
        return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    sqlite3* db_ = nullptr;
    int result_ = SQLITE_ERROR;
};

class BackupRun {
public:
    BackupRun(sqlite3* to, sqlite3* from) : backup_(sqlite3_backup_init(to, "main", from, "main")) {}
    ~BackupRun() { finish(); }
    BackupRun(const BackupRun&) = delete;
    BackupRun& operator=(const BackupRun&) = delete;

    sqlite3_backup* get() const { return backup_; }
    void finish() {
        if (backup_)
            sqlite3_backup_finish(backup_);
        backup_ = nullptr;
    }

private:
    sqlite3_backup* backup_;
};

// Copies `sourceFile` page by page into `target` through "<target>.part".
bool copyDatabaseFile(const DbConfig& config, const QString& sourceFile, const QString& target,
                      const CopyProgress& progress, QString* error) {
    const auto fail = [error](const QString& why) { return vd::fail(error, why); };
    const QString sourceName = QDir::toNativeSeparators(sourceFile);
    const QString targetName = QDir::toNativeSeparators(target);
    const PartialFile partial(unfinishedList(config), target + QStringLiteral(".part"));
    // Created readable by its owner only before a page goes in; SQLite's
    // journal beside it takes the same permissions.
    if (!createOwnerOnlyFile(partial.path()))
        return fail(QStringLiteral("无法建立备份文件 %1：%2")
                        .arg(targetName, QString::fromLocal8Bit(std::strerror(errno))));
    // A connection of its own: reading the source never disturbs the data
    // module's prepared statements or an open transaction.
    File source(sourceFile, SQLITE_OPEN_READONLY);
    if (!source.opened())
        return fail(QStringLiteral("无法打开数据库文件 %1：%2").arg(sourceName, source.error()));
    sqlite3_busy_timeout(source.handle(), 5000);
    File dest(partial.path(), SQLITE_OPEN_READWRITE);
    if (!dest.opened())
        return fail(QStringLiteral("无法建立备份文件 %1：%2").arg(targetName, dest.error()));
    QString why;
    {
        BackupRun backup(dest.handle(), source.handle());
        if (!backup.get()) {
            why = dest.error();
        } else {
            int rc = SQLITE_OK;
            do {
                rc = sqlite3_backup_step(backup.get(), kPagesPerStep);
                if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                    sqlite3_sleep(20);
                else if (rc == SQLITE_OK && progress) {
                    const int total = sqlite3_backup_pagecount(backup.get());
                    progress(total - sqlite3_backup_remaining(backup.get()), total);
                }
            } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
            backup.finish();
            if (rc != SQLITE_DONE)
                why = QString::fromUtf8(sqlite3_errstr(rc));
        }
    }
    // The copy stands alone: no write-ahead log beside it.
    if (why.isEmpty() && !dest.exec("PRAGMA journal_mode=DELETE"))
        why = dest.error();
    dest.close();
    source.close();
    if (!why.isEmpty())
        return fail(QStringLiteral("把数据库文件 %1 复制到 %2 时出错：%3").arg(sourceName, targetName, why));
    if (std::rename(QFile::encodeName(partial.path()).constData(), QFile::encodeName(target).constData()) !=
        0)
        return fail(QStringLiteral("无法写入文件 %1：%2")
                        .arg(targetName, QString::fromLocal8Bit(std::strerror(errno))));
    return true;
}

// True while another connection writes `path` (a copy still running in
// another program): it holds the file's write lock.
bool beingWritten(const QString& path) {
    if (!QFileInfo::exists(path))
        return false;
    File file(path, SQLITE_OPEN_READWRITE);
    if (!file.opened())
        return false;
    const bool locked =
        sqlite3_exec(file.handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_BUSY;
    file.exec("ROLLBACK");
    return locked;
}

// The partial files in `folder` whose names match `patterns` (journals count
// for their file).
QStringList partialFilesIn(const QString& folder, const QString& pattern) {
    QStringList found;
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        return found;
    QStringList patterns{pattern};
    for (const char* journal : kJournals)
        patterns << pattern + QLatin1String(journal);
    const QDir dir(folder);
    for (const QString& name : dir.entryList(patterns, QDir::Files | QDir::Hidden | QDir::System)) {
        QString path = dir.filePath(name);
        for (const char* journal : kJournals)
            if (path.endsWith(QLatin1String(journal)))
                path.chop(int(std::strlen(journal)));
        found << path;
    }
    return found;
}

QString versionTableName(Db db) {
    return db == Db::Main ? QStringLiteral("main") : QStringLiteral("pic");
}

// Why the prepared copy `work` cannot replace the live database `db`, one
// reason a line, each going on from the file as its subject; empty when it can.
QString problemOf(const File& work, Db db) {
    const QString verdict = work.value(QStringLiteral("PRAGMA quick_check"));
    if (verdict != QLatin1String("ok"))
        return QStringLiteral("已损坏（完整性检查未通过）：%1").arg(verdict);
    const QString encoding = work.value(QStringLiteral("PRAGMA encoding"));
    if (encoding != QLatin1String("UTF-8"))
        return QStringLiteral("的文字编码是 %1，本程序的数据库只用 UTF-8").arg(encoding);
    const QString table = QString::fromLatin1(schema::kVersionTable);
    if (work.value(QStringLiteral("SELECT type FROM sqlite_master WHERE name = ?"), table) !=
        QLatin1String("table"))
        return QStringLiteral("不是本程序的数据库文件（缺少数据库版本）");
    const QString stored =
        work.value(QStringLiteral("SELECT version FROM %1 WHERE part = ?").arg(table), versionTableName(db));
    bool number = false;
    const int version = stored.toInt(&number);
    const int latest = db == Db::Main ? schema::kMainVersion : schema::kPicVersion;
    if (!number || version < 1)
        return QStringLiteral("中缺少数据库版本");
    if (version > latest)
        return QStringLiteral("由更新版本的程序生成（数据库版本 %1，本程序只支持到版本 %2），请先升级本程序")
            .arg(version)
            .arg(latest);
    const schema::Deviations deviations = schema::sqliteDeviations(
        [&work](const QString& sql, const QString& argument) { return work.rows(sql, argument); }, db,
        version);
    if (!deviations.foreign.isEmpty() || !deviations.missing.isEmpty()) {
        QStringList lines;
        for (const QString& line : deviations.text().split(u'\n'))
            lines << (line.startsWith(QStringLiteral("缺少")) ? QStringLiteral("中") + line : line);
        return lines.join(u'\n');
    }
    if (db == Db::Main &&
        work.value(QStringLiteral("SELECT count(*) FROM admin WHERE whatdo = 0")).toInt() < 1)
        return QStringLiteral("中缺少系统管理员");
    return {};
}

// The live database's page size, for a copy that is to replace it.
bool convertPageSize(const DbConfig& config, const QString& work, int pageSize, QString* error) {
    const QString converted =
        QFileInfo(work).dir().filePath(QStringLiteral("converted-") + QFileInfo(work).fileName());
    const PartialFile partial(unfinishedList(config), converted);
    if (!createOwnerOnlyFile(partial.path()))
        return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    {
        File from(work, SQLITE_OPEN_READONLY);
        if (!from.opened())
            return fail(error, from.error());
        // VACUUM INTO writes the new file with the page size asked for.
        const QByteArray sql = QStringLiteral("PRAGMA page_size = %1; VACUUM INTO '%2'")
                                   .arg(pageSize)
                                   .arg(QString(partial.path()).replace(u'\'', QStringLiteral("''")))
                                   .toUtf8();
        if (sqlite3_exec(from.handle(), sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail(error, from.error());
    }
    File check(partial.path(), SQLITE_OPEN_READONLY);
    if (!check.opened() || check.value(QStringLiteral("PRAGMA page_size")).toInt() != pageSize)
        return fail(error, QStringLiteral("页面大小未能转换为 %1").arg(pageSize));
    check.close();
    if (std::rename(QFile::encodeName(partial.path()).constData(), QFile::encodeName(work).constData()) != 0)
        return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

} // namespace

bool backupDatabase(Database& dm, const QString& target, QString* error, Db db,
                    const CopyProgress& progress) {
    if (dm.config().backend != Backend::Sqlite)
        return fail(error, serverText());
    return copyDatabaseFile(dm.config(), db == Db::Pic ? dm.config().picFile : dm.config().mainFile, target,
                            progress, error);
}

QString pictureBackupName(const QString& backupFile) {
    const QFileInfo info(backupFile);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".piclib.db"));
}

bool backupShop(Database& dm, const QString& target, QString* error) {
    return backupDatabase(dm, target, error) && backupDatabase(dm, pictureBackupName(target), error, Db::Pic);
}

bool backupShop(const DbConfig& config, const QString& target, QString* error, const CopyProgress& progress) {
    if (config.backend != Backend::Sqlite)
        return fail(error, serverText());
    return copyDatabaseFile(config, config.mainFile, target, progress, error) &&
           copyDatabaseFile(config, config.picFile, pictureBackupName(target), progress, error);
}

bool checkBackupCopy(const QString& file, QString* error) {
    const QString name = QDir::toNativeSeparators(file);
    if (!QFileInfo(file).isFile())
        return fail(error, QStringLiteral("备份文件 %1 不存在").arg(name));
    const File copy(file, SQLITE_OPEN_READONLY);
    if (!copy.opened())
        return fail(error, QStringLiteral("无法打开备份文件 %1：%2").arg(name, copy.error()));
    try {
        // Every problem found, one a row; a sound file gives the single row "ok".
        QStringList found;
        for (const QStringList& row : copy.rows(QStringLiteral("PRAGMA integrity_check")))
            found << row.value(0);
        if (found == QStringList{QStringLiteral("ok")})
            return true;
        return fail(error, QStringLiteral("备份文件 %1 未通过完整性检查：%2").arg(name, found.join(u'；')));
    } catch (const DbError& e) {
        return fail(error, QStringLiteral("备份文件 %1 未通过完整性检查：%2").arg(name, e.text()));
    }
}

RestorePreparation prepareRestore(Database& dm, Db db, const QString& file, const QString& work,
                                  const QString& subject) {
    using Outcome = RestorePreparation::Outcome;
    // Each line of the reason is a sentence about the file.
    const auto unfit = [&subject](const QString& why) {
        QStringList sentences;
        for (const QString& line : why.split(u'\n'))
            sentences << subject + line;
        return RestorePreparation{Outcome::Unfit, sentences.join(u'\n')};
    };
    if (dm.config().backend != Backend::Sqlite)
        return {Outcome::Failed, serverText()};
    const QFileInfo candidate(file);
    if (!candidate.isFile())
        return unfit(QStringLiteral("不存在"));
    for (const QString& live : {dm.config().mainFile, dm.config().picFile})
        if (candidate.canonicalFilePath() == QFileInfo(live).canonicalFilePath())
            return unfit(QStringLiteral("就是正在使用的数据库"));
    if (candidate.size() == 0)
        return unfit(QStringLiteral("是空文件"));
    {
        // Whether it is a database at all, before anything is copied.
        File probe(file, SQLITE_OPEN_READONLY);
        try {
            if (!probe.opened())
                return unfit(QStringLiteral("无法打开：") + probe.error());
            probe.value(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        } catch (const DbError& e) {
            return unfit(probe.errorCode() == SQLITE_NOTADB ? QStringLiteral("不是数据库文件")
                                                            : QStringLiteral("无法读取：") + e.text());
        }
    }
    // What the program's own schema is: a failure here is not the file's fault.
    try {
        schema::loadReference();
    } catch (const DbError& e) {
        return {Outcome::Failed, e.text()};
    }
    QString why;
    if (!copyDatabaseFile(dm.config(), file, work, {}, &why)) {
        removeWithJournals(work);
        return {Outcome::Failed, why};
    }
    // The copy is what gets checked and used: a file changed meanwhile
    // outside cannot slip anything past the check.
    try {
        const File copy(work, SQLITE_OPEN_READONLY);
        if (!copy.opened())
            throw DbError(copy.error());
        const QString problem = problemOf(copy, db);
        if (!problem.isEmpty()) {
            removeWithJournals(work);
            return unfit(problem);
        }
        const int pageSize = copy.value(QStringLiteral("PRAGMA page_size")).toInt();
        const int livePageSize = dm.scalar(QStringLiteral("PRAGMA page_size"), {}, db).toInt();
        if (pageSize != livePageSize && !convertPageSize(dm.config(), work, livePageSize, &why)) {
            removeWithJournals(work);
            return {Outcome::Failed, QStringLiteral("无法把%1的页面大小从 %2 转换为 %3：%4")
                                         .arg(subject)
                                         .arg(pageSize)
                                         .arg(livePageSize)
                                         .arg(why)};
        }
    } catch (const DbError& e) {
        removeWithJournals(work);
        return unfit(QStringLiteral("不是完好的数据库文件：") + e.text());
    }
    return {Outcome::Ready, {}};
}

bool restoreDatabase(Database& dm, const QString& source, QString* error, Db db) {
    if (dm.config().backend != Backend::Sqlite)
        return fail(error, serverText());
    if (dm.inTransaction(db))
        return fail(error, QStringLiteral("数据库正在写入"));
    // The data module's statements hold no read transaction while the file is replaced.
    dm.clearStatementCache();
    QString why;
    {
        File live(db == Db::Main ? dm.config().mainFile : dm.config().picFile, SQLITE_OPEN_READWRITE);
        File from(source, SQLITE_OPEN_READONLY);
        if (!live.opened()) {
            why = live.error();
        } else if (!from.opened()) {
            why = from.error();
        } else {
            sqlite3_busy_timeout(live.handle(), dm.config().lockWaitMs);
            // One step for the whole file: the live database takes every page in a
            // single write transaction, which is rolled back when the step fails.
            // Every connection to the file, the data module's among them, sees the
            // restored data from its next statement on.
            BackupRun backup(live.handle(), from.handle());
            if (!backup.get()) {
                why = live.error();
            } else {
                const int rc = sqlite3_backup_step(backup.get(), -1);
                backup.finish();
                if (rc != SQLITE_DONE)
                    why = QString::fromUtf8(sqlite3_errstr(rc));
            }
        }
    }
    dm.clearStatementCache();
    return why.isEmpty() || fail(error, why);
}

void removeUnfinishedCopies(const DbConfig& config, const QStringList& folders) {
    if (config.backend != Backend::Sqlite)
        return;
    const QString list = unfinishedList(config);
    // Only partial files are ever noted; nothing else is removed, whatever the list says.
    QStringList candidates = notedCopies(list).filter(QRegularExpression(QStringLiteral("\\.part$")));
    // Every partial file in the database folder is the program's own; elsewhere
    // only the partial files of its backups.
    candidates << partialFilesIn(QFileInfo(config.mainFile).absolutePath(), QStringLiteral("*.part"));
    for (const QString& folder : folders)
        candidates << partialFilesIn(folder, QStringLiteral("*.db.part"));
    candidates.removeDuplicates();
    QStringList kept;
    for (const QString& path : candidates) {
        if (beingWritten(path))
            kept << path;
        else
            removeWithJournals(path);
    }
    // Copies noted meanwhile by another program stay noted.
    QStringList noted = notedCopies(list);
    for (const QString& path : candidates)
        if (!kept.contains(path))
            noted.removeAll(path);
    noteCopies(list, noted);
}

} // namespace vd
