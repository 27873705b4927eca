#include "data/data_module.h"

#include "data/schema.h"
#include "data/writer_queue.h"
#include "util/input_text.h"
#include "util/private_files.h"
#include "util/values.h"

#include <QAtomicInteger>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <cstdlib>
#include <fcntl.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace vd {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

QAtomicInteger<int> connectionCounter;

constexpr std::size_t kStatementCacheSize = 64;

// Waits for another program's lock are shown after this long.
constexpr int kWaitNoticeMs = 500;

// While the connection to the server is opened again: between two attempts.
constexpr milliseconds kReconnectStep{250};

// The work of a transaction did not reach the database: the connection broke first.
QString lostText(const QString& place) {
    return QStringLiteral("与%1 的连接中断，本次操作没有完成，没有保存任何数据。请再试一次。").arg(place);
}

QString reconnectFailedText(const QString& place, int waitMs) {
    return QStringLiteral("与%1 的连接中断，%2秒内没有重新连接成功，本次操作没有保存任何数据。请检查网络和"
                          "数据库服务器后再试。")
        .arg(place)
        .arg((waitMs + 999) / 1000);
}

QString commitUnknownText(const QString& place) {
    return QStringLiteral("与%1 的连接在保存的最后一步中断，无法确定本次操作是否已经保存。请先在历史记录中"
                          "查看这一笔是否已经存在，确认没有之后再重新操作，以免重复记账。")
        .arg(place);
}

// Whether a failure means the session with the server is gone: the server
// ended it (shut down, restarted, the session terminated) or the network
// dropped it. The Qt driver then also closes the connection.
bool connectionGone(const QSqlError& error, bool stillOpen) {
    const QString code = error.nativeErrorCode();
    return !stillOpen || code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") ||
           code == QLatin1String("57P02") || code == QLatin1String("57P03");
}

