#pragma once

#include "data/db_config.h"
#include "data/db_error.h"
#include "data/row.h"
#include "data/sql_dialect.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

class QSqlError;
struct sqlite3_stmt;

namespace vd {

// The main database (every business table) and the picture database (`mempic`,
// `spic`). On PostgreSQL both are the same database.
enum class Db { Main, Pic };

// Values for the placeholders of one statement: positional (`?`) or named
// (`:card`). Dates and times are written as "yyyy-MM-dd HH:mm:ss".
class Params {
public:
    Params() = default;
    Params(std::initializer_list<QVariant> values) : positional_(values) {}
    Params(QVariantList values) : positional_(std::move(values)) {}
    static Params named(std::initializer_list<std::pair<QString, QVariant>> values);

    const QVariantList& positional() const { return positional_; }
    const std::vector<std::pair<QString, QVariant>>& byName() const { return named_; }
    bool isEmpty() const { return positional_.isEmpty() && named_.empty(); }

private:
    QVariantList positional_;
    std::vector<std::pair<QString, QVariant>> named_;
};

// Told when a statement has to wait for another program's lock (a counter in
// the middle of a sale, a program upgrading the schema), so that the screen can
// say what the program waits for: waiting() after a short wait and then again
// while the wait goes on, waitOver() once it ends either way. Called on the
// thread that uses the database, from inside the waiting statement: it must not
// touch the database.
class LockWaitObserver {
public:
    virtual ~LockWaitObserver() = default;
    virtual void waiting(const QString& text) = 0;
    virtual void waitOver() = 0;
};

// How long a write waits for a lock that another program holds (another counter
// on the same SQLite folder or PostgreSQL database), and who hears about it.
struct LockWait {
    std::chrono::milliseconds deadline{30'000};
    // Called while a write waits, about four times a second from a quarter of a
    // second on, with the time waited so far. It must not use the database. On
    // PostgreSQL the server does the waiting; this is called only between
    // attempts. The LockWaitObserver hears of the same waits, in words.
    std::function<void(std::chrono::milliseconds waited)> waiting;
};

// The data module: owns the connections to the main and the picture database,
// kept open for the life of the module, and gives the rest of the program a
// small API in which every value is a bound parameter. Failures throw DbError.
// Use from one thread only (the user-interface thread).
class Database {
public:
    // Opens (and, for SQLite, creates) both databases and, unless the config
    // says otherwise, creates or upgrades the schema. A schema that is already
    // current is only read, so opening never waits for another program's write.
    // Refuses (DbError) a database that cannot be written (a read-only file,
    // folder or server), a file that is not a database, and a missing
    // piclib.db beside an existing syslib.db unless the config allows a new
    // one. The pages themselves are checked by checkDatabaseFiles().
    explicit Database(DbConfig config, LockWaitObserver* observer = nullptr);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const DbConfig& config() const { return config_; }
    const SqlDialect& dialect() const { return dialect_; }

    // Every row of a query.
    std::vector<Row> select(const QString& sql, const Params& params = {}, Db db = Db::Main);
    // The first row, or nothing when the query matched none.
    std::optional<Row> selectOne(const QString& sql, const Params& params = {}, Db db = Db::Main);
    // The first column of the first row; a null QVariant when there is none.
    QVariant scalar(const QString& sql, const Params& params = {}, Db db = Db::Main);
    // A statement that returns no rows; the number of rows it changed.
    int exec(const QString& sql, const Params& params = {}, Db db = Db::Main);
    // Appends a row from column -> value and returns its new id. Table and
    // column names are checked and quoted.
    qint64 insert(const QString& table, const QVariantMap& values, Db db = Db::Main);

    // Names of the user tables of a database file; a blank path means the main
    // database. Errors while listing are swallowed (the list stays as far as it
    // got); a file that cannot be opened throws.
    QStringList tablesInFile(const QString& path = {});
    // User tables of one of our databases, by name.
    QStringList tables(Db db = Db::Main);
    // Column names of a table in table order (`id` first); empty when it does not exist.
    QStringList columns(const QString& table, Db db = Db::Main);

