#pragma once

#include "data/data_module.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Whether a database holds this program's own schema and nothing else.
//
// A database file can come from anywhere (a restore picks any file), and a
// trigger, view or table of another program in it would run inside every sale
// afterwards. The reference is what the program's own steps make: for an
// SQLite file of version N, an empty database is brought to version N by the
// migration steps (and, for the current version, also created in one go), and
// the file's catalogue is compared with it entry by entry, the SQL texts
// normalised (case outside literals, quotes and spacing). Legitimate
// differences are allowed: the shop's own columns of `member` (names starting
// with "U", plain columns of the program's types), the indexes of any version
// (older builds made some early), SQLite's own tables (`sqlite_sequence`,
// statistics) and the automatic indexes of keys. Missing indexes only slow
// queries down and are not reported; they are made again after a restore.
namespace vd::schema {

// What sets a database apart from the program's own schema. Each entry names
// the object for the operator: "触发器 evil（表 dindang）", "视图 v",
// "数据表 member 的字段 tel".
struct Deviations {
    QStringList foreign; // objects the program did not make, or made differently
    QStringList missing; // objects of the program that are not there

    bool none() const { return foreign.isEmpty() && missing.isEmpty(); }
    // "含有本程序以外的数据库对象：…" and "缺少…" (at most a few objects
    // each, then how many more), one per line; empty when there is nothing.
    QString text() const;
};

// One catalogue query on an SQLite database, with at most one parameter: the
// rows, each column as text and NULL as a null QString. Throws DbError when the
// catalogue cannot be read (a damaged schema).
using CatalogueReader = std::function<std::vector<QStringList>(const QString& sql, const QString& argument)>;

// Builds the reference of the SQLite comparison now, once per run (it takes a
// small temporary database); throws DbError when it cannot be built.
void loadReference();

// The SQLite database read through `read`, as the main or the picture database
// of schema version `version` (1 up to the current one), against what this
// program makes for that version. Throws DbError when the reference cannot be
// built (no room for a small temporary database).
Deviations sqliteDeviations(const CatalogueReader& read, Db db, int version);

// The live database of `dm` against the program's current schema: both files
// on SQLite; on PostgreSQL the shop's schema (tables and their columns, views,
// sequences, indexes, triggers, functions and rules; objects of installed
// extensions are not the shop's and are left out).
Deviations liveDeviations(Database& dm);

} // namespace vd::schema
