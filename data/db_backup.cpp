#include "db_backup.h"

#include "data/data_module.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <sqlite3.h>

namespace vd {

bool backupDatabase(Database& dm, const QString& target, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (dm.config().backend != Backend::Sqlite)
        return fail(QStringLiteral("数据库位于服务器上，请使用服务器的备份功能"));
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);

    sqlite3* source = nullptr;
    const QByteArray sourcePath = QFile::encodeName(dm.config().mainFile);
    // A connection of its own: reading the source never disturbs the data
    // module's prepared statements or an open transaction.
    const QString sourceName = QDir::toNativeSeparators(dm.config().mainFile);
    const QString targetName = QDir::toNativeSeparators(target);
    if (sqlite3_open_v2(sourcePath.constData(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(source));
        sqlite3_close(source);
        return fail(QStringLiteral("无法打开数据库文件 %1：%2").arg(sourceName, why));
    }
    sqlite3_busy_timeout(source, 5000);
    sqlite3* dest = nullptr;
    const QByteArray destPath = QFile::encodeName(partial);
    if (sqlite3_open_v2(destPath.constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(dest));
        sqlite3_close(dest);
        sqlite3_close(source);
        return fail(QStringLiteral("无法建立备份文件 %1：%2").arg(targetName, why));
    }
    QString why;
    sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
    if (!backup) {
        why = QString::fromUtf8(sqlite3_errmsg(dest));
    } else {
        int rc = SQLITE_OK;
        do {
            rc = sqlite3_backup_step(backup, 256);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                sqlite3_sleep(20);
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            why = QString::fromUtf8(sqlite3_errstr(rc));
    }
    // The copy stands alone: no write-ahead log beside it.
    if (why.isEmpty() &&
        sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        why = QString::fromUtf8(sqlite3_errmsg(dest));
    sqlite3_close(dest);
    sqlite3_close(source);
    if (!why.isEmpty()) {
        QFile::remove(partial);
        return fail(QStringLiteral("把数据库文件 %1 复制到 %2 时出错：%3").arg(sourceName, targetName, why));
    }
    if (std::rename(destPath.constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        return fail(QStringLiteral("无法写入文件 %1").arg(target));
    }
    return true;
}

} // namespace vd
