#include "data/database_internal.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>
#include <thread>

namespace vd {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

// Waits for another program's lock are shown after this long.
constexpr int kWaitNoticeMs = 500;

} // namespace

void Database::endWait(Connection& conn) noexcept {
    if (!conn.waitShown)
        return;
    conn.waitShown = false;
    tellWaitOver();
}

void Database::tellWaiting(const QString& text) noexcept {
    if (!observer_)
        return;
    try {
        observer_->waiting(text);
    } catch (...) {
        qWarning("Lock wait observer failed");
    }
}

void Database::tellWaitOver() noexcept {
    if (!observer_)
        return;
    try {
        observer_->waitOver();
    } catch (...) {
        qWarning("Lock wait observer failed");
    }
}

int Database::waitForLock(void* connection, int count) {
    Connection& conn = *static_cast<Connection*>(connection);
    Database& dm = *conn.owner;
    const steady_clock::time_point now = steady_clock::now();
    if (count == 0)
        conn.waitStart = conn.lastNotice = now;
    const auto waited = std::chrono::duration_cast<milliseconds>(now - conn.waitStart);
    if (waited >= dm.lockWait_.deadline || (dm.retryDeadline_ && now >= *dm.retryDeadline_) ||
        (dm.beginDeadline_ && now >= *dm.beginDeadline_))
        return 0; // give up: the statement fails with SQLITE_BUSY
    if (waited >= milliseconds(250) && now - conn.lastNotice >= milliseconds(250)) {
        conn.lastNotice = now;
        dm.noteWaiting(conn, waited);
    }
    // Short steps: the lock is free only for the moment between one writer's
    // commit and the next writer's begin, and a waiter that sleeps long misses
    // it again and again (SQLite's own handler sleeps up to 100 ms per step).
    // Our own writers mostly wait in the writer queue instead; this wait is
    // for programs that do not queue, and for a writer that gave up its turn.
    std::this_thread::sleep_for(std::chrono::microseconds(waited < milliseconds(20) ? 100 : 500));
    return 1;
}

void Database::noteWaiting(Connection& conn, milliseconds waited) noexcept {
    if (lockWait_.waiting) {
        try {
            lockWait_.waiting(waited);
        } catch (...) {
            qWarning("Lock wait listener failed");
        }
    }
    if (waited >= milliseconds(kWaitNoticeMs) && observer_) {
        conn.waitShown = true;
        tellWaiting(QStringLiteral("%1 正被其他收银台或程序使用，正在等待它完成……").arg(conn.place));
    }
}

int Database::lockWaitMs() const {
    return int(lockWait_.deadline.count());
}

void Database::applyLockTimeout() {
    // A row or advisory lock that another connection holds longer than the
    // deadline ends the statement with "lock timeout" (55P03): a busy failure.
    if (!dialect_.isSqlite())
        runDirect(*main_, QStringLiteral("SET lock_timeout = %1").arg(lockWait_.deadline.count()));
}

void Database::setLockWait(LockWait wait) {
    lockWait_ = std::move(wait);
    applyLockTimeout();
}

QString Database::lockTimeoutText() const {
    return QStringLiteral(
               "数据库正被其它电脑占用，等待%1秒后仍无法保存，本次操作没有保存任何数据，请稍后再试")
        .arg((lockWait_.deadline.count() + 999) / 1000);
}

void Database::retryWrites(const std::function<void()>& work) {
    if (main_->depth > 0 || (pic_ && pic_->depth > 0)) {
        work();
        return;
    }
    const steady_clock::time_point start = steady_clock::now();
    retryDeadline_ = start + lockWait_.deadline;
    const auto clear = qScopeGuard([this] {
        retryDeadline_.reset();
        reconnectDeadline_.reset();
    });
    for (int attempt = 1;; ++attempt) {
        try {
            work();
            return;
        } catch (const DbError& error) {
            if (error.isConnectionLost()) {
                // Nothing of the work was stored: it runs again from the start
                // once the connection is back, within one reconnect wait.
                const steady_clock::time_point now = steady_clock::now();
                if (!reconnectDeadline_)
                    reconnectDeadline_ = now + milliseconds(config_.reconnectWaitMs);
                if (now >= *reconnectDeadline_)
                    throw;
                continue;
            }
            if (!error.isBusy())
                throw;
            const steady_clock::time_point now = steady_clock::now();
            if (now >= *retryDeadline_)
                throw DbError(lockTimeoutText(), error.detail(), DbError::Kind::Busy);
            noteWaiting(*main_, std::chrono::duration_cast<milliseconds>(now - start));
            // Two transactions that deadlocked each other start again a little apart.
            const int spread = std::min(attempt, 20);
            std::this_thread::sleep_for(milliseconds(1 + QRandomGenerator::global()->bounded(spread)));
        }
    }
}

void Database::lockWriters(qint64 key, int limitMs, Db db) {
    if (dialect_.tryWriterLock().isEmpty())
        return;
    Connection& conn = connection(db);
    // Polled rather than waited for inside the server, so that the wait can be shown and has an end.
    struct Notice {
        Database& dm;
        bool shown = false;
        ~Notice() {
            if (shown)
                dm.tellWaitOver();
        }
    } notice{*this};
    QElapsedTimer waited;
    waited.start();
    while (!scalar(dialect_.tryWriterLock(), {key}, db).toBool()) {
        if (waited.elapsed() >= limitMs)
            throw DbError(
                QStringLiteral("%1 正被另一台收银台上的本程序占用（例如正在升级数据库），等待%2秒后仍未"
                               "完成。请稍后再试。")
                    .arg(conn.place)
                    .arg(limitMs / 1000.0, 0, 'g', 3),
                QStringLiteral("writers' lock %1 on %2 still held after %3 ms")
                    .arg(key)
                    .arg(conn.place)
                    .arg(limitMs),
                DbError::Kind::Busy);
        if (waited.elapsed() >= kWaitNoticeMs && observer_) {
            notice.shown = true;
            tellWaiting(
                QStringLiteral("%1 正被另一台收银台上的本程序占用（例如正在升级数据库），正在等待它完成……")
                    .arg(conn.place));
        }
        QThread::msleep(50);
    }
}

} // namespace vd
