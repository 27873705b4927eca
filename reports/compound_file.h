#pragma once

#include <QByteArray>
#include <QString>

namespace vd {

// A Compound File Binary container (version 3, 512-byte sectors) holding one
// stream below the root, as Excel 97-2003 workbooks are stored. A stream shorter
// than the 4096-byte mini-stream cutoff is padded with zero bytes up to it, so
// that every stream lives in regular sectors and no mini stream is needed.
// Files of any size get as many FAT sectors, and DIFAT sectors, as they need.
QByteArray compoundFile(const QString& streamName, QByteArray stream);

} // namespace vd
