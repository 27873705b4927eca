#include "data/db_error.h"

namespace vd {

DbError::DbError(const QString& text, const QString& detail)
    : std::runtime_error(detail.isEmpty() ? text.toStdString() : detail.toStdString()), text_(text),
      detail_(detail.isEmpty() ? text : detail) {}

} // namespace vd