    // A plain identifier: a letter or underscore, then letters, digits or underscores.
    static bool isIdentifier(const QString& name);
    // Checks and quotes an identifier that came from outside; DbError when it is not plain.
    QString quote(const QString& identifier) const;

    bool inTransaction(Db db = Db::Main) const;

    // Inside a write transaction: waits until no other program holds the
    // writers' lock `key`, telling the observer while it waits; DbError (kind
    // Busy) after `limitMs`. On SQLite the write transaction already holds it.
    void lockWriters(qint64 key, int limitMs, Db db = Db::Main);

    // Who hears about lock waits from now on; null for nobody.
    void setLockWaitObserver(LockWaitObserver* observer) { observer_ = observer; }
    LockWaitObserver* lockWaitObserver() const { return observer_; }

    // The lock wait of every statement from now on; the default waits as long as
    // DbConfig::lockWaitMs and tells nobody.
    void setLockWait(LockWait wait);
    const LockWait& lockWait() const { return lockWait_; }

    // Runs `work`, which opens and commits its own Transaction, and runs it
    // again from the start while it fails only because another program holds a
    // lock, until the lock wait's deadline; then throws a DbError of kind Busy
    // with lockTimeoutText(), and nothing of the work is written. Inside an
    // outer transaction the work runs once: the outer transaction's owner
    // decides. Use retryWrites() below to return a value.
    void retryWrites(const std::function<void()>& work);
    // What the operator reads when a write gave up waiting.
    QString lockTimeoutText() const;

    // PostgreSQL: a connection that broke (the server restarted, the session
    // was ended, the network dropped) is opened again before the next
    // statement outside a transaction, with the session's settings, trying
    // for up to DbConfig::reconnectWaitMs while the observer shows
    // reconnectingText(). A read that broke off outside a transaction runs
    // again. Work inside a transaction fails with a DbError of kind
    // ConnectionLost: nothing of it is stored, and retryWrites() runs it again.
    // When the answer to COMMIT is lost, Transaction::commit() finds out
    // whether it was stored, and reports CommitUnknown when it cannot tell.
    static QString reconnectingText();

    // What happened to this module's connection so far, for the soak tests.
    struct ConnectionCounts {
        int reconnects = 0;       // connections opened again
        int commitsConfirmed = 0; // COMMIT's answer lost, the work found stored
        int commitsRedone = 0;    // COMMIT's answer lost, the work found not stored (run again)
        int commitsUnknown = 0;   // COMMIT's answer lost, and no telling
    };
    const ConnectionCounts& connectionCounts() const { return counts_; }

    // Forgets the prepared statements (after a column was added or dropped).
    void clearStatementCache();

private:
    friend class Transaction;
    friend class PreparedStatement;
    struct Connection;
    struct Statement;

    Connection& connection(Db db);
    const Connection& connection(Db db) const;
    void openSqlite(Connection& conn, const QString& file);
    void openPostgres(Connection& conn);
    // Opens the PostgreSQL connection and sets the session up (search path,
    // lock time-out). DbError of kind ConnectionLost when the server could not
    // be reached but may be in a moment.
    void connectPostgres(Connection& conn, int timeoutSeconds);
    // Whether the server has ended the session; reads without waiting.
    bool sessionGone(Connection& conn);
    // Before a statement: opens a broken connection again outside a
    // transaction; inside one, DbError of kind ConnectionLost.
    void ensureConnected(Connection& conn);
    void reconnect(Connection& conn);
    enum class CommitFate { Committed, NotCommitted, Unknown };
    // After the answer to COMMIT was lost: reconnects and asks the server
    // about transaction `xid`; `stored` (may be empty) decides when the server
    // crashed in between.
    CommitFate lostCommitFate(Connection& conn, qint64 xid, const QString& serverLife,
                              const std::function<bool()>& stored);
    // SQLite calls this while a lock of another program keeps a statement waiting.
    // Tells the observer that a wait of this connection is over.
    void endWait(Connection& conn) noexcept;
    void tellWaiting(const QString& text) noexcept;
    void tellWaitOver() noexcept;
    // The error of a failed statement; marks a connection that broke.
    DbError failure(Connection& conn, const QSqlError& error, const QString& sql);
    // Runs a statement (prepared once and kept) and leaves it positioned before its first row.
    Statement& run(Connection& conn, const QString& sql, const Params& params);
    Statement& runOnce(Connection& conn, const QString& sql, const Params& params);
    // Runs a statement that cannot be prepared (transaction control, DDL, settings).
    void runDirect(Connection& conn, const QString& sql);
    // The same, without opening a broken connection first.
    void sendDirect(Connection& conn, const QString& sql);
    std::vector<Row> readAll(Connection& conn, Statement& statement);
    // SQLite's busy handler: waits in short steps until the lock wait's deadline.
    static int waitForLock(void* connection, int count);
    // Tells the lock wait's listener and, after a short wait, the observer.
    void noteWaiting(Connection& conn, std::chrono::milliseconds waited) noexcept;
    int lockWaitMs() const;
    void applyLockTimeout();

