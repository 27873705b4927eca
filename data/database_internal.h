#pragma once

// The connection state behind Database and the helpers its parts share; used
// only by the data module's own files.

#include "data/data_module.h"
#include "data/writer_queue.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <chrono>
#include <memory>
#include <unordered_map>

class QSqlError;
struct sqlite3;

namespace vd {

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
    std::chrono::steady_clock::time_point waitStart;
    std::chrono::steady_clock::time_point lastNotice;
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

namespace data_internal {

// The operator's sentence for a driver error at `place` (a file or a server):
// `code` is SQLite's result code or PostgreSQL's SQLSTATE, `raw` the driver's
// own text, which only the unexpected cases carry along.
DbError driverError(Backend backend, const QString& place, int waitMs, const QString& code,
                    const QString& raw, const QString& detail);
// The driver's, the database's and the statement's words, for the log.
QString errorDetail(const QSqlError& error, const QString& sql);
// The first line of the database's message (or the driver's, when it has none).
QString rawText(const QSqlError& error);
// Whether a failure means the session with the server is gone.
bool connectionGone(const QSqlError& error, bool stillOpen);

// The work of a transaction did not reach the database: the connection broke first.
QString lostText(const QString& place);
// The answer to a statement that changes data was lost with the connection.
QString commitUnknownText(const QString& place);

// Why the server could not be reached, in a sentence naming it, and whether
// that lasts (the certificate, the password, the database's name) or may pass
// in a moment (the server is starting, the network is back).
struct ConnectProblem {
    QString text;
    bool lasting = false;
};
ConnectProblem connectProblem(const DbConfig& config, const QString& place, const QSqlError& error);

// A text with a NUL or a lone surrogate never reaches the driver: PostgreSQL
// refuses a NUL with its own error, and both databases would store a lone
// surrogate as another character. DbError (kind MalformedText) tells the
// operator what to change.
void refuseMalformedTexts(const Params& params, const QString& sql);
// Binds every value of `params` to the statement's placeholders, as the database stores it.
void bindParams(QSqlQuery& query, const Params& params);

} // namespace data_internal

} // namespace vd
