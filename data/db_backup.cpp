#include "db_backup.h"

#include "data/data_module.h"
#include "data/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <sqlite3.h>

namespace vd {

namespace {

bool fail(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}

bool copyDatabaseFile(const QString& sourceFile, const QString& target, QString* error) {
    const auto fail = [error](const QString& why) { return vd::fail(error, why); };
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);

    sqlite3* source = nullptr;
    const QByteArray sourcePath = QFile::encodeName(sourceFile);
    // A connection of its own: reading the source never disturbs the data
    // module's prepared statements or an open transaction.
    const QString sourceName = QDir::toNativeSeparators(sourceFile);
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

} // namespace

bool backupDatabase(Database& dm, const QString& target, QString* error, Db db) {
    if (dm.config().backend != Backend::Sqlite)
        return fail(error, QStringLiteral("数据库位于服务器上，请使用服务器的备份功能"));
    return copyDatabaseFile(db == Db::Pic ? dm.config().picFile : dm.config().mainFile, target, error);
}

QString restoreProblem(Database& dm, const QString& file) {
    if (dm.config().backend != Backend::Sqlite)
        return QStringLiteral("数据库位于服务器上，请使用服务器的备份功能");
    const QFileInfo candidate(file);
    if (!candidate.isFile())
        return QStringLiteral("文件不存在");
    if (candidate.canonicalFilePath() == QFileInfo(dm.config().mainFile).canonicalFilePath())
        return QStringLiteral("这是正在使用的数据库");
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(file);
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return why;
    }
    const auto text = [db](const char* sql, QString* value) {
        sqlite3_stmt* statement = nullptr;
        bool ok = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK;
        if (ok) {
            const int rc = sqlite3_step(statement);
            ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
            *value = rc == SQLITE_ROW
                         ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
                         : QString();
        }
        sqlite3_finalize(statement);
        return ok;
    };
    QString problem;
    QString value;
    if (!text("PRAGMA quick_check", &value) || value != QStringLiteral("ok")) {
        problem = QStringLiteral("不是完好的数据库文件：%1")
                      .arg(value.isEmpty() ? QString::fromUtf8(sqlite3_errmsg(db)) : value);
    } else {
        for (const schema::Table& table : schema::standardTables()) {
            if (table.db != Db::Main)
                continue;
            const QByteArray sql =
                QByteArrayLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '") +
                table.name + "'";
            if (!text(sql.constData(), &value) || value != QStringLiteral("1")) {
                problem = QStringLiteral("缺少数据表 %1").arg(QString::fromLatin1(table.name));
                break;
            }
        }
    }
    if (problem.isEmpty()) {
        const QByteArray sql =
            QByteArrayLiteral("SELECT version FROM ") + schema::kVersionTable + " WHERE part = 'main'";
        if (!text(sql.constData(), &value) || value.toInt() < 1)
            problem = QStringLiteral("没有数据库版本");
        else if (value.toInt() > schema::kMainVersion)
            problem = QStringLiteral("数据库由更新版本的程序建立（版本 %1）").arg(value);
    }
    if (problem.isEmpty() &&
        (!text("SELECT count(*) FROM admin WHERE whatdo = 0", &value) || value.toInt() < 1))
        problem = QStringLiteral("没有系统管理员");
    sqlite3_close(db);
    return problem;
}

bool restoreDatabase(Database& dm, const QString& source, QString* error) {
    if (dm.config().backend != Backend::Sqlite)
        return fail(error, QStringLiteral("数据库位于服务器上，请使用服务器的备份功能"));
    if (dm.inTransaction())
        return fail(error, QStringLiteral("数据库正在写入"));
    // The data module's statements hold no read transaction while the file is replaced.
    dm.clearStatementCache();
    sqlite3* live = nullptr;
    sqlite3* from = nullptr;
    QString why;
    const QByteArray livePath = QFile::encodeName(dm.config().mainFile);
    const QByteArray fromPath = QFile::encodeName(source);
    if (sqlite3_open_v2(livePath.constData(), &live, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        why = QString::fromUtf8(sqlite3_errmsg(live));
    } else if (sqlite3_open_v2(fromPath.constData(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        why = QString::fromUtf8(sqlite3_errmsg(from));
    } else {
        sqlite3_busy_timeout(live, dm.config().lockWaitMs);
        // One step for the whole file: the live database takes every page in a
        // single write transaction, which is rolled back when the step fails.
        // Every connection to the file, the data module's among them, sees the
        // restored data from its next statement on.
        sqlite3_backup* backup = sqlite3_backup_init(live, "main", from, "main");
        if (!backup) {
            why = QString::fromUtf8(sqlite3_errmsg(live));
        } else {
            const int rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE)
                why = QString::fromUtf8(sqlite3_errstr(rc));
        }
    }
    sqlite3_close(from);
    sqlite3_close(live);
    dm.clearStatementCache();
    return why.isEmpty() || fail(error, why);
}

} // namespace vd
