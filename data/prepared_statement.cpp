/*
 * Prepares one SQL statement once and runs it many times against a Database connection. When the
 * connection has a raw SQLite handle, the statement is compiled with SQLite's C API and run()
 * binds each value itself in runSqlite. Otherwise a QSqlQuery is prepared and Qt binds and
 * executes it. Both paths first pass the values through refuseMalformedTexts, and each failure is
 * thrown as a DbError that carries the statement text.
 */
#include "data/database_internal.h"

#include <QSqlError>
#include <sqlite3.h>

namespace vd {

using namespace data_internal;

namespace {

// The operator's sentence for a failure of SQLite's own API.
DbError sqliteFailure(const QString& place, int waitMs, int result, const QString& message,
                      const QString& sql) {
    // The SQLite result code becomes the error's code, and the detail puts the statement after the
    // message, so a report shows which SQL failed.
    return driverError(Backend::Sqlite, place, waitMs, QString::number(result), message,
                       QStringLiteral("%1\nStatement: %2").arg(message, sql));
}

} // namespace

// Preparing happens here, so a statement that cannot compile throws before any run; dm and db are
// kept so run() finds the same connection again.
PreparedStatement::PreparedStatement(Database& dm, const QString& sql, Db db) : dm_(dm), db_(db), sql_(sql) {
    Database::Connection& conn = dm.connection(db);
    if (sqlite3* connection = conn.handle) {
        // Length -1 makes SQLite read the UTF-8 text up to its terminating zero; the tail pointer
        // is not asked for, so only the first statement in the text is compiled.
        const int result = sqlite3_prepare_v2(connection, sql.toUtf8().constData(), -1, &sqlite_, nullptr);
        // The wait on the connection is ended before the result is checked, so it ends on failure
        // as well as on success.
        dm_.endWait(conn);
        if (result != SQLITE_OK) {
            // The message is read from the connection before anything else touches it, so it
            // describes this failed prepare.
            const QString message = QString::fromUtf8(sqlite3_errmsg(connection));
            // sqlite3_finalize accepts a null pointer, so this is harmless when SQLite left no
            // statement behind.
            sqlite3_finalize(sqlite_);
            sqlite_ = nullptr;
            throw sqliteFailure(conn.place, dm.lockWaitMs(), result, message, sql);
        }
        return;
    }
    // Without a SQLite handle, the statement is prepared through Qt on the connection's database
    // instead.
    query_ = std::make_unique<QSqlQuery>(conn.database());
    if (!query_->prepare(sql))
        throw dm.failure(conn, query_->lastError(), sql);
}

// Finalizing a null pointer does nothing, so a statement prepared through Qt passes here
// untouched; its QSqlQuery is released by the unique_ptr.
PreparedStatement::~PreparedStatement() {
    sqlite3_finalize(sqlite_);
}

void PreparedStatement::run(const QVariantList& values) {
    const Params params(values);
    // The check runs before either backend's path, so both refuse the same inputs.
    refuseMalformedTexts(params, sql_);
    if (sqlite_) {
        runSqlite(values);
        return;
    }
    bindParams(*query_, params);
    if (!query_->exec())
        throw dm_.failure(dm_.connection(db_), query_->lastError(), sql_);
}

void PreparedStatement::runSqlite(const QVariantList& values) {
    // Values bind by position, and SQLite counts parameters from 1, so value i goes to index i +
    // 1.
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
        // Every other type, strings included, is bound as the UTF-8 text of its QString form.
        default: {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text64(sqlite_, index, text.constData(), sqlite3_uint64(text.size()),
                                SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    // The statement is stepped once; SQLITE_ROW also counts as success, and any rows it yields are
    // not read.
    const int result = sqlite3_step(sqlite_);
    // The message is taken right after the step, before reset and clearing below act on the
    // statement.
    const QString message = result == SQLITE_DONE || result == SQLITE_ROW
                                ? QString()
                                : QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(sqlite_)));
    // Reset and clearing happen before the possible throw, so the next run() starts from a fresh
    // statement with no leftover values, even after a failure.
    sqlite3_reset(sqlite_);
    sqlite3_clear_bindings(sqlite_);
    Database::Connection& conn = dm_.connection(db_);
    dm_.endWait(conn);
    if (result != SQLITE_DONE && result != SQLITE_ROW)
        throw sqliteFailure(conn.place, dm_.lockWaitMs(), result, message, sql_);
}

} // namespace vd
