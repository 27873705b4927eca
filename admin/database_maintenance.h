#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace vd {

class Clock;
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

// Clears old transaction history: the rows of the tables below that are older
// than the chosen moment. Members, balances and points stay.
//
// The work goes in short batches, each its own transaction of about
// `Batching::target`, so that the other counters post between them instead of
// waiting for the whole clearing. Every batch leaves the shop whole: an
// order goes with its lines, and a member's running history (points and balance, see
// Chain) loses its rows before the moment together with the change of the
// member's latest such row into a carry-forward row, so the history that is
// kept still starts at 0 and ends at the member's figure.
//
// A clearing is written down in `clearlog` before its first batch, with the
// step under way and how far it got, and marked finished after its last: one
// that was cut short (the program killed, the power gone, a failure) is
// continued from there by the next clearing, whatever moment that one was
// asked for (pending()).
class HistoryClearing {
public:
    // A history whose rows carry a running figure: per card, in the order of
    // `id`, each row starts (`start`) where the one before it ended (`end`),
    // and the last one ends at the member's figure. Clearing keeps, for each
    // card, the latest row before the moment as the new start of the history:
    // it becomes a carry-forward row from 0 to where that row ended, with the
    // serial number blanked and `note` set to `noteText` (and `remark`, when
    // set, blanked); every row before it goes.
    struct Chain {
        const char* table;
        const char* time;
        const char* card;
        const char* start;
        const char* change;
        const char* end;
        const char* serial;
        const char* note;
        const char* noteText;
        const char* remark = nullptr;
    };

    // One kind of record. `lines`, when set, names the table of the record's
    // lines (same `lsh`), which go in the same batch as their record; `chain`
    // marks a running history.
    struct Step {
        const char* table;
        const char* label; // what the report calls the rows
        const char* time;
        const char* lines = nullptr;
        const char* linesLabel = nullptr;
        const Chain* chain = nullptr;
    };
    // The cleared records in the order of clearing.
    static const std::vector<Step>& steps();

    struct Counts {
        // label and rows deleted: each step's lines, then its records
        std::vector<std::pair<QString, int>> deleted;
        int total() const;
    };

    // How long one batch may hold the database. A batch starts at `firstRows`
    // records (cards, for a running history) and grows or shrinks so that its
    // work before the commit takes about `target`, between 1 and `maxRows`.
    struct Batching {
        std::chrono::milliseconds target{200};
        int firstRows = 200;
        int maxRows = 20'000;
    };

    explicit HistoryClearing(Database& dm);
    HistoryClearing(Database& dm, const Clock& clock);

    void setBatching(const Batching& batching) { batching_ = batching; }

    // The moment of a clearing that was started and not finished, if any.
    std::optional<QDateTime> pending();

    // Finishes a clearing left unfinished, then deletes the history before
    // `before` (nothing more when the unfinished one reached as far). `progress`
    // hears (rows done, rows to do) after each batch, outside its transaction.
    // A failure (DbError, or whatever `progress` throws) stops between two
    // batches: what was committed stays, and the next clearing continues.
    Counts clear(const QDateTime& before, const std::function<void(int done, int total)>& progress = {});

    // The longest time one batch of the last clear() held the write lock.
    std::chrono::milliseconds longestBatch() const { return longestBatch_; }

    static QString report(const Counts& counts);

private:
    struct Run;
    struct Batch;
    void run(Run& run);
    Batch clearRecords(Run& run, const Step& step, int limit);
    Batch clearChain(Run& run, const Step& step, int limit);
    void remember(Run& run, const QString& step, const QString& mark);

    Database& dm_;
    const Clock& clock_;
    Batching batching_;
    std::chrono::milliseconds longestBatch_{0};
};

} // namespace vd
