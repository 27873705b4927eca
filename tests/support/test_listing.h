#pragma once

#include <QByteArray>
#include <QStringList>

namespace vd::test {

// Checks the output of a test program's --gtest_list_tests: the names that
// ctest, `ctest -R` and the test history go by must read the same in every
// build. Returns one line per problem, empty when the listing is fine:
//   - bytes that are not printable UTF-8 text;
//   - a parameter shown as "N-byte object <…>" (its type has no PrintTo, so the
//     dump, padding included, changes from build to build);
//   - a value-parameterised case named by its position: ctest then names it by
//     the parameter's printed value, so it needs a name generator;
//   - a name with characters other than ASCII letters, digits, '_' and '/'.
QStringList listingProblems(const QByteArray& listing);

} // namespace vd::test
