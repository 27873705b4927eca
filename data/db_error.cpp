/*
 * When no detail is given, the operator text serves as both `detail()` and `what()`.
 */
#include "data/db_error.h"

namespace vd {

DbError::DbError(const QString& text, const QString& detail, Kind kind)
    : std::runtime_error(detail.isEmpty() ? text.toStdString() : detail.toStdString()), text_(text),
      detail_(detail.isEmpty() ? text : detail), kind_(kind) {}

} // namespace vd
