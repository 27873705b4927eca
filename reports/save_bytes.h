#pragma once

#include <QByteArray>
#include <QString>

namespace vd {

// Writes `bytes` to `path` through a temporary file that replaces the old file
// only when everything was written, so a failed export never leaves a broken or
// half-written file behind. Returns an empty text on success, otherwise the
// reason, naming the file.
QString saveBytes(const QString& path, const QByteArray& bytes);

} // namespace vd
