#include "program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// The installed layout relative to the executable's folder, set by the build
// from the install directories.
#ifndef VIPDESK_FILES_FROM_BIN
#define VIPDESK_FILES_FROM_BIN "../share/vipdesk"
#endif
#ifndef VIPDESK_LIBRARIES_FROM_BIN
#define VIPDESK_LIBRARIES_FROM_BIN "../lib/vipdesk"
#endif

namespace vd {
namespace {

// The shipped file whose presence tells where the shipped files are.
const QString kLandmark = QStringLiteral("wel.htm");

QString& folderOverride() {
    static QString folder;
    return folder;
}

Installation& installationOverride() {
    static Installation installation;
    return installation;
}

QString withSlash(const QString& folder) {
    QString path = QDir::fromNativeSeparators(QFileInfo(folder).absoluteFilePath());
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString executableFolder() {
    if (QCoreApplication::instance())
        return withSlash(QCoreApplication::applicationDirPath());
    return withSlash(QDir::currentPath());
}

// ~/.local/share/vipdesk, or wherever XDG_DATA_HOME points.
QString userDataFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return withSlash(base + QStringLiteral("/vipdesk"));
}

} // namespace

QString getpath() {
    if (!folderOverride().isEmpty())
        return folderOverride();
    // The reminder library has no say in the matter and shares no state with
    // the program: it finds the same folder from the same command line and
    // environment.
    return resolveProgramFolder(QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList());
}

void setProgramFolder(const QString& folder) {
    folderOverride() = folder.isEmpty() ? QString() : withSlash(folder);
}

QString resolveProgramFolder(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == QLatin1String("--home") && i + 1 < arguments.size())
            return withSlash(arguments.at(i + 1));
        if (arg.startsWith(QLatin1String("--home=")))
            return withSlash(arg.mid(7));
    }
    const QString env = qEnvironmentVariable("VIPDESK_HOME");
    if (!env.isEmpty())
        return withSlash(env);
    const Installation here = installation();
    return here.portable ? here.files : userDataFolder();
}

QString programPath(const QString& relative) {
    return getpath() + relative;
}

Installation Installation::find(const QString& executableFolder) {
    const QString bin = withSlash(executableFolder);
    if (QFileInfo::exists(bin + kLandmark))
        return {bin, bin, true};
    const QString files = withSlash(QDir::cleanPath(bin + QStringLiteral(VIPDESK_FILES_FROM_BIN)));
    if (QFileInfo::exists(files + kLandmark))
        return {files, withSlash(QDir::cleanPath(bin + QStringLiteral(VIPDESK_LIBRARIES_FROM_BIN))), false};
    return {bin, bin, true};
}

Installation installation() {
    const Installation& set = installationOverride();
    if (!set.files.isEmpty())
        return set;
    if (!QCoreApplication::instance())
        return Installation::find(executableFolder());
    static const Installation found = Installation::find(executableFolder());
    return found;
}

void setInstallation(const Installation& installation) {
    Installation& set = installationOverride();
    set = installation;
    if (set.files.isEmpty())
        return;
    set.files = withSlash(set.files);
    set.libraries = withSlash(set.libraries.isEmpty() ? set.files : set.libraries);
}

QString installedPath(const QString& relative) {
    return installation().files + relative;
}

QString installedLibrary(const QString& fileName) {
    return installation().libraries + fileName;
}

QString shopCopy(const QString& relative) {
    const QString copy = programPath(relative);
    if (QFileInfo::exists(copy))
        return copy;
    const QString shipped = installedPath(relative);
    if (!QFileInfo::exists(shipped) || !QDir().mkpath(QFileInfo(copy).absolutePath()) ||
        !QFile::copy(shipped, copy))
        return shipped; // the caller reports what is missing or shows the shipped page
    // An installed file is often read-only; the shop's copy is there to be edited.
    QFile::setPermissions(copy, QFile::permissions(copy) | QFile::WriteOwner);
    return copy;
}

} // namespace vd
