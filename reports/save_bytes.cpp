#include "save_bytes.h"

#include <QDir>
#include <QSaveFile>

namespace vd {

QString saveBytes(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("无法保存文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString());
    return {};
}

} // namespace vd
