#pragma once

#include <QString>
#include <QtGlobal>

namespace vd {

class Database;

// The first start of a new database has no user: the shell asks for the first
// administrator's name and password and creates it here.

// True when `admin` holds a system administrator (`whatdo` 0).
bool hasAdministrator(Database& dm);

// True when `admin` holds no user at all: only then is the first administrator asked for.
bool hasNoUsers(Database& dm);

// Appends a system administrator with every right (`d1` to `d20` = 1).
// `passwordHash` is the stored form of the password, never the typed text.
// Throws DbError when the name is blank or already taken.
qint64 createAdministrator(Database& dm, const QString& name, const QString& passwordHash);

// Creates the first administrator of a database without users. Two programs may
// start on one new database at the same time, so the table is looked at again
// inside the write transaction: when a user appeared meanwhile nothing is
// written and the result is false.
bool addFirstAdministrator(Database& dm, const QString& name, const QString& passwordHash);

} // namespace vd