// Statements that only read, which may run again on a new connection.
bool isRead(const QString& sql) {
    static const QRegularExpression read(QStringLiteral("^\\s*select\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return read.match(sql).hasMatch();
}

// The operator's sentence for a driver error at `place` (a file or a server):
// `code` is SQLite's result code or PostgreSQL's SQLSTATE, `raw` the driver's
// own text, which only the unexpected cases carry along.
DbError driverError(Backend backend, const QString& place, int waitMs, const QString& code,
                    const QString& raw, const QString& detail) {
    using Kind = DbError::Kind;
    const auto make = [&](const QString& text, Kind kind = Kind::Failure) {
        return DbError(text, detail, kind);
    };
    const QString busy = QStringLiteral("%1 正被其他收银台或程序使用，等待%2秒后仍未释放。请稍后再试。")
                             .arg(place)
                             .arg(waitMs / 1000.0, 0, 'g', 3);
    if (backend == Backend::Sqlite) {
        switch (code.toInt() & 0xff) {
        case 5: // SQLITE_BUSY
        case 6: // SQLITE_LOCKED
            return make(busy, Kind::Busy);
        case 8: // SQLITE_READONLY
            return make(
                QStringLiteral("%1 只允许读取，无法保存。请检查该文件及其所在文件夹的写入权限。").arg(place),
                Kind::ReadOnly);
        case 11: // SQLITE_CORRUPT
        case 26: // SQLITE_NOTADB
            return make(QStringLiteral("%1 已损坏或不是本程序的数据库。请退出程序，用最近的备份替换这个文件后"
                                       "再启动。")
                            .arg(place),
                        Kind::Corrupt);
        case 10: // SQLITE_IOERR
            return make(QStringLiteral("读写%1 时发生磁盘错误：%2").arg(place, raw));
        case 13: // SQLITE_FULL
            return make(QStringLiteral("%1 所在的磁盘已满，无法保存。请腾出磁盘空间后再试。").arg(place));
        case 14: // SQLITE_CANTOPEN
            return make(
                QStringLiteral("无法打开%1。请检查该文件及其所在文件夹是否存在、能否读写。").arg(place));
        default:
            break;
        }
    } else {
        if (code == QLatin1String("25006"))
            return make(QStringLiteral("%1 只允许读取，无法保存。").arg(place), Kind::ReadOnly);
        // Lock timeout, deadlock, serialization failure, cancelled statement.
        if (code == QLatin1String("55P03") || code == QLatin1String("40P01") ||
            code == QLatin1String("40001") || code == QLatin1String("57014"))
            return make(busy, Kind::Busy);
        if (code.startsWith(QLatin1String("08")))
            return make(QStringLiteral("与%1 的连接中断：%2").arg(place, raw));
        if (code == QLatin1String("53100"))
            return make(QStringLiteral("%1 所在服务器的磁盘已满，无法保存。").arg(place));
    }
    return make(QStringLiteral("访问%1 时出错：%2").arg(place, raw));
}

// The first line of a driver's message. PostgreSQL goes on with lines that
// quote the statement ("LINE 1: ...") and the values of the offending row
// ("DETAIL:  Key (cardnum)=(...) already exists."); bound values must reach
// neither the operator nor the log, and the statement is logged on its own.
QString primaryMessage(const QString& message) {
    return message.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
}

QString errorDetail(const QSqlError& error, const QString& sql) {
    QString detail = QStringLiteral("%1; %2").arg(error.driverText(), primaryMessage(error.databaseText()));
    if (!error.nativeErrorCode().isEmpty())
        detail += QStringLiteral(" [%1]").arg(error.nativeErrorCode());
    if (!sql.isEmpty())
        detail += QStringLiteral("\nStatement: %1").arg(sql);
    return detail;
}

QString rawText(const QSqlError& error) {
    const QString text = primaryMessage(error.databaseText());
    return text.isEmpty() ? primaryMessage(error.text()) : text;
}

// Why the server could not be reached, in a sentence naming it, and whether
// that lasts (the certificate, the password, the database's name) or may pass
// in a moment (the server is starting, the network is back).
struct ConnectProblem {
    QString text;
    bool lasting = false;
};

// A server name with several addresses ("localhost": ::1 and 127.0.0.1) makes
// the driver try each in turn and report every attempt, one after the other,
// each beginning "connection to server at". The first address may refuse only
// because the server listens on another; the last attempt is the one that got
// furthest, and its first line is the reason to give.
QString lastAttempt(const QSqlError& error) {
    const QString text = error.databaseText().trimmed();
    const qsizetype at = text.lastIndexOf(QLatin1String("connection to server at"));
    return at <= 0 ? rawText(error) : primaryMessage(text.mid(at));
}

ConnectProblem connectProblem(const DbConfig& config, const QString& place, const QSqlError& error) {
    const QString raw = lastAttempt(error);
    const QString code = error.nativeErrorCode();
    const auto quotedAfter = [&](const QString& words) {
        static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
        const qsizetype at = raw.indexOf(words);
        return at < 0 ? QString() : quoted.match(raw, at).captured(1);
    };
    const auto lasting = [&](const QString& why) {
        return ConnectProblem{QStringLiteral("无法连接%1：%2").arg(place, why), true};
    };
    const QString refused = QStringLiteral("为了不把密码发给冒充的服务器，程序没有连接。");
    if (raw.contains(QLatin1String("root certificate file")))
        return lasting(
            QStringLiteral("找不到或读不了用来验证服务器身份的根证书 %1。%2请在数据库设置文件中用 "
                           "sslrootcert 写明签发服务器证书的根证书文件。")
                .arg(QDir::toNativeSeparators(quotedAfter(QStringLiteral("root certificate file"))),
                     refused));
    if (raw.contains(QLatin1String("does not match host name")))
        return lasting(QStringLiteral("服务器出示的证书是发给“%1”的，与设置的服务器名称“%2”不符，无法确认它"
                                      "就是本店的数据库服务器。%3请在数据库设置文件中把 server 写成证书上的"
                                      "名称。")
                           .arg(quotedAfter(QStringLiteral("server certificate for")), config.host, refused));
    if (raw.contains(QLatin1String("certificate verify failed")))
        return lasting(
            QStringLiteral("服务器出示的证书不是由设置的根证书签发的，无法确认它就是本店的数据库服务器。"
                           "%1请检查 sslrootcert 是否是签发服务器证书的根证书。")
                .arg(refused));
    if (raw.contains(QLatin1String("does not support SSL")))
        return lasting(
            QStringLiteral("服务器不支持加密连接，而数据库设置文件要求加密（sslmode=%1）。请在服务器上"
                           "启用 SSL。")
                .arg(config.sslMode));
    if (raw.contains(QLatin1String("client certificate")) || raw.contains(QLatin1String("unknown ca")))
        return lasting(
            QStringLiteral("服务器要求本机出示它认可的证书。请在数据库设置文件中用 sslcert 和 sslkey "
                           "写明本机的证书和私钥。"));
    if (raw.contains(QLatin1String("private key")) || raw.contains(QLatin1String("certificate file")))
        return lasting(
            QStringLiteral("本机的证书或私钥无法使用（%1）。请检查数据库设置文件中的 sslcert 和 sslkey。")
                .arg(raw));
    // The password or user, the database's name, the server's access rules.
    if (code.startsWith(QLatin1String("28")) || code == QLatin1String("3D000") ||
        code == QLatin1String("42501"))
        return lasting(raw);
    return {QStringLiteral("无法连接%1：%2").arg(place, raw), false};
}

// Whether this process may write to `path` (with its effective user, as the
// database files are opened).
bool isWritable(const QString& path) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

// Statements PostgreSQL cannot PREPARE: transaction control, DDL, settings.
bool isPreparable(const QString& sql) {
    static const QRegularExpression dml(QStringLiteral("^\\s*(select|insert|update|delete|with|values)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    return dml.match(sql).hasMatch();
}

bool changesSchema(const QString& sql) {
    static const QRegularExpression ddl(QStringLiteral("^\\s*(create|alter|drop)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    return ddl.match(sql).hasMatch();
}

QString sameFile(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

// A text with a NUL or a lone surrogate never reaches the driver: PostgreSQL
// refuses a NUL with its own error, and both databases would store a lone
// surrogate as another character. The operator is told what to change.
void refuseMalformedText(const QVariant& value, const QString& sql) {
    if (value.typeId() == QMetaType::QString && !isWellFormedText(value.toString()))
        throw DbError(malformedTextMessage(),
                      QStringLiteral("a bound text holds a NUL or a lone surrogate\nStatement: %1").arg(sql),
                      DbError::Kind::MalformedText);
}

} // namespace

QVariant toDbValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        return date.isValid() ? QVariant(storedDateTime(QDateTime(date, QTime(0, 0)))) : QVariant();
    }
    case QMetaType::QDateTime: {
        const QDateTime time = value.toDateTime();
        return time.isValid() ? QVariant(storedDateTime(time)) : QVariant();
    }
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

Params Params::named(std::initializer_list<std::pair<QString, QVariant>> values) {
    Params p;
    for (const auto& [name, value] : values)
        p.named_.emplace_back(name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name, value);
    return p;
}

struct Database::Statement {
    std::unique_ptr<QSqlQuery> query;
    std::shared_ptr<const RowColumns> columns; // names of its result, read once
};

struct Database::Connection {
    Database* owner = nullptr;
    QString name;
    QString place; // the file or server, for messages
    int depth = 0; // open transaction levels
    std::unordered_map<QString, Statement> statements;
    // The current wait for SQLite's lock, and whether the observer was told.
    steady_clock::time_point waitStart;
    steady_clock::time_point lastNotice;
    bool waitShown = false;
    // Turns among the programs writing to the main SQLite file; null elsewhere.
    std::unique_ptr<WriterQueue> queue;
    // SQLite: the connection, and the schema version its prepared statements were made for.
    sqlite3* handle = nullptr;
    int schemaVersion = -1;
    // PostgreSQL: the session with the server is gone; the next statement
    // outside a transaction opens a new one.
    bool lost = false;
    bool reconnecting = false;
    // The server's start and its last reset after a crash, when this session
    // began: the same after reconnecting means no transaction number was given
    // out twice in between.
    QString serverLife;

    QSqlDatabase database() const { return QSqlDatabase::database(name, false); }
};

Database::Database(DbConfig config, LockWaitObserver* observer)
    : config_(std::move(config)), dialect_(config_.backend),
      observer_(observer), lockWait_{milliseconds(config_.lockWaitMs), {}} {
    const int serial = connectionCounter.fetchAndAddRelaxed(1);
    main_ = std::make_unique<Connection>();
    main_->owner = this;
    main_->name = QStringLiteral("vd_main_%1").arg(serial);
    main_->place = config_.place();
    if (dialect_.isSqlite()) {
        pic_ = std::make_unique<Connection>();
        pic_->owner = this;
        pic_->name = QStringLiteral("vd_pic_%1").arg(serial);
        pic_->place = config_.place(true);
        // Member photos live in their own file: one that went missing is not
        // silently replaced by an empty one.
        if (!config_.createMissingPictureFile && QFileInfo::exists(config_.mainFile) &&
            !QFileInfo::exists(config_.picFile))
            throw DbError(QStringLiteral("找不到会员照片库 %1，而%2 还在：会员照片和礼品图片将无法显示。\n"
                                         "如果照片库被移动或改了名，请把它放回原处后再启动程序。")
                              .arg(QDir::toNativeSeparators(config_.picFile), main_->place),
                          {}, DbError::Kind::PictureFileMissing);
        openSqlite(*main_, config_.mainFile);
        openSqlite(*pic_, config_.picFile);
        main_->queue = WriterQueue::open(config_.mainFile);
    } else {
        openPostgres(*main_);
    }
    if (config_.upgradeSchema)
        schema::upgrade(*this);
}

Database::~Database() {
    for (Connection* conn : {main_.get(), pic_.get()}) {
        if (!conn)
            continue;
        conn->statements.clear();
        {
            QSqlDatabase db = conn->database();
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(conn->name);
    }
}

void Database::openSqlite(Connection& conn, const QString& file) {
    const QString folder = QFileInfo(file).absolutePath();
    const QString nativeFolder = QDir::toNativeSeparators(folder);
    if (!makePrivateFolder(folder))
        throw DbError(
            QStringLiteral("无法建立数据库文件夹 %1。请检查其上级文件夹的写入权限。").arg(nativeFolder), {},
            DbError::Kind::ReadOnly);
    // SQLite keeps its journal beside the database, so the folder must take new files.
    if (!isWritable(folder))
        throw DbError(
            QStringLiteral("%1 所在的文件夹 %2 不允许写入，程序无法保存任何数据（数据库要在这个文件夹里"
                           "建立日志文件）。请检查该文件夹的权限后再启动程序。")
                .arg(conn.place, nativeFolder),
            {}, DbError::Kind::ReadOnly);
    // A new database file is readable by its owner only; its journals follow it.
    createOwnerOnlyFile(file);
    sqlite3* handle = nullptr;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(dialect_.qtDriver()), conn.name);
        db.setDatabaseName(file);
        if (!db.open())
            throw failure(conn, db.lastError(), QStringLiteral("open %1").arg(file));
        const QVariant driverHandle = db.driver()->handle();
        if (driverHandle.isValid() && qstrcmp(driverHandle.typeName(), "sqlite3*") == 0)
            handle = *static_cast<sqlite3* const*>(driverHandle.constData());
    }
    if (handle) {
        // A file SQLite could only open for reading would fail at the first save.
        if (sqlite3_db_readonly(handle, "main") == 1)
            throw DbError(
                QStringLiteral("%1 只允许读取，程序无法保存任何数据。请检查该文件的写入权限后再启动程序。")
                    .arg(conn.place),
                {}, DbError::Kind::ReadOnly);
        // Waits for other programs' locks go through onBusy, which can say what it waits for.
        sqlite3_busy_handler(handle, &Database::waitForLock, &conn);
        conn.handle = handle;
    }
    // Readers never wait for the writer, and a committed sale survives a power cut.
    runDirect(conn, QStringLiteral("PRAGMA journal_mode=WAL"));
    runDirect(conn, QStringLiteral("PRAGMA synchronous=FULL"));
}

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

DbError Database::failure(Connection& conn, const QSqlError& error, const QString& sql) {
    if (!dialect_.isSqlite() && connectionGone(error, conn.database().isOpen())) {
        conn.lost = true;
        return DbError(lostText(conn.place), errorDetail(error, sql), DbError::Kind::ConnectionLost);
    }
    return driverError(config_.backend, conn.place, lockWaitMs(), error.nativeErrorCode(), rawText(error),
                       errorDetail(error, sql));
}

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

Database::Connection& Database::connection(Db db) {
    return db == Db::Pic && pic_ ? *pic_ : *main_;
}

const Database::Connection& Database::connection(Db db) const {
    return db == Db::Pic && pic_ ? *pic_ : *main_;
}

void Database::runDirect(Connection& conn, const QString& sql) {
    if (dialect_.isSqlite() && !changesSchema(sql)) {
        // SQLite prepares transaction control too: keep it with the others.
        run(conn, sql, {}).query->finish();
        return;
    }
    ensureConnected(conn);
    try {
        sendDirect(conn, sql);
    } catch (const DbError& error) {
        // A table changed outside a transaction may be changed for good.
        if (error.isConnectionLost() && conn.depth == 0 && !conn.reconnecting && changesSchema(sql))
            throw DbError(commitUnknownText(conn.place), error.detail(), DbError::Kind::CommitUnknown);
        throw;
    }
}

void Database::sendDirect(Connection& conn, const QString& sql) {
    QSqlQuery query(conn.database());
    const bool done = query.exec(sql);
    endWait(conn);
    if (!done)
        throw failure(conn, query.lastError(), sql);
    if (changesSchema(sql))
        clearStatementCache();
}

namespace {

int schemaVersionOf(sqlite3* handle) {
    int version = -1;
    sqlite3_exec(
        handle, "PRAGMA schema_version",
        [](void* out, int, char** values, char**) {
            *static_cast<int*>(out) = values && values[0] ? std::atoi(values[0]) : -1;
            return 0;
        },
        &version, nullptr);
    return version;
}

} // namespace

Database::Statement& Database::run(Connection& conn, const QString& sql, const Params& params) {
    if (dialect_.isSqlite())
        return runOnce(conn, sql, params);
    ensureConnected(conn);
    try {
        return runOnce(conn, sql, params);
    } catch (const DbError& error) {
        if (!error.isConnectionLost() || conn.depth > 0 || conn.reconnecting)
            throw;
        // Outside a transaction a read runs again on a new connection; a write
        // may have been stored before its answer was lost.
        if (!isRead(sql))
            throw DbError(commitUnknownText(conn.place), error.detail(), DbError::Kind::CommitUnknown);
        ensureConnected(conn);
        return runOnce(conn, sql, params);
    }
}

Database::Statement& Database::runOnce(Connection& conn, const QString& sql, const Params& params) {
    for (const QVariant& value : params.positional())
        refuseMalformedText(value, sql);
    for (const auto& [name, value] : params.byName())
        refuseMalformedText(value, sql);
    // Another program changed a table (a column added, dropped or reordered):
    // statements prepared before would read the old columns, so they are made anew.
    if (conn.handle && conn.depth == 0) {
        const int version = schemaVersionOf(conn.handle);
        if (version != conn.schemaVersion) {
            conn.statements.clear();
            // A statement that reads the catalogue makes the connection load the
            // new schema now, so the statements prepared next see the new columns.
            sqlite3_exec(conn.handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
            conn.schemaVersion = version;
        }
    }
    auto found = conn.statements.find(sql);
    if (found == conn.statements.end()) {
        if (conn.statements.size() >= kStatementCacheSize)
            conn.statements.clear();
        auto query = std::make_unique<QSqlQuery>(conn.database());
        query->setForwardOnly(true);
        const bool prepared = query->prepare(sql);
        endWait(conn);
        if (!prepared)
            throw failure(conn, query->lastError(), sql);
        found = conn.statements.emplace(sql, Statement{std::move(query), nullptr}).first;
    }
    QSqlQuery& query = *found->second.query;
    query.finish();
    const QVariantList& values = params.positional();
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, toDbValue(values.at(i)));
    for (const auto& [name, value] : params.byName())
        query.bindValue(name, toDbValue(value));
    const bool done = query.exec();
    endWait(conn);
    if (!done) {
        const QSqlError sqlError = query.lastError();
        // Another counter added, dropped or reordered a column since this
        // statement was prepared: PostgreSQL refuses the old plan once. Outside
        // a transaction the statement is prepared again and run once more.
        if (!dialect_.isSqlite() && conn.depth == 0 &&
            sqlError.databaseText().contains(QLatin1String("cached plan must not change result type"))) {
            conn.statements.clear();
            auto again = std::make_unique<QSqlQuery>(conn.database());
            again->setForwardOnly(true);
            if (again->prepare(sql)) {
                for (int i = 0; i < values.size(); ++i)
                    again->bindValue(i, toDbValue(values.at(i)));
                for (const auto& [name, value] : params.byName())
                    again->bindValue(name, toDbValue(value));
                if (again->exec())
                    return conn.statements.emplace(sql, Statement{std::move(again), nullptr}).first->second;
            }
            endWait(conn);
            throw failure(conn, again->lastError(), sql);
        }
        const DbError error = failure(conn, sqlError, sql);
        query.finish();
        throw error;
    }
    return found->second;
}

std::vector<Row> Database::readAll(Connection& conn, Statement& statement) {
    QSqlQuery& query = *statement.query;
    // The names are read again when the result changed shape: another counter
    // may have added, dropped or reordered a column of a "SELECT *".
    const QSqlRecord record = query.record();
    bool known = statement.columns && statement.columns->names().size() == record.count();
    for (int i = 0; known && i < record.count(); ++i)
        known = statement.columns->names().at(i) == record.fieldName(i);
    if (!known) {
        QStringList names;
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i);
        statement.columns = std::make_shared<const RowColumns>(names);
    }
    const int count = int(statement.columns->names().size());
    std::vector<Row> rows;
    while (query.next()) {
        QVariantList values;
        values.reserve(count);
        for (int i = 0; i < count; ++i)
            values << query.value(i);
        rows.emplace_back(statement.columns, std::move(values));
    }
    endWait(conn);
    const QSqlError error = query.lastError();
    query.finish();
    if (error.isValid())
        throw failure(conn, error, query.lastQuery());
    return rows;
}

std::vector<Row> Database::select(const QString& sql, const Params& params, Db db) {
    Connection& conn = connection(db);
    return readAll(conn, run(conn, sql, params));
}

std::optional<Row> Database::selectOne(const QString& sql, const Params& params, Db db) {
    std::vector<Row> rows = select(sql, params, db);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

QVariant Database::scalar(const QString& sql, const Params& params, Db db) {
    Connection& conn = connection(db);
    QSqlQuery& query = *run(conn, sql, params).query;
    QVariant value;
    if (query.next())
        value = query.value(0);
    endWait(conn);
    const QSqlError error = query.lastError();
    query.finish();
    if (error.isValid())
        throw failure(conn, error, sql);
    return value;
}

int Database::exec(const QString& sql, const Params& params, Db db) {
    Connection& conn = connection(db);
    if (params.isEmpty() && !isPreparable(sql)) {
        runDirect(conn, sql);
        return 0;
    }
    QSqlQuery& query = *run(conn, sql, params).query;
    const int affected = query.numRowsAffected();
    query.finish();
    return affected;
}

qint64 Database::insert(const QString& table, const QVariantMap& values, Db db) {
    QStringList names;
    QStringList marks;
    QVariantList bound;
    for (auto it = values.begin(); it != values.end(); ++it) {
        names << quote(it.key());
        marks << QStringLiteral("?");
        bound << it.value();
    }
    QString sql = names.isEmpty()
                      ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quote(table))
                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(quote(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    sql += dialect_.returningId();
    QSqlQuery& query = *run(connection(db), sql, Params(bound)).query;
    qint64 id = 0;
    if (dialect_.isSqlite())
        id = query.lastInsertId().toLongLong();
    else if (query.next())
        id = query.value(0).toLongLong();
    query.finish();
    return id;
}

QStringList Database::tables(Db db) {
    QStringList names;
    for (const Row& row : select(dialect_.tablesQuery(), {}, db))
        names << row.value(0).toString();
    names.removeAll(QString::fromLatin1(schema::kVersionTable));
    if (!pic_) {
        // One PostgreSQL database holds both: split by the picture tables' names.
        const QStringList pictures = schema::pictureTables();
        QStringList picked;
        for (const QString& name : names)
            if (pictures.contains(name, Qt::CaseInsensitive) == (db == Db::Pic))
                picked << name;
        return picked;
    }
    return names;
}

QStringList Database::tablesInFile(const QString& path) {
    const QString wanted = trimmed(path);
    const auto listOf = [this](Db db) {
        try {
            return tables(db);
        } catch (const DbError&) {
            return QStringList();
        }
    };
    // PostgreSQL has no files: every path names the one database.
    if (wanted.isEmpty() || !dialect_.isSqlite())
        return listOf(Db::Main);
    if (sameFile(wanted) == sameFile(config_.mainFile))
        return listOf(Db::Main);
    if (sameFile(wanted) == sameFile(config_.picFile))
        return listOf(Db::Pic);

    // Another file (a backup, for instance): a short-lived read-only connection.
    const QString name = QStringLiteral("vd_list_%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    QStringList names;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(dialect_.qtDriver()), name);
        db.setDatabaseName(wanted);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        const bool opened = QFileInfo::exists(wanted) && db.open();
        const QSqlError openError = db.lastError();
        if (opened) {
            QSqlQuery query(db);
            if (query.exec(dialect_.tablesQuery()))
                while (query.next())
                    names << query.value(0).toString();
            names.removeAll(QString::fromLatin1(schema::kVersionTable));
        }
        db.close();
        if (!opened) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            const QString place = QStringLiteral("数据库文件 %1").arg(QDir::toNativeSeparators(wanted));
            throw openError.isValid()
                ? driverError(config_.backend, place, lockWaitMs(), openError.nativeErrorCode(),
                              rawText(openError),
                              errorDetail(openError, QStringLiteral("open %1").arg(wanted)))
                : DbError(QStringLiteral("无法打开%1。").arg(place));
        }
    }
    QSqlDatabase::removeDatabase(name);
    return names;
}

QStringList Database::columns(const QString& table, Db db) {
    quote(table); // checks the name
    QStringList names;
    for (const Row& row : select(dialect_.columnsQuery(), {table}, db))
        names << row.value(0).toString();
    return names;
}

bool Database::isIdentifier(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return plain.match(name).hasMatch();
}

QString Database::quote(const QString& identifier) const {
    if (!isIdentifier(identifier))
        throw DbError(QStringLiteral("名称不合法：%1").arg(identifier));
    return dialect_.quote(identifier);
}

bool Database::inTransaction(Db db) const {
    return connection(db).depth > 0;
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

void Database::clearStatementCache() {
    main_->statements.clear();
    if (pic_)
        pic_->statements.clear();
}

// --- Transaction ---------------------------------------------------------

Transaction::Transaction(Database& dm, Db db) : dm_(dm), db_(db) {
    Database::Connection& conn = dm_.connection(db_);
    level_ = conn.depth + 1;
    if (level_ > 1) {
        dm_.runDirect(conn, QStringLiteral("SAVEPOINT vd_sp%1").arg(level_));
    } else {
        // Wait for our turn among the writers, then for the lock itself, both
        // within one lock wait.
        auto deadline = std::chrono::steady_clock::now() + dm_.lockWait_.deadline;
        if (dm_.retryDeadline_)
            deadline = std::min(deadline, *dm_.retryDeadline_);
        if (conn.queue)
            conn.queue->enter(deadline, [&](milliseconds waited) { dm_.noteWaiting(conn, waited); });
        dm_.beginDeadline_ = deadline;
        const auto clear = qScopeGuard([this] { dm_.beginDeadline_.reset(); });
        try {
            dm_.runDirect(conn, dm_.dialect().beginWrite());
        } catch (...) {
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
    if (level_ > 1 || dm_.dialect().isSqlite()) {
        dm_.runDirect(conn, level_ == 1 ? QStringLiteral("COMMIT")
                                        : QStringLiteral("RELEASE SAVEPOINT vd_sp%1").arg(level_));
    } else {
        // Should the answer to COMMIT be lost with the connection, the
        // transaction's number tells afterwards whether it was stored.
        const qint64 xid = dm_.scalar(QStringLiteral("SELECT txid_current()")).toLongLong();
        const QString serverLife = conn.serverLife;
        dm_.ensureConnected(conn);
        try {
            dm_.sendDirect(conn, QStringLiteral("COMMIT"));
        } catch (const DbError& error) {
            if (!error.isConnectionLost())
                throw;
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
            send(QStringLiteral("ROLLBACK TO SAVEPOINT vd_sp%1").arg(level_));
            send(QStringLiteral("RELEASE SAVEPOINT vd_sp%1").arg(level_));
        }
    } catch (const DbError& error) {
        qWarning("Rollback failed: %s", qPrintable(error.detail()));
    }
    if (level_ == 1 && conn.queue)
        conn.queue->leave();
}

// --- PreparedStatement ---------------------------------------------------

PreparedStatement::PreparedStatement(Database& dm, const QString& sql, Db db) : dm_(dm), db_(db), sql_(sql) {
    Database::Connection& conn = dm.connection(db);
    QSqlDatabase database = conn.database();
    const QVariant handle = database.driver()->handle();
    if (dm.dialect().isSqlite() && handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
        const int result = sqlite3_prepare_v2(connection, sql.toUtf8().constData(), -1, &sqlite_, nullptr);
        dm_.endWait(conn);
        if (result != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(connection));
            sqlite3_finalize(sqlite_);
            sqlite_ = nullptr;
            throw driverError(Backend::Sqlite, conn.place, dm.lockWaitMs(), QString::number(result), message,
                              QStringLiteral("%1\nStatement: %2").arg(message, sql));
        }
        return;
    }
    query_ = std::make_unique<QSqlQuery>(database);
    if (!query_->prepare(sql))
        throw dm.failure(conn, query_->lastError(), sql);
}

PreparedStatement::~PreparedStatement() {
    sqlite3_finalize(sqlite_);
}

void PreparedStatement::run(const QVariantList& values) {
    for (const QVariant& value : values)
        refuseMalformedText(value, sql_);
    if (sqlite_) {
        runSqlite(values);
        return;
    }
    for (int i = 0; i < values.size(); ++i)
        query_->bindValue(i, toDbValue(values.at(i)));
    if (!query_->exec())
        throw dm_.failure(dm_.connection(db_), query_->lastError(), sql_);
}

void PreparedStatement::runSqlite(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) {
        const QVariant value = toDbValue(values.at(i));
        const int index = i + 1;
        if (value.isNull()) {
            sqlite3_bind_null(sqlite_, index);
            continue;
        }
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
            sqlite3_bind_int64(sqlite_, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(sqlite_, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            sqlite3_bind_blob64(sqlite_, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text64(sqlite_, index, text.constData(), sqlite3_uint64(text.size()),
                                SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    const int result = sqlite3_step(sqlite_);
    const QString message = result == SQLITE_DONE || result == SQLITE_ROW
                                ? QString()
                                : QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(sqlite_)));
    sqlite3_reset(sqlite_);
    sqlite3_clear_bindings(sqlite_);
    Database::Connection& conn = dm_.connection(db_);
    dm_.endWait(conn);
    if (result != SQLITE_DONE && result != SQLITE_ROW)
        throw driverError(Backend::Sqlite, conn.place, dm_.lockWaitMs(), QString::number(result), message,
                          QStringLiteral("%1\nStatement: %2").arg(message, sql_));
}

} // namespace vd
