#pragma once

#include "data/db_config.h"

#include <atomic>

namespace vd {

// SQLite's quick integrity check of both database files, each on a read-only
// connection of its own: safe on another thread beside an open Database, so the
// program can check while the operator signs in (the check reads every page,
// which takes seconds on a large shop). Throws DbError (kind Corrupt) naming the
// damaged file and what to do. Does nothing on PostgreSQL, whose server keeps
// its own checks; stops early, without a verdict, once `cancel` is set.
void checkDatabaseFiles(const DbConfig& config, const std::atomic<bool>* cancel = nullptr);

} // namespace vd
