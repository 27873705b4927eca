#include "save_bytes.h"

#include "util/private_files.h"

#include <QDir>
#include <QSaveFile>

namespace vd {

QString saveBytes(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Exports list members: readable by their owner only, before anything is written.
    if (!file.open(QIODevice::WriteOnly) || !restrictToOwner(file) || file.write(bytes) != bytes.size() ||
        !file.commit())
        return QStringLiteral("无法保存文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString());
    return {};
}

} // namespace vd
