#pragma once

#include <QFile>
#include <QString>

namespace vd::test {

// Overwrites the last page of an SQLite file (4096-byte pages), as a disk or a
// copy gone wrong would: the file still opens, only a check of its pages or a
// read of that page finds the damage.
inline bool damageLastPage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.size() < 3 * 4096)
        return false;
    file.seek(file.size() - 4096);
    return file.write(QByteArray(4096, '\xA5')) == 4096;
}

} // namespace vd::test
