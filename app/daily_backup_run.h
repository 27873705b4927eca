#pragma once

#include "data/daily_backup.h"

#include <QObject>
#include <atomic>
#include <thread>

class QTimer;

namespace vd {

class Clock;
class Database;

// Runs the day's automatic backup (daily_backup.h) on a thread of its own, so
// the shop goes on working while the copy is made and checked. It is tried at
// the first start of a day and, for a program left running overnight, again
// once the day has changed. Whatever happens to it, nothing is thrown at the
// program: the outcome comes as a signal on the user-interface thread.
class DailyBackupRun : public QObject {
    Q_OBJECT
public:
    DailyBackupRun(Database& dm, const Clock& clock, QObject* parent = nullptr);
    // Stops a copy still running and waits for it; the next start tries again.
    ~DailyBackupRun() override;
    DailyBackupRun(const DailyBackupRun&) = delete;
    DailyBackupRun& operator=(const DailyBackupRun&) = delete;

    // Starts the backup when it is due and none runs; true when one started.
    bool startIfDue();
    bool running() const { return running_; }

    // The status line as of now.
    daily_backup::Status status() const;

signals:
    // A run has ended; the status may have changed.
    void finished(const vd::daily_backup::Outcome& outcome);
    // A run failed: told once, with the reason for the operator.
    void failed(const QString& message);

private:
    void done(const daily_backup::Outcome& outcome);

    Database& dm_;
    const Clock& clock_;
    QTimer* dayWatch_ = nullptr;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
};

} // namespace vd
