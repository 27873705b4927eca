#include "util/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vd {

bool restrictToOwner(QFileDevice& file) {
    return file.handle() >= 0 && ::fchmod(file.handle(), S_IRUSR | S_IWUSR) == 0;
}

bool createOwnerOnlyFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL: a file that appears meanwhile is not ours to change.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return errno == EEXIST;
    // The mode given to open() is narrowed by the umask only, never widened.
    ::close(fd);
    return true;
}

bool makePrivateFolder(const QString& folder) {
    if (folder.isEmpty())
        return false;
    QStringList missing;
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!QFileInfo::exists(path)) {
        missing.prepend(path);
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    for (const QString& created : missing)
        if (::mkdir(QFile::encodeName(created).constData(), S_IRWXU) != 0 && errno != EEXIST)
            return false;
    return QFileInfo(folder).isDir();
}

} // namespace vd
