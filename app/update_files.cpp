/*
 * Decides which paths an update may write and swaps them. programFiles lists the program's own
 * files, installedFileFor maps a downloaded name onto one of them, and stagedPathFor names the
 * download beside it. replaceFiles swaps staged files in order and undoes earlier swaps on the
 * first failure, while discardStaged removes the downloads.
 */
#include "update_files.h"

#include "update_manifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vd::remote {
namespace {

// Files of the shop that may lie beside the program in a portable copy.
bool belongsToShop(const QString& name) {
    // Compared in lower case, so "Shop.DB" matches ".db".
    const QString lower = name.toLower();
    for (const char* suffix : {".ini", ".db", ".dat", ".txt", ".old", ".utmp"})
        if (lower.endsWith(QLatin1String(suffix)))
            return true;
    // Also catches database side files such as "x.db-wal".
    return lower.contains(QLatin1String(".db-"));
}

} // namespace

QStringList programFiles(const QString& executable, const QString& filesFolder,
                         const QString& librariesFolder) {
    QStringList files{QFileInfo(executable).absoluteFilePath(),
                      QFileInfo(QDir(librariesFolder), QStringLiteral("libremindpad.so")).absoluteFilePath()};
    // The shipped files of the top level, from the build (app/CMakeLists.txt).
    for (const QString& name : QStringLiteral(VIPDESK_TOP_LEVEL_ASSETS).split(u',', Qt::SkipEmptyParts))
        files << QFileInfo(QDir(filesFolder), name).absoluteFilePath();
    return files;
}

QString installedFileFor(const QString& name, const QStringList& files) {
    // Checked before the search, so a shop file is refused even when the list names it.
    if (!isPlainFileName(name) || belongsToShop(name))
        return {};
    for (const QString& file : files) {
        const QFileInfo info(file);
        // The first listed file with that name wins; missing files and links never do.
        if (info.fileName() == name && info.exists() && info.isFile() && !info.isSymLink())
            return info.absoluteFilePath();
    }
    return {};
}

QString stagedPathFor(const QString& target) {
    // Ends in ".utmp" once lowered, so belongsToShop keeps a staged file from ever becoming a
    // target.
    return target + QStringLiteral(".uTMP");
}

void discardStaged(const QList<Replacement>& replacements) {
    for (const Replacement& r : replacements)
        QFile::remove(r.staged);
}

bool replaceFiles(const QList<Replacement>& replacements, QString* error) {
    int swapped = 0;
    QString failure;
    for (const Replacement& r : replacements) {
        const QString old = r.target + QStringLiteral(".old");
        if (QFileInfo::exists(old) && !QFile::remove(old)) {
            failure = QStringLiteral("无法删除旧的备份文件 %1").arg(old);
            break;
        }
        // Read before the rename, while the target still has its own name.
        const QFileDevice::Permissions permissions = QFile::permissions(r.target);
        if (!QFile::rename(r.target, old)) {
            failure = QStringLiteral("无法备份文件 %1").arg(r.target);
            break;
        }
        if (!QFile::rename(r.staged, r.target)) {
            // The original is moved back at once; swapped is not raised, so the rollback below
            // leaves this file alone.
            QFile::rename(old, r.target);
            failure = QStringLiteral("无法替换文件 %1").arg(r.target);
            break;
        }
        QFile::setPermissions(r.target, permissions);
        ++swapped;
    }
    if (failure.isEmpty())
        return true;
    // Undoes in reverse: with three files and the third failing, i runs 1 then 0, removing each
    // new file and renaming its .old back.
    for (int i = swapped - 1; i >= 0; --i) {
        const Replacement& r = replacements.at(i);
        QFile::remove(r.target);
        QFile::rename(r.target + QStringLiteral(".old"), r.target);
    }
    discardStaged(replacements);
    if (error)
        *error = failure;
    return false;
}

} // namespace vd::remote
