#include "data/database_internal.h"

#include "util/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace vd {

using namespace data_internal;

namespace {

// Whether this process may write to `path` (with its effective user, as the
// database files are opened).
bool isWritable(const QString& path) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

// SQLite's own handle of a Qt connection.
sqlite3* sqliteHandle(const QSqlDatabase& database) {
    const QVariant handle = database.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(handle.constData());
    return nullptr;
}

} // namespace

void Database::openSqlite(Connection& conn, const QString& file) {
    const QString folder = QFileInfo(file).absolutePath();
    const QString nativeFolder = QDir::toNativeSeparators(folder);
    if (!makePrivateFolder(folder))
        throw DbError(
            QStringLiteral("无法建立数据库文件夹 %1。请检查其上级文件夹的写入权限。").arg(nativeFolder), {},
            DbError::Kind::ReadOnly);
    // SQLite keeps its journal beside the database, so the folder must take new files.
    if (!isWritable(folder))
        throw DbError(
            QStringLiteral("%1 所在的文件夹 %2 不允许写入，程序无法保存任何数据（数据库要在这个文件夹里"
                           "建立日志文件）。请检查该文件夹的权限后再启动程序。")
                .arg(conn.place, nativeFolder),
            {}, DbError::Kind::ReadOnly);
    // A new database file is readable by its owner only; its journals follow it.
    createOwnerOnlyFile(file);
    sqlite3* handle = nullptr;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(dialect_.qtDriver()), conn.name);
        db.setDatabaseName(file);
        if (!db.open())
            throw failure(conn, db.lastError(), QStringLiteral("open %1").arg(file));
        handle = sqliteHandle(db);
    }
    if (handle) {
        // A file SQLite could only open for reading would fail at the first save.
        if (sqlite3_db_readonly(handle, "main") == 1)
            throw DbError(
                QStringLiteral("%1 只允许读取，程序无法保存任何数据。请检查该文件的写入权限后再启动程序。")
                    .arg(conn.place),
                {}, DbError::Kind::ReadOnly);
        // Waits for other programs' locks go through onBusy, which can say what it waits for.
        sqlite3_busy_handler(handle, &Database::waitForLock, &conn);
        conn.handle = handle;
    }
    // Readers never wait for the writer, and a committed sale survives a power cut.
    runDirect(conn, QStringLiteral("PRAGMA journal_mode=WAL"));
    runDirect(conn, QStringLiteral("PRAGMA synchronous=FULL"));
}

} // namespace vd
