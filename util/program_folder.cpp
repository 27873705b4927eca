#include "program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vd {
namespace {

QString& folderOverride() {
    static QString folder;
    return folder;
}

QString withSlash(const QString& folder) {
    QString path = QDir::fromNativeSeparators(QFileInfo(folder).absoluteFilePath());
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

} // namespace

QString getpath() {
    if (!folderOverride().isEmpty())
        return folderOverride();
    if (QCoreApplication::instance())
        return withSlash(QCoreApplication::applicationDirPath());
    return withSlash(QDir::currentPath());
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
    if (QCoreApplication::instance())
        return withSlash(QCoreApplication::applicationDirPath());
    return withSlash(QDir::currentPath());
}

QString programPath(const QString& relative) {
    return getpath() + relative;
}

} // namespace vd
