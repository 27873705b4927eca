#pragma once

#include "data/data_module.h"
#include "data/sql_dialect.h"

#include <QStringList>
#include <vector>

// The tables of both databases, in one place, with a version number per
// database and one migration step per version, each in its own transaction.
//
// Two descriptions of the same schema live side by side: the current one here
// (schema.cpp), from which a new database is created in one go, and the
// migration steps (migrations.cpp), which bring an older database up to it and
// are never edited once released. To change the schema, append a step, raise
// the version below and change the current description to match; the upgrade
// test checks on both backends that every older version ends up identical to a
// new database.
//
// Versions of the main database:
//   1  every table, its indexes and the delivered rows (field dictionary,
//      member levels; `mycombox` empty; no user: the first administrator is
//      created at the first start).
//   2  `admin.token`: the hash of a remembered-sign-in token (empty when the
//      user has none). Our addition; nothing else reads it.
//   3  indexes of the lower-case pinyin initials of `member` and `dindang`
//      (the first, the first two, all), for the member picker's search.
//   4  the period indexes of `dindang` and `inpay` carry the amounts, and the
//      tables of serial numbers get an index on the day and counter of `lsh`.
//   5  `undolog`: one row per undone sale order (our addition).
//   6  the sales period index also carries the payment method, and the card
//      balances get an index (for the summary report).
//   7  `daytotal`: sales, recharges and redemption lines summed per day, kept
//      by triggers on their tables (data/day_totals.h; our addition).
//   8  `admin.failcount` and `admin.lockuntil`: wrong passwords in a row and
//      the moment the next sign-in try may come (our addition).
//   9  `clearlog`: one row per clearing of old history, with how far an
//      unfinished one got (admin/database_maintenance.h; our addition).
//  10  `auditlog`: events the owner looks back on, such as each opening of the
//      cash drawer, with operator and time (our addition).
//  11  `yuerminxi`: the balance history, with an opening row per member
//      (data/balance_history.h); `dindang.per` and `undolog.buyper`: who
//      posted the sale (our addition).
//  12  `auditlog.cardnum`, `field`, `oldval`, `newval`: changes of a member's
//      level, status and expiry date in the member form (our addition).
// Versions of the picture database:
//   1  `mempic`, `spic` and their indexes.
//
// The version is kept in the table `vd_schema_version` (one row per database,
// `part` 'main' or 'pic'), which the table listings leave out.
namespace vd::schema {

inline constexpr const char* kVersionTable = "vd_schema_version";
inline constexpr int kMainVersion = 12;
inline constexpr int kPicVersion = 1;
// Key of the writers' lock that serialises two programs upgrading the same
// PostgreSQL database.
inline constexpr qint64 kUpgradeLockKey = 0x5644'0001;

struct Column {
    const char* name;
    ColumnKind kind;
};

struct Table {
    const char* name;
    Db db;
    std::vector<Column> columns; // after `id`, in table order
};

// The standard tables of both databases as a new database has them (extension
// columns of `member` not included).
const std::vector<Table>& standardTables();
QStringList pictureTables();

// CREATE TABLE for one table on this backend.
QString createTableSql(const SqlDialect& dialect, const Table& table);

// Drops and re-creates the current indexes of a database: a bulk load (demo data, a
// restore) inserts faster without them and builds each index once at the end.
// Call inside the bulk load's transaction.
void dropIndexes(Database& dm, Db db);
// `onlyMissing`: makes only the indexes a database lacks.
void createIndexes(Database& dm, Db db, bool onlyMissing = false);
// The names of the current indexes of a database (keys aside).
QStringList indexNames(Db db);

// After a restore: the day-total triggers are made again from the current
// description and missing indexes are added, so that whatever the restored
// file held, the program's own objects are exactly its own.
void renewOwnObjects(Database& dm);

// The schema version of a database; 0 for a new, empty one.
int version(Database& dm, Db db);

// Brings both databases to the current version; throws DbError for a database
// written by a newer program. Reads only when both are current.
void upgrade(Database& dm);
// Brings one database up to `target` with the migration steps (tests of the
// steps); a new database brought to the current version is created from the
// current description instead.
void upgradeTo(Database& dm, Db db, int target);

} // namespace vd::schema
