#pragma once

#include "data/db_config.h"

#include <QString>
#include <QStringList>

namespace vd {

// The kinds of column the schema uses; each backend maps them to its own types.
enum class ColumnKind { Text, Memo, Double, Integer, DateTime, Binary };

// Everything that differs between SQLite and PostgreSQL, in one place: column
// types, the automatic key, catalogue queries, write locking, the new row's id.
// The rest of the program writes portable SQL with `?` placeholders.
class SqlDialect {
public:
    explicit SqlDialect(Backend backend) : backend_(backend) {}

    Backend backend() const { return backend_; }
    bool isSqlite() const { return backend_ == Backend::Sqlite; }
    const char* qtDriver() const;

    // Whether the databases are files on this computer, which the program
    // copies for its backups; a server keeps its own.
    bool hasDatabaseFiles() const { return isSqlite(); }
    // Whether the pictures are a database of their own, with transactions of
    // their own; otherwise the main database holds them too.
    bool separatePictureDatabase() const { return isSqlite(); }

    // Column type for CREATE TABLE / ALTER TABLE. Text on PostgreSQL uses the
    // "C" collation, so that ordering, ranges and prefix searches behave
    // exactly as on SQLite (code point order) and can use plain indexes.
    QString columnType(ColumnKind kind) const;
    // Type and constraint of the `id` column: an automatic integer key that is
    // never reused, so descending id stays newest first.
    QString autoKey() const;

    // Starts a write transaction. On SQLite BEGIN IMMEDIATE takes the write lock
    // at once, so two writers queue up instead of failing half-way.
    QString beginWrite() const;

    // User tables of the current database or schema, by name; no parameters.
    QString tablesQuery() const;
    // Column names of one table (the single parameter) in table order.
    QString columnsQuery() const;

    // Name and declared type (with a text column's collation) of every column
    // of one table (the single parameter), in table order.
    QString columnDeclarationsQuery() const;
    // The CREATE INDEX statement of every index of one table (the single
    // parameter) but its primary key's, by name.
    QString indexStatementsQuery() const;
    // The last automatic id one table (the single parameter) handed out; NULL
    // when it handed out none. For tables whose key is autoKey().
    QString lastIdQuery() const;
    // Makes a table (`:table`) go on handing out ids after `:id`.
    QString setLastIdStatement() const;
    // Statements that rename table `from` to `to` (checked identifiers), and
    // its key and id sequence with it where these are named after the table.
    QStringList renameTableStatements(const QString& from, const QString& to) const;

    // Settings of the session while a great many rows go in at once, and back
    // to the usual afterwards; empty where the server needs none.
    QString bulkLoadSetting() const;
    QString usualLoadSetting() const;

    // Appended to an INSERT to read the new id; empty where the driver reports it.
    QString returningId() const;

    // A statement that serialises writers of one kind inside a transaction (one
    // integer parameter, the kind's key); empty where the write transaction
    // itself serialises them.
    QString writerLock() const;
    // The same lock taken only when it is free: one row, true when taken.
    QString tryWriterLock() const;

    // Appended to a SELECT inside a write transaction to lock the rows it reads
    // until the transaction ends, so that a value read, checked and written back
    // (a balance, points, stock) is not changed by another writer meanwhile.
    // Empty on SQLite, where the write transaction locks the whole database.
    QString forUpdate() const;

    // The numeric value of the leading digits of a text expression, 0 when it
    // has none ("12" -> 12, " 7x" -> 7, "x" -> 0).
    QString leadingInteger(const QString& expression) const;

    // `expression` as the operand of a condition that no index is to serve,
    // where the planner would pick that index over one that reads far less
    // (SQLite's unary +). PostgreSQL weighs its indexes by their statistics:
    // the expression stays as it is there.
    QString withoutIndex(const QString& expression) const;

    // Parts of a serial number `lsh` (yyyyMMdd, a two-letter marker, a
    // counter): the day and kind ("20240305BH"), and the counter's numeric
    // value. Each table of serial numbers has an index on exactly these two
    // expressions, so the day's highest number is one index seek.
    QString serialDay() const;
    QString serialCounter() const;

    // Quotes a checked identifier. PostgreSQL folds unquoted names to lower
    // case, so names are quoted lower case there and match hand-written SQL.
    QString quote(const QString& identifier) const;

private:
    Backend backend_;
};

} // namespace vd
