#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vd::bench {

// A line of /proc/self/status without its key, e.g. processStatus("VmRSS:")
// gives "85432 kB"; empty when it cannot be read.
inline QString processStatus(const char* key) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return QString::fromLatin1(line.mid(qsizetype(qstrlen(key)))).simplified();
    return {};
}

} // namespace vd::bench
