#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vd {

class Database;

// What the operator reads after a backup or restore.
struct MaintenanceOutcome {
    bool ok = false;
    QString message;
};

// Backs up and restores the main SQLite database while the program runs. On a
// shared PostgreSQL server both are refused: the server has its own means.
class DatabaseBackup {
public:
    explicit DatabaseBackup(Database& dm);

    static QString serverText(); // "数据库位于服务器上，请使用服务器的备份功能"

    // "folder/yyyy-MM-dd.db": one backup per day and folder, the later replacing the earlier.
    static QString backupFileName(const QString& folder, const QDate& day);
    // The picture database's copy beside a backup: "yyyy-MM-dd.piclib.db".
    static QString pictureFileName(const QString& backupFile);

    // Copies the main database (and the picture database beside it) to `target`
    // with SQLite's online backup; "备份完毕", or "数据库备份失败：" and the reason.
    MaintenanceOutcome backup(const QString& target);

    // Replaces the live main database with the chosen file, and the picture
    // database with the photo file beside it (pictureFileName) when there is
    // one. Each file is copied into syslib/ and checked there first (refused
    // with "选择的数据库有错，请重新选择" and why); the live data is then kept
    // in syslib/ as "恢复前yyyy-MM-dd(HH-mm-ss).db" (with its photos beside),
    // replaced in one step, its schema upgraded and the program's own triggers
    // and indexes made again. Any failure leaves the live data as it was. The
    // success message says when no photo file was there.
    MaintenanceOutcome restore(const QString& candidate, const QDateTime& now);

    // The copies restores kept in `folder` (syslib/): how many restores left
    // one, and the size of all their files (photo copies included).
    struct SafetyCopies {
        int count = 0;
        qint64 bytes = 0;
        // "恢复前保留的数据库副本：3 份，共 2.1 GB（…）"
        QString text() const;
    };
    static SafetyCopies safetyCopies(const QString& folder);

    // Test seam: runs after the data was replaced and before the schema upgrade.
    void setAfterReplace(std::function<void()> hook) { afterReplace_ = std::move(hook); }

private:
    Database& dm_;
    std::function<void()> afterReplace_;
};

// Clears old transaction history: every table below, rows older than the
// chosen moment, in one transaction. Members, balances and points stay.
class HistoryClearing {
public:
    struct Step {
        const char* table;
        const char* label; // what the progress shows
        // The condition on the table's rows; one `?` for the moment.
        const char* condition;
    };
    // The cleared tables in the order of deletion: lines before their orders.
    static const std::vector<Step>& steps();

    struct Counts {
        std::vector<std::pair<QString, int>> deleted; // table and rows deleted, in step order
        int total() const;
    };

    explicit HistoryClearing(Database& dm);

    // Deletes the history before `before`. `progress` hears (steps done, steps)
    // after each step. Before the points history goes, each affected member's
    // latest row before the moment is kept as a carry-forward row, so the
    // remaining history still ends at the member's points.
    Counts clear(const QDateTime& before, const std::function<void(int done, int total)>& progress = {});

    static QString report(const Counts& counts);

private:
    Database& dm_;
};

} // namespace vd
