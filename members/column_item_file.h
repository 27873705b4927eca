#pragma once

#include "util/atomic_file.h"

#include <QString>
#include <QStringList>

// The item lists of the column dialogs (syslib/myitem.txt, myitem2.txt,
// myitemhis.txt): one item per line, "column name,caption", in display order,
// as text in code page 936.
namespace vd::column_items {

// The items of a file, trimmed, blank lines skipped; empty when the file is
// missing or cannot be read. CRLF and LF line ends are both read.
QStringList read(const QString& path);

// Replaces the file in one atomic write, each item followed by a line break.
WriteResult write(const QString& path, const QStringList& items);

// The column name of an item: the text before its first comma.
QString nameOf(const QString& item);

} // namespace vd::column_items