    DbConfig config_;
    SqlDialect dialect_;
    LockWaitObserver* observer_ = nullptr;
    LockWait lockWait_;
    // While retryWrites() runs: when it gives up, so that no single wait outlasts it.
    std::optional<std::chrono::steady_clock::time_point> retryDeadline_;
    // While a Transaction begins: the end of its whole wait (queue and lock).
    std::optional<std::chrono::steady_clock::time_point> beginDeadline_;
    // While retryWrites() runs after a lost connection: when reconnecting gives up.
    std::optional<std::chrono::steady_clock::time_point> reconnectDeadline_;
    ConnectionCounts counts_;
    std::unique_ptr<Connection> main_;
    std::unique_ptr<Connection> pic_; // null on PostgreSQL: the main connection serves both
};

// retryWrites() for work that returns a value.
template <typename Work> auto retryWrites(Database& dm, Work&& work) -> std::invoke_result_t<Work&> {
    using Result = std::invoke_result_t<Work&>;
    if constexpr (std::is_void_v<Result>) {
        dm.retryWrites(work);
    } else {
        std::optional<Result> result;
        dm.retryWrites([&] { result.emplace(work()); });
        return std::move(*result);
    }
}

// A write transaction: begun on construction, rolled back on destruction unless
// commit() was called. Every user action that writes more than one row holds
// one. Guards nest: an inner guard is a savepoint of the outer transaction.
class Transaction {
public:
    explicit Transaction(Database& dm, Db db = Db::Main);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Commits. Should the connection break while COMMIT is under way, the
    // server is asked afterwards whether the transaction was stored: if so,
    // commit() returns as usual; if not, it throws a DbError of kind
    // ConnectionLost (retryWrites() runs the work again). When the server
    // crashed in between, only the work itself can tell: `stored`, run on the
    // new connection, says whether its rows are there. Without it, or when the
    // server cannot be asked, DbError of kind CommitUnknown, whose text tells
    // the operator to look before doing the work again.
    void commit(const std::function<bool()>& stored = {});

private:
    void rollback() noexcept;

    Database& dm_;
    Db db_;
    int level_ = 0; // 1 for the outer transaction, 2 and up for savepoints
    bool open_ = false;
};

// One statement prepared once and run many times, for bulk writes (demo data,
// restores). Must not outlive its Database.
//
// On SQLite it binds straight through the sqlite3 API on the module's own
// connection (the Qt driver hands out its handle): Qt's binding converts every
// text to UTF-16 and back and looks placeholders up by name, which costs more
// than the insert itself when a million rows go in.
class PreparedStatement {
public:
    PreparedStatement(Database& dm, const QString& sql, Db db = Db::Main);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    void run(const QVariantList& values);

private:
    void runSqlite(const QVariantList& values);

    Database& dm_;
    Db db_;
    QString sql_;
    std::unique_ptr<QSqlQuery> query_;
    sqlite3_stmt* sqlite_ = nullptr;
};

// A value as the database stores it: dates and times as text on SQLite and as
// timestamp literals on PostgreSQL ("yyyy-MM-dd HH:mm:ss"), an invalid date as NULL.
QVariant toDbValue(const QVariant& value);

} // namespace vd
