/*
 * Runs the daily backup on a worker thread. startIfDue checks the state and builds the day's job
 * on the calling thread, then hands it to a new thread. The worker posts its outcome back with a
 * queued call, so done() runs on this object's thread, clears running_ and emits the signals. A
 * ten-minute timer calls startIfDue again to catch a change of day. The destructor raises cancel_
 * and joins the thread.
 */
#include "app/daily_backup_run.h"

#include "data/data_module.h"
#include "util/clock.h"

#include <QDir>
#include <QTimer>

namespace vd {

DailyBackupRun::DailyBackupRun(Database& dm, const Clock& clock, QObject* parent)
    : QObject(parent), dm_(dm), clock_(clock) {
    // Registered so that Outcome can travel through queued connections.
    qRegisterMetaType<daily_backup::Outcome>();
    // A program left running past midnight backs up the new day too.
    dayWatch_ = new QTimer(this);
    // 10 × 60 × 1000 = 600000 ms. The timer only starts from startIfDue, so watching begins with
    // the first attempt.
    dayWatch_->setInterval(10 * 60 * 1000);
    connect(dayWatch_, &QTimer::timeout, this, [this] { startIfDue(); });
}

DailyBackupRun::~DailyBackupRun() {
    cancel_ = true;
    if (worker_.joinable())
        worker_.join();
}

bool DailyBackupRun::startIfDue() {
    // Without database files, neither the backup nor the timer ever starts.
    if (running_ || !dm_.dialect().hasDatabaseFiles())
        return false;
    dayWatch_->start();
    if (!daily_backup::isDue(daily_backup::readState(), clock_.today()))
        return false;
    if (worker_.joinable())
        worker_.join(); // the last run's thread, long over
    running_ = true;
    // The job is built before the thread starts, so the worker only uses its own copy. The worker
    // also gets a pointer to cancel_, which the destructor sets.
    worker_ = std::thread([this, job = daily_backup::jobForToday(dm_.config(), clock_.today())] {
        const daily_backup::Outcome outcome = daily_backup::run(job, &cancel_);
        // Queued, so done() runs on the user-interface thread instead of the worker.
        QMetaObject::invokeMethod(
            this, [this, outcome] { done(outcome); }, Qt::QueuedConnection);
    });
    return true;
}

daily_backup::Status DailyBackupRun::status() const {
    return daily_backup::status(daily_backup::readState(), clock_.today(), !dm_.dialect().hasDatabaseFiles(),
                                daily_backup::folder());
}

void DailyBackupRun::done(const daily_backup::Outcome& outcome) {
    running_ = false;
    // Only a failed run raises failed; every run, whatever its result, ends with finished.
    if (outcome.result == daily_backup::Outcome::Result::Failed) {
        qWarning("Daily backup failed: %s", qPrintable(outcome.error));
        emit failed(QStringLiteral("今天的自动备份没有成功：%1\n\n营业不受影响。请检查自动备份文件夹"
                                   "（系统设置 → 全局设置），或用“数据备份＆恢复”手动备份。")
                        .arg(outcome.error));
    }
    emit finished(outcome);
}

} // namespace vd
