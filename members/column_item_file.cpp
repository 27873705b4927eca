/*
 * Reads and writes the column item lists as code page 936 text through fromAnsi and toAnsi. Input
 * is split on LF and each line is trimmed, so a CR before the LF does not stay in an item. Writes
 * replace the file atomically. nameOf returns the whole item when it has no comma.
 */
#include "members/column_item_file.h"

#include "util/codepage.h"
#include "util/values.h"

#include <QFile>

namespace vd::column_items {

QStringList read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList items;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString item = trimmed(fromAnsi(line));
        if (!item.isEmpty())
            items << item;
    }
    return items;
}

WriteResult write(const QString& path, const QStringList& items) {
    QByteArray bytes;
    for (const QString& item : items)
        bytes += toAnsi(item) + '\n';
    return writeFileAtomically(path, bytes);
}

QString nameOf(const QString& item) {
    return item.section(QLatin1Char(','), 0, 0);
}

} // namespace vd::column_items
