#include "data/db_config.h"

#include "data/db_error.h"
#include "util/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <sys/stat.h>

namespace vd {

DbConfig DbConfig::sqlite(const QString& folder) {
    DbConfig config;
    const QDir dir(folder);
    config.mainFile = dir.filePath(QStringLiteral("syslib.db"));
    config.picFile = dir.filePath(QStringLiteral("piclib.db"));
    return config;
}

DbConfig DbConfig::fromProgramFolder() {
    return fromIni(programPath(QStringLiteral("syslib/database.ini")), programPath(QStringLiteral("syslib")));
}

DbConfig DbConfig::fromIni(const QString& iniPath, const QString& syslibFolder) {
    DbConfig config = sqlite(syslibFolder);
    if (!QFileInfo::exists(iniPath))
        return config;
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("database"));
    const QString server = ini.value(QStringLiteral("server")).toString().trimmed();
    if (server.isEmpty())
        return config;
    config.backend = Backend::Postgres;
    config.host = server;
    config.port = ini.value(QStringLiteral("port"), 5432).toInt();
    config.database = ini.value(QStringLiteral("database"), QStringLiteral("vipdesk")).toString().trimmed();
    config.user = ini.value(QStringLiteral("user")).toString().trimmed();
    config.schema = ini.value(QStringLiteral("schema")).toString().trimmed();
    const QString passwordFile = ini.value(QStringLiteral("passwordfile")).toString().trimmed();
    const QByteArray fromEnv = qgetenv("VIPDESK_PGPASSWORD");
    if (!fromEnv.isEmpty())
        config.password = QString::fromUtf8(fromEnv);
    else if (!passwordFile.isEmpty())
        config.password = readPasswordFile(passwordFile);
    return config;
}

DbConfig DbConfig::postgresFromSpec(const QString& spec) {
    DbConfig config;
    config.backend = Backend::Postgres;
    for (const QString& part : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = part.left(eq);
        const QString value = part.mid(eq + 1);
        if (key == QLatin1String("host"))
            config.host = value;
        else if (key == QLatin1String("port"))
            config.port = value.toInt();
        else if (key == QLatin1String("dbname"))
            config.database = value;
        else if (key == QLatin1String("user"))
            config.user = value;
        else if (key == QLatin1String("password"))
            config.password = value;
        else if (key == QLatin1String("schema"))
            config.schema = value;
    }
    return config;
}

QString readPasswordFile(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        throw DbError(QStringLiteral("无法读取数据库密码文件：%1").arg(path));
    if ((info.st_mode & 077) != 0)
        throw DbError(QStringLiteral("数据库密码文件的权限过宽（只允许其所有者读写）：%1").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取数据库密码文件：%1").arg(path));
    return QString::fromUtf8(file.readLine()).trimmed();
}

} // namespace vd
