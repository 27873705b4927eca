#include "atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vd {
namespace {

QString cannotWrite(const QString& path, const QString& reason) {
    return QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(path), reason);
}

// Makes the rename itself durable. Best effort: the new file is already in place.
void syncFolder(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

WriteResult WriteResult::failure(const QString& error) {
    WriteResult result;
    result.error_ = error.isEmpty() ? QStringLiteral("未知错误") : error;
    return result;
}

WriteResult writeFileAtomically(const QString& path, const QByteArray& bytes, FileAccess access) {
    // QSaveFile never falls back to writing the old file in place (direct write
    // fallback stays off), and commit() syncs the temporary file to disk before
    // the rename; on any error it removes the temporary file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return WriteResult::failure(cannotWrite(path, file.errorString()));
    // The temporary file is still empty: restrict it before the secret goes in.
    if (access == FileAccess::OwnerOnly && ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return WriteResult::failure(cannotWrite(path, reason));
    }
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return WriteResult::failure(cannotWrite(path, reason));
    }
    if (!file.commit())
        return WriteResult::failure(cannotWrite(path, file.errorString()));
    syncFolder(path);
    return WriteResult::success();
}

WriteResult replaceFileThroughWorkCopy(const QString& path, const QString& workCopy,
                                       const QByteArray& bytes) {
    QFile file(workCopy);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return WriteResult::failure(cannotWrite(workCopy, file.errorString()));
    const bool written = file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
    const QString reason = written ? QString() : file.errorString();
    file.close();
    if (!written) {
        QFile::remove(workCopy);
        return WriteResult::failure(cannotWrite(workCopy, reason));
    }
    // rename() replaces the old file in one step; it is never deleted first.
    if (::rename(QFile::encodeName(workCopy).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(workCopy);
        return WriteResult::failure(cannotWrite(path, error));
    }
    syncFolder(path);
    return WriteResult::success();
}

} // namespace vd
