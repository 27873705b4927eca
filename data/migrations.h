#pragma once

#include <span>

namespace vd {
class Database;
} // namespace vd

// The migration steps of both databases. Step i brings a database from version
// i - 1 to version i; the version numbers are the positions in these lists.
//
// A step is history: shops run databases that it made, so once it has been
// released it is never edited, only followed by a new step. Steps therefore
// spell out their SQL and call nothing whose output may change later (the
// dialect's column types, the current index list).
namespace vd::schema {

using Step = void (*)(Database&);

std::span<const Step> mainSteps();
std::span<const Step> picSteps();

} // namespace vd::schema
