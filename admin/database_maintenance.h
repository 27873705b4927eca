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

    // Replaces the live main database with the chosen file. The file is checked
    // first; the live data is then backed up into syslib/, replaced in one
    // step, and its schema upgraded. Any failure leaves the live data as it was.
    MaintenanceOutcome restore(const QString& candidate, const QDateTime& now);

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
