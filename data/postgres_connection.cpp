#include "data/database_internal.h"

#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <libpq-fe.h>
#include <thread>

namespace vd {

using namespace data_internal;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

// While the connection to the server is opened again: between two attempts.
constexpr milliseconds kReconnectStep{250};

QString reconnectFailedText(const QString& place, int waitMs) {
    return QStringLiteral("与%1 的连接中断，%2秒内没有重新连接成功，本次操作没有保存任何数据。请检查网络和"
                          "数据库服务器后再试。")
        .arg(place)
        .arg((waitMs + 999) / 1000);
}

} // namespace

void Database::openPostgres(Connection& conn) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(dialect_.qtDriver()), conn.name);
        db.setHostName(config_.host);
        db.setPort(config_.port);
        db.setDatabaseName(config_.database);
        db.setUserName(config_.user);
        db.setPassword(config_.password);
    }
    connectPostgres(conn, 10);
}

void Database::connectPostgres(Connection& conn, int timeoutSeconds) {
    {
        QSqlDatabase db = conn.database();
        db.setConnectOptions(config_.connectOptions(timeoutSeconds));
        if (!db.open()) {
            const QSqlError error = db.lastError();
            const ConnectProblem problem = connectProblem(config_, conn.place, error);
            throw DbError(problem.text,
                          errorDetail(error, QStringLiteral("connect to %1:%2/%3 as %4")
                                                 .arg(config_.host)
                                                 .arg(config_.port)
                                                 .arg(config_.database, config_.user)),
                          problem.lasting ? DbError::Kind::Failure : DbError::Kind::ConnectionLost);
        }
    }
    conn.lost = false;
    if (!config_.schema.isEmpty())
        runDirect(conn, QStringLiteral("SET search_path TO %1").arg(quote(config_.schema)));
    // A standby server, or one set to refuse writes, would fail at the first save.
    if (scalar(QStringLiteral("SELECT current_setting('transaction_read_only')")).toString() ==
        QLatin1String("on"))
        throw DbError(
            QStringLiteral("%1 只允许读取（例如连接的是备用服务器），程序无法保存任何数据。请在数据库设置"
                           "文件中改为可写入的服务器后再启动程序。")
                .arg(conn.place),
            {}, DbError::Kind::ReadOnly);
    applyLockTimeout();
    // A crash resets the statistics without restarting the postmaster.
    conn.serverLife = scalar(QStringLiteral("SELECT pg_postmaster_start_time()::text || ' ' || "
                                            "coalesce((SELECT stats_reset::text FROM pg_stat_bgwriter), '')"))
                          .toString();
}

bool Database::sessionGone(Connection& conn) {
    QSqlDatabase db = conn.database();
    if (!db.isOpen())
        return true;
    const QVariant handle = db.driver()->handle();
    // The driver names the type by libpq's struct tag.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return false;
    PGconn* pg = *static_cast<PGconn* const*>(handle.constData());
    if (!pg)
        return true;
    // A session that the server ended while it was idle has left its last
    // words and the end of the stream on the socket: reading them (without
    // waiting) marks the connection broken before anything is sent on it.
    if (PQconsumeInput(pg) == 1)
        PQconsumeInput(pg);
    return PQstatus(pg) == CONNECTION_BAD;
}

void Database::ensureConnected(Connection& conn) {
    if (dialect_.isSqlite() || conn.reconnecting)
        return;
    if (!conn.lost && !sessionGone(conn))
        return;
    conn.lost = true;
    // The server has rolled the open transaction back: nothing of it was stored.
    if (conn.depth > 0)
        throw DbError(lostText(conn.place),
                      QStringLiteral("the connection to %1 broke inside a transaction").arg(conn.place),
                      DbError::Kind::ConnectionLost);
    reconnect(conn);
}

void Database::reconnect(Connection& conn) {
    const steady_clock::time_point deadline =
        reconnectDeadline_ ? *reconnectDeadline_
                           : steady_clock::now() + milliseconds(config_.reconnectWaitMs);
    conn.reconnecting = true;
    conn.statements.clear();
    conn.depth = 0;
    const auto done = qScopeGuard([&] {
        conn.reconnecting = false;
        tellWaitOver();
    });
    QString lastDetail;
    for (;;) {
        tellWaiting(reconnectingText());
        {
            QSqlDatabase db = conn.database();
            db.close();
        }
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - steady_clock::now());
        try {
            connectPostgres(conn, int(left.count()) + 1);
            ++counts_.reconnects;
            return;
        } catch (const DbError& error) {
            // A server that turns this counter away (its certificate, the
            // password) does so again; one that is starting or out of reach may not.
            if (error.kind() != DbError::Kind::ConnectionLost)
                throw;
            lastDetail = error.detail();
        }
        conn.lost = true;
        const steady_clock::time_point now = steady_clock::now();
        if (now >= deadline)
            throw DbError(reconnectFailedText(conn.place, config_.reconnectWaitMs), lastDetail,
                          DbError::Kind::ConnectionLost);
        std::this_thread::sleep_for(std::min<steady_clock::duration>(kReconnectStep, deadline - now));
    }
}

QString Database::reconnectingText() {
    return QStringLiteral("与数据库服务器的连接中断，正在重新连接……");
}

Database::CommitFate Database::lostCommitFate(Connection& conn, qint64 xid, const QString& serverLife,
                                              const std::function<bool()>& stored) {
    conn.lost = true;
    conn.depth = 0;
    const steady_clock::time_point deadline = steady_clock::now() + milliseconds(config_.reconnectWaitMs);
    const auto outer = std::exchange(reconnectDeadline_, deadline);
    const auto restore = qScopeGuard([&] { reconnectDeadline_ = outer; });
    try {
        for (;;) {
            // The transaction number is given out by the server in order: one
            // at or past the next to be given was lost with a crash, unused.
            const QString status =
                scalar(QStringLiteral(
                           "SELECT CASE WHEN ?::bigint >= txid_snapshot_xmax(txid_current_snapshot()) "
                           "THEN 'unused' ELSE txid_status(?::bigint) END"),
                       {xid, xid})
                    .toString();
            if (status == QLatin1String("aborted") || status == QLatin1String("unused"))
                return CommitFate::NotCommitted;
            if (status == QLatin1String("committed")) {
                // Numbers are given out once, unless the server crashed and lost
                // the last ones: then only the work's own rows can tell.
                if (!serverLife.isEmpty() && conn.serverLife == serverLife)
                    return CommitFate::Committed;
                if (!stored)
                    return CommitFate::Unknown;
                return stored() ? CommitFate::Committed : CommitFate::NotCommitted;
            }
            // "in progress": the old session has not ended yet on the server.
            if (status != QLatin1String("in progress") || steady_clock::now() >= deadline)
                return CommitFate::Unknown;
            std::this_thread::sleep_for(milliseconds(50));
        }
    } catch (const DbError& error) {
        qWarning("The fate of a commit could not be read: %s", qPrintable(error.detail()));
        return CommitFate::Unknown;
    }
}

} // namespace vd
