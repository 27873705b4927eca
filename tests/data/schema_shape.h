#pragma once

#include <QStringList>
#include <gtest/gtest.h>

namespace vd {
class Database;
} // namespace vd

namespace vd::test {

// The shape of both databases as the backend's catalogue describes it, one line
// per table, column (in table order, with its declared type, default, nullability
// and key), index (with its definition) and trigger (with its text), sorted. Names of the test's own
// PostgreSQL schema are left out, so two databases in two schemas compare.
QStringList schemaShape(Database& dm);

// Succeeds when the two shapes are equal; otherwise lists the lines each lacks.
::testing::AssertionResult sameShape(const QStringList& actual, const QStringList& expected);

} // namespace vd::test
