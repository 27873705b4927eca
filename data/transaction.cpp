/*
 * Nests write transactions on one connection, with conn.depth holding the current level. The
 * outermost level begins a real write transaction; inner levels become savepoints named after
 * their level. The outermost level first takes its turn in the connection's writer queue, where
 * there is one, under the same deadline as the lock wait, and leaves the queue after its commit or
 * rollback. On PostgreSQL, a commit whose reply is lost with the connection is sorted into
 * committed, not committed or unknown through the transaction id. An open transaction rolls back
 * when destroyed.
 */
#include "data/database_internal.h"

#include <QScopeGuard>

namespace vd {

using namespace data_internal;
using std::chrono::milliseconds;

Transaction::Transaction(Database& dm, Db db) : dm_(dm), db_(db) {
    Database::Connection& conn = dm_.connection(db_);
    // One past the connection's current depth: inside one open transaction (depth 1) this is level
    // 2, which becomes savepoint vd_sp2.
    level_ = conn.depth + 1;
    if (level_ > 1) {
        dm_.runDirect(conn, QStringLiteral("SAVEPOINT vd_sp%1").arg(level_));
    } else {
        // Wait for our turn among the writers, then for the lock itself, both
        // within one lock wait.
        auto deadline = std::chrono::steady_clock::now() + dm_.lockWait_.deadline;
        // The wait ends at the earlier of the usual lock wait and a retry deadline already
        // running.
        if (dm_.retryDeadline_)
            deadline = std::min(deadline, *dm_.retryDeadline_);
        if (conn.queue)
            conn.queue->enter(deadline, [&](milliseconds waited) { dm_.noteWaiting(conn, waited); });
        // BEGIN's own lock wait uses the same deadline; the guard clears it whether BEGIN succeeds
        // or throws.
        dm_.beginDeadline_ = deadline;
        const auto clear = qScopeGuard([this] { dm_.beginDeadline_.reset(); });
        try {
            dm_.runDirect(conn, dm_.dialect().beginWrite());
        } catch (...) {
            // A failed BEGIN gives up its place in the queue; otherwise the writers behind it
            // would wait for its byte until their own deadlines.
            if (conn.queue)
                conn.queue->leave();
            throw;
        }
    }
    conn.depth = level_;
    open_ = true;
}

Transaction::~Transaction() {
    if (open_)
        rollback();
}

void Transaction::commit(const std::function<bool()>& stored) {
    if (!open_)
        throw DbError(QStringLiteral("事务已经结束"));
    Database::Connection& conn = dm_.connection(db_);
    // Savepoints and every SQLite commit need no special handling; only an outermost PostgreSQL
    // COMMIT can lose its reply.
    if (level_ > 1 || dm_.dialect().isSqlite()) {
        dm_.runDirect(conn, level_ == 1 ? QStringLiteral("COMMIT")
                                        : QStringLiteral("RELEASE SAVEPOINT vd_sp%1").arg(level_));
    } else {
        // Should the answer to COMMIT be lost with the connection, the
        // transaction's number tells afterwards whether it was stored.
        const qint64 xid = dm_.scalar(QStringLiteral("SELECT txid_current()")).toLongLong();
        // Copied before ensureConnected and COMMIT, so lostCommitFate receives the value the
        // transaction ran under.
        const QString serverLife = conn.serverLife;
        dm_.ensureConnected(conn);
        try {
            dm_.sendDirect(conn, QStringLiteral("COMMIT"));
        } catch (const DbError& error) {
            if (!error.isConnectionLost())
                throw;
            // The lost session took the whole transaction with it, so nothing is left to roll back
            // and no level stays open.
            open_ = false;
            conn.depth = 0;
            switch (dm_.lostCommitFate(conn, xid, serverLife, stored)) {
            case Database::CommitFate::Committed:
                ++dm_.counts_.commitsConfirmed;
                return;
            case Database::CommitFate::NotCommitted:
                ++dm_.counts_.commitsRedone;
                throw DbError(lostText(conn.place),
                              error.detail() + QStringLiteral("\nThe transaction was not committed."),
                              DbError::Kind::ConnectionLost);
            case Database::CommitFate::Unknown:
                break;
            }
            ++dm_.counts_.commitsUnknown;
            throw DbError(commitUnknownText(conn.place),
                          error.detail() +
                              QStringLiteral("\nWhether the transaction was committed is unknown."),
                          DbError::Kind::CommitUnknown);
        }
    }
    conn.depth = level_ - 1;
    open_ = false;
    if (level_ == 1 && conn.queue)
        conn.queue->leave();
}

void Transaction::rollback() noexcept {
    Database::Connection& conn = dm_.connection(db_);
    // The state is reset before any statement is sent, so the transaction counts as ended even if
    // the statements below fail.
    conn.depth = level_ - 1;
    open_ = false;
    const bool sqlite = dm_.dialect().isSqlite();
    // A session the server has ended took its transaction with it.
    if (!sqlite && (conn.lost || !conn.database().isOpen()))
        return;
    // Never a new connection from here: there would be nothing to roll back.
    const auto send = [&](const QString& sql) {
        if (sqlite)
            dm_.runDirect(conn, sql);
        else
            dm_.sendDirect(conn, sql);
    };
    try {
        if (level_ == 1) {
            send(QStringLiteral("ROLLBACK"));
        } else {
            // Rolling back to a savepoint keeps it, so it is released as well, leaving the outer
            // level as it was before this one began.
            send(QStringLiteral("ROLLBACK TO SAVEPOINT vd_sp%1").arg(level_));
            send(QStringLiteral("RELEASE SAVEPOINT vd_sp%1").arg(level_));
        }
    } catch (const DbError& error) {
        // Failures are only logged: this method is noexcept and also runs from the destructor.
        qWarning("Rollback failed: %s", qPrintable(error.detail()));
    }
    if (level_ == 1 && conn.queue)
        conn.queue->leave();
}

} // namespace vd
