/*
 * Database owns one Qt SQL connection to the main database and, on SQLite only, a second one to
 * the picture file; Db::Pic falls back to the main connection when there is none. Reads and writes
 * go through run, which prepares each distinct SQL text once per connection into a small cache,
 * binds the parameters and executes. On PostgreSQL a lost connection outside a transaction retries
 * a read once and turns a write into a CommitUnknown error. runOnce drops cached statements when
 * SQLite's schema version changes or PostgreSQL rejects an old plan, and readAll rebuilds the
 * shared column names when a result changes shape. exec sends statements that cannot be prepared
 * through runDirect.
 */
#include "data/data_module.h"

#include "data/database_internal.h"
#include "data/schema.h"
#include "util/values.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <cstdlib>
#include <sqlite3.h>

namespace vd {

using namespace data_internal;
using std::chrono::milliseconds;

namespace {

// Gives every Database and listing connection a distinct serial, because Qt connection names must
// be unique in the process; relaxed ordering is enough when only uniqueness matters.
QAtomicInteger<int> connectionCounter;

// When a connection's cache reaches this many statements it is emptied whole, not trimmed one by
// one.
constexpr std::size_t kStatementCacheSize = 64;

// Statements that only read, which may run again on a new connection.
bool isRead(const QString& sql) {
    // Only a leading SELECT counts, so a reading WITH query is treated as a write and is not
    // retried.
    static const QRegularExpression read(QStringLiteral("^\\s*select\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return read.match(sql).hasMatch();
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

// Compares paths by their absolute form only; links are not resolved.
QString sameFile(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

// Reads SQLite's schema counter through a C callback and gives -1 when no row comes back. The
// counter moves whenever any connection alters the schema, which lets runOnce notice another
// program's change.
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

Database::Database(DbConfig config, LockWaitObserver* observer)
    : config_(std::move(config)), dialect_(config_.backend),
      observer_(observer), lockWait_{milliseconds(config_.lockWaitMs), {}} {
    // One serial names both connections, so vd_main_N and vd_pic_N belong to the same Database.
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
    // The schema upgrade runs last, once every connection is open.
    if (config_.upgradeSchema)
        schema::upgrade(*this);
}

Database::~Database() {
    // Cached statements are cleared, and the QSqlDatabase copy leaves its scope, before
    // removeDatabase; Qt warns about a connection that is still in use and keeps it.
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

Database::Connection& Database::connection(Db db) {
    // Without a picture connection (PostgreSQL, one database holding both), Db::Pic maps to the
    // main connection.
    return db == Db::Pic && pic_ ? *pic_ : *main_;
}

const Database::Connection& Database::connection(Db db) const {
    return db == Db::Pic && pic_ ? *pic_ : *main_;
}

void Database::runDirect(Connection& conn, const QString& sql) {
    // On SQLite everything except DDL goes through the prepared-statement path, BEGIN and COMMIT
    // included.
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
    // DDL makes every cached statement on both connections stale.
    if (changesSchema(sql))
        clearStatementCache();
}

Database::Statement& Database::run(Connection& conn, const QString& sql, const Params& params) {
    if (dialect_.isSqlite())
        return runOnce(conn, sql, params);
    ensureConnected(conn);
    try {
        return runOnce(conn, sql, params);
    } catch (const DbError& error) {
        // Inside a transaction, or while already reconnecting, the error is passed on, because a
        // retry would run outside the work done so far.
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
    refuseMalformedTexts(params, sql);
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
    const auto prepare = [&] {
        auto query = std::make_unique<QSqlQuery>(conn.database());
        query->setForwardOnly(true);
        const bool prepared = query->prepare(sql);
        endWait(conn);
        if (!prepared)
            throw failure(conn, query->lastError(), sql);
        return query;
    };
    auto found = conn.statements.find(sql);
    if (found == conn.statements.end()) {
        // Example: the 65th distinct SQL text on a connection finds 64 cached statements, empties
        // the cache, and is then prepared on its own.
        if (conn.statements.size() >= kStatementCacheSize)
            conn.statements.clear();
        found = conn.statements.emplace(sql, Statement{prepare(), nullptr}).first;
    }
    QSqlQuery& query = *found->second.query;
    // Resets a cached statement that may still hold an unread result from its last use before new
    // values are bound.
    query.finish();
    bindParams(query, params);
    const bool done = query.exec();
    endWait(conn);
    if (done)
        return found->second;
    const QSqlError sqlError = query.lastError();
    // Another counter added, dropped or reordered a column since this
    // statement was prepared: PostgreSQL refuses the old plan once. Outside
    // a transaction the statement is prepared again and run once more.
    if (!dialect_.isSqlite() && conn.depth == 0 &&
        sqlError.databaseText().contains(QLatin1String("cached plan must not change result type"))) {
        // Clearing the whole cache invalidates found, so the new statement is stored again with
        // emplace, not through the old iterator.
        conn.statements.clear();
        auto again = prepare();
        bindParams(*again, params);
        const bool redone = again->exec();
        endWait(conn);
        if (!redone)
            throw failure(conn, again->lastError(), sql);
        return conn.statements.emplace(sql, Statement{std::move(again), nullptr}).first->second;
    }
    // The error is built before finish, while lastError still describes this failure.
    const DbError error = failure(conn, sqlError, sql);
    query.finish();
    throw error;
}

std::vector<Row> Database::readAll(Connection& conn, Statement& statement) {
    QSqlQuery& query = *statement.query;
    // The names are read again when the result changed shape: another counter
    // may have added, dropped or reordered a column of a "SELECT *".
    const QSqlRecord record = query.record();
    // Names are compared position by position. A different count or any differing name makes a new
    // RowColumns, which is shared by every row of this result and of later ones while the shape
    // holds.
    bool known = statement.columns && statement.columns->names().size() == record.count();
    for (int i = 0; known && i < record.count(); ++i)
        known = statement.columns->names().at(i) == record.fieldName(i);
    if (!known) {
        QStringList names;
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i);
        // Rows returned earlier keep their own shared pointer, so their names stay valid after a
        // change of shape.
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
    // next returns false both at the end and on an error; lastError tells the two apart.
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
    // Reads every matching row and keeps only the first.
    std::vector<Row> rows = select(sql, params, db);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

QVariant Database::scalar(const QString& sql, const Params& params, Db db) {
    Connection& conn = connection(db);
    QSqlQuery& query = *run(conn, sql, params).query;
    QVariant value;
    // With no row the value stays an invalid QVariant, whose toLongLong is 0.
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
    // Only statements without parameters that are not DML go direct, and they report 0 affected
    // rows.
    if (params.isEmpty() && !isPreparable(sql)) {
        runDirect(conn, sql);
        return 0;
    }
    QSqlQuery& query = *run(conn, sql, params).query;
    const int affected = query.numRowsAffected();
    query.finish();
    return affected;
}

// quote checks each key, so a bad column name throws before any SQL runs. Names, marks and values
// are filled in the same loop, so they line up.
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
    // On SQLite the id comes from lastInsertId; otherwise the clause appended by returningId
    // brings it back as the first column of a row.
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
    // With no picture connection, the Main list drops the picture tables and the Pic list keeps
    // only them, comparing names without regard to case.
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
    // Errors while listing a file this Database already has open give an empty list instead of an
    // exception.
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
        // Checking existence first means a missing path is never opened at all.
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
            // The local handle is released before removeDatabase so that the connection is no
            // longer in use.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            const QString place = QStringLiteral("数据库文件 %1").arg(QDir::toNativeSeparators(wanted));
            // With no driver error to report (for instance a missing file), a plain message is
            // thrown.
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
    // quote throws for a name that is not a plain identifier; the table itself is then bound as a
    // parameter.
    quote(table); // checks the name
    QStringList names;
    for (const Row& row : select(dialect_.columnsQuery(), {table}, db))
        names << row.value(0).toString();
    return names;
}

bool Database::isIdentifier(const QString& name) {
    // At most 63 characters: a letter or underscore, then letters, digits or underscores.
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

void Database::clearStatementCache() {
    main_->statements.clear();
    if (pic_)
        pic_->statements.clear();
}

} // namespace vd
