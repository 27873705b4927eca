/*
 * Builds the database settings the program opens. `fromProgramFolder` and `fromIni` start from the
 * two SQLite files in the syslib folder. When the ini file exists, they read it strictly
 * (`readText`, then `parse`, which checks each value through `valueProblem`) and switch to
 * PostgreSQL only when a server is named. Every problem in the file throws a `DbError` of kind
 * Settings that names the path, and usually the line, instead of falling back to SQLite.
 * `connectOptions` turns the TLS fields into the Qt driver's option text, and `isLocalHost`
 * decides whether sslmode defaults to verify-full.
 */
#include "data/db_config.h"

#include "data/data_module.h"
#include "data/db_error.h"
#include "util/program_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <arpa/inet.h>
#include <map>
#include <netinet/in.h>
#include <sys/stat.h>

namespace vd {
namespace {

// The only section name accepted, compared case-sensitively in `parse`; "[Database]" gets its own
// lower-case hint.
const QString kSection = QStringLiteral("database");
// Any key outside this list stops `parse`; a key that matches one here only when case is ignored
// gets the lower-case hint instead.
const QStringList kKeys = {QStringLiteral("server"),   QStringLiteral("port"),
                           QStringLiteral("database"), QStringLiteral("user"),
                           QStringLiteral("schema"),   QStringLiteral("passwordfile"),
                           QStringLiteral("sslmode"),  QStringLiteral("sslrootcert"),
                           QStringLiteral("sslcert"),  QStringLiteral("sslkey")};
// `valueProblem` accepts exactly these sslmode words, case-sensitively, and lists them in its
// message.
const QStringList kSslModes = {QStringLiteral("disable"),   QStringLiteral("allow"),
                               QStringLiteral("prefer"),    QStringLiteral("require"),
                               QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
// Keys whose values are file paths: each must be absolute and free of semicolons.
const QStringList kFileKeys = {QStringLiteral("passwordfile"), QStringLiteral("sslrootcert"),
                               QStringLiteral("sslcert"), QStringLiteral("sslkey")};

// The detail is left empty, so `DbError` uses the same operator text for the log as well.
DbError settingsError(const QString& path, const QString& problem) {
    return DbError(
        QStringLiteral("数据库设置文件 %1 无法使用：%2。\n为了不与其他收银台的数据分开，程序不会改用本机的"
                       "数据库。请改正这个文件后再启动程序。")
            .arg(QDir::toNativeSeparators(path), problem),
        {}, DbError::Kind::Settings);
}

DbError lineError(const QString& path, int line, const QString& problem) {
    // The problem text is appended straight after the line number, so each problem text begins
    // with its own joining word or colon.
    return settingsError(path, QStringLiteral("第%1行%2").arg(line).arg(problem));
}

// The file's text, refused unless it is UTF-8 (a UTF-8 byte order mark is fine).
QString readText(const QString& path) {
    // `exists()` follows the link, so a link to a missing file reports false here; `fromIni` lets
    // such a link through so that this check reports it.
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists())
        throw settingsError(path, QStringLiteral("它指向的文件不存在"));
    if (info.isDir())
        throw settingsError(path, QStringLiteral("这是一个文件夹，不是文件"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw settingsError(path, QStringLiteral("无法读取（%1）").arg(file.errorString()));
    QByteArray bytes = file.readAll();
    // `readAll` can stop early on a read error, so the error state is checked afterwards to refuse
    // a partial file.
    if (file.error() != QFileDevice::NoError)
        throw settingsError(path, QStringLiteral("无法读取（%1）").arg(file.errorString()));
    // UTF-16 byte order marks get their own message, since decoding them as UTF-8 would give a
    // less helpful one.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        throw settingsError(path, QStringLiteral("文件是UTF-16编码，请另存为UTF-8编码"));
    // The UTF-8 byte order mark is dropped so that the first line still reads "[database]" and not
    // a header with a hidden prefix.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // A NUL byte is valid UTF-8, so the decoder would not refuse it; this catches UTF-16 text
    // without a byte order mark, where ASCII characters carry zero bytes.
    if (bytes.contains('\0'))
        throw settingsError(
            path, QStringLiteral("文件含有空字符，不是纯文本（可能是UTF-16编码），请另存为UTF-8编码"));
    // Invalid byte sequences set `hasError()`, so text in another multibyte encoding is refused
    // rather than read as garbled names.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    if (utf8.hasError())
        throw settingsError(path, QStringLiteral("文件不是UTF-8编码，请另存为UTF-8编码"));
    return text;
}

// Tabs and other C0/C1 controls count here, so a tab inside a value is refused even though
// surrounding blanks were trimmed away.
bool hasControlCharacter(const QString& value) {
    for (const QChar c : value)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

bool isHostName(const QString& value) {
    static const QRegularExpression name(QStringLiteral(
        "^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f:.]*:[0-9A-Fa-f:.]*$"));
    // A folder of the server's socket on this computer, as libpq takes it.
    if (value.startsWith(QLatin1Char('/')))
        return !hasControlCharacter(value);
    return name.match(value).hasMatch() || ipv6.match(value).hasMatch();
}

// Checks one value; the problem, or nothing when it is fine.
QString valueProblem(const QString& key, const QString& value) {
    // Builds the text appended after the line number, quoting the key and the offending value.
    const auto bad = [&](const QString& why) {
        return QStringLiteral("：%1 的值“%2”%3").arg(key, value, why);
    };
    // An empty value passes and counts as unset: `fromIni` then uses the key's default.
    if (value.isEmpty()) // not set
        return {};
    if (hasControlCharacter(value))
        return bad(QStringLiteral("含有控制字符"));
    // Only a leading quote is caught; quotes inside a value pass this check.
    if (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\'')))
        return bad(QStringLiteral("带有引号，请去掉引号"));
    if (key == QLatin1String("server")) {
        if (!isHostName(value))
            return bad(QStringLiteral("不是一个服务器名称或地址（只能写一个服务器）"));
    } else if (key == QLatin1String("port")) {
        bool ok = false;
        // The value is already trimmed, so `toInt` fails only on non-digits; e.g. "0" or "70000"
        // parse but are refused by the range check.
        const int port = value.toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return bad(QStringLiteral("不是1到65535之间的端口号"));
    } else if (key == QLatin1String("schema")) {
        if (!Database::isIdentifier(value))
            return bad(QStringLiteral("不是一个简单的名称（只能用字母、数字和下划线，且不以数字开头）"));
    } else if (key == QLatin1String("sslmode")) {
        if (!kSslModes.contains(value))
            return bad(QStringLiteral("不是可用的加密方式（可用的有 %1）")
                           .arg(kSslModes.join(QStringLiteral("、"))));
    } else if (kFileKeys.contains(key)) {
        if (!QDir::isAbsolutePath(value))
            return bad(QStringLiteral("不是完整路径"));
        // The driver takes its options as one text split at semicolons.
        if (value.contains(QLatin1Char(';')))
            return bad(QStringLiteral("含有分号，请把文件放到路径中没有分号的文件夹里"));
    } else if (value.contains(QLatin1Char(','))) {
        return bad(QStringLiteral("含有逗号"));
    }
    return {};
}

// The keys of the [database] section, checked line by line.
std::map<QString, QString> parse(const QString& path, const QString& text) {
    // Duplicate keys are found through `count` before `emplace`, so the first value is never
    // overwritten.
    std::map<QString, QString> values;
    bool inSection = false;
    bool sawSection = false;
    // Splitting on '\n' and chopping a trailing '\r' lets files with Windows line ends read the
    // same; `number` is the 1-based line shown to the operator.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int number = i + 1;
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = line.trimmed();
        // A line is a comment only when ';' or '#' is its first non-blank character.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        // "[ database ]" is accepted because the name is trimmed, but "[database] ; note" fails
        // because the line no longer ends with ']'.
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                throw lineError(path, number, QStringLiteral("的节名“%1”缺少“]”").arg(line));
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (name != kSection) {
                throw lineError(
                    path, number,
                    name.compare(kSection, Qt::CaseInsensitive) == 0
                        ? QStringLiteral("的节名应写作[database]（全部小写），而不是“%1”").arg(line)
                        : QStringLiteral("是未知的节“%1”，这个文件只有[database]一节").arg(line));
            }
            // A repeated header is caught only after it passed the name check, so a wrong second
            // name reports the name instead.
            if (sawSection)
                throw lineError(path, number, QStringLiteral("：[database]节重复"));
            inSection = sawSection = true;
            continue;
        }
        // -1 (no '=') and 0 (empty key) are both refused; further '=' signs stay in the value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            throw lineError(path, number, QStringLiteral("无法识别：“%1”（应为 名称=值）").arg(line));
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1);
        // A comment needs blank space before ';' or '#': "server=db.lan ; main" gives "db.lan",
        // while a path like "/a;b" keeps its semicolon and reaches the semicolon check.
        static const QRegularExpression comment(QStringLiteral("\\s[;#].*$"));
        value.remove(comment);
        value = value.trimmed();
        // Checked after splitting so that the message can name the key written too early.
        if (!inSection)
            throw lineError(path, number, QStringLiteral("：设置项“%1”写在[database]节之前").arg(key));
        if (!kKeys.contains(key)) {
            const bool otherCase = kKeys.contains(key, Qt::CaseInsensitive);
            throw lineError(path, number,
                            otherCase ? QStringLiteral("：设置项“%1”应全部小写").arg(key)
                                      : QStringLiteral("：未知的设置项“%1”（可用的有 %2）")
                                            .arg(key, kKeys.join(QStringLiteral("、"))));
        }
        // A repeated key is refused even when its first value was empty.
        if (values.count(key) != 0)
            throw lineError(path, number, QStringLiteral("：设置项“%1”重复").arg(key));
        if (const QString problem = valueProblem(key, value); !problem.isEmpty())
            throw lineError(path, number, problem);
        values.emplace(key, value);
    }
    return values;
}

} // namespace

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
    // Starting from SQLite makes a missing file or an empty server return this configuration
    // unchanged.
    DbConfig config = sqlite(syslibFolder);
    const QFileInfo info(iniPath);
    // A dangling symlink counts as present, so `readText` reports it instead of the program
    // silently using the local files.
    if (!info.exists() && !info.isSymLink())
        return config;
    const std::map<QString, QString> values = parse(iniPath, readText(iniPath));
    // A missing key and an empty value both give the fallback.
    const auto value = [&](const char* key, const QString& fallback = {}) {
        const auto found = values.find(QString::fromLatin1(key));
        return found == values.end() || found->second.isEmpty() ? fallback : found->second;
    };
    const QString server = value("server");
    // Without a server the other keys are still validated by `parse`, but they are not used.
    if (server.isEmpty())
        return config;
    config.backend = Backend::Postgres;
    config.host = server;
    // `parse` has already confined the port to 1–65535, so `toInt` cannot fail here.
    config.port = value("port", QStringLiteral("5432")).toInt();
    config.database = value("database", QStringLiteral("vipdesk"));
    config.user = value("user");
    config.schema = value("schema");
    // For example, server "db.shop.lan" gets "verify-full", while "localhost" gets an empty mode
    // and so libpq's default.
    config.sslMode = value("sslmode", defaultSslMode(server));
    config.sslRootCert = value("sslrootcert");
    config.sslCert = value("sslcert");
    config.sslKey = value("sslkey");
    // Both set or both empty; setting only one throws.
    if (config.sslCert.isEmpty() != config.sslKey.isEmpty())
        throw settingsError(iniPath, QStringLiteral("sslcert 和 sslkey 要一起设置（本机的证书和它的私钥）"));
    const QString passwordFile = value("passwordfile");
    // When the variable is set, the password file is never opened, so its permissions are not
    // checked either.
    const QByteArray fromEnv = qgetenv("VIPDESK_PGPASSWORD");
    if (!fromEnv.isEmpty())
        config.password = QString::fromUtf8(fromEnv);
    else if (!passwordFile.isEmpty())
        config.password = readPasswordFile(passwordFile);
    return config;
}

// PostgreSQL holds the picture tables too, so `pictures` only matters for SQLite.
QString DbConfig::place(bool pictures) const {
    if (backend == Backend::Sqlite)
        return QStringLiteral("数据库文件 %1").arg(QDir::toNativeSeparators(pictures ? picFile : mainFile));
    return QStringLiteral("数据库服务器 %1:%2 上的数据库 %3").arg(host).arg(port).arg(database);
}

// Parts are split at blanks, so no value can hold a space. Parts without a key before '=' and
// unknown keys are skipped. Nothing is validated: a non-numeric port becomes 0.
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
        else if (key == QLatin1String("sslmode"))
            config.sslMode = value;
        else if (key == QLatin1String("sslrootcert"))
            config.sslRootCert = value;
        else if (key == QLatin1String("sslcert"))
            config.sslCert = value;
        else if (key == QLatin1String("sslkey"))
            config.sslKey = value;
    }
    // Falls back to the same host-based default as `fromIni`.
    if (config.sslMode.isEmpty())
        config.sslMode = defaultSslMode(config.host);
    return config;
}

QString DbConfig::connectOptions(int timeoutSeconds) const {
    // libpq reads a value in single quotes with \' and \\ escaped; the Qt
    // driver only turns the semicolons into blanks.
    const auto quoted = [](QString value) {
        // Backslashes are doubled first so that the backslash added before each quote is not
        // doubled again; e.g. "/x/o'k" becomes '/x/o\'k'.
        value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        value.replace(QLatin1Char('\''), QLatin1String("\\'"));
        return QLatin1Char('\'') + value + QLatin1Char('\'');
    };
    // Values below 2, such as 0 or 1, are raised to 2.
    QStringList options{QStringLiteral("connect_timeout=%1").arg(std::max(timeoutSeconds, 2))};
    // Empty TLS fields are left out so that libpq applies its own defaults.
    const std::pair<const char*, const QString*> tls[] = {
        {"sslmode", &sslMode}, {"sslrootcert", &sslRootCert}, {"sslcert", &sslCert}, {"sslkey", &sslKey}};
    for (const auto& [key, value] : tls)
        if (!value->isEmpty())
            options << QString::fromLatin1(key) + QLatin1Char('=') + quoted(*value);
    return options.join(QLatin1Char(';'));
}

bool DbConfig::isLocalHost(const QString& host) {
    // An empty host or a socket folder means the server is reached on this computer.
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')))
        return true; // libpq's default socket, or a socket folder
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Characters outside Latin-1 become '?', so such a name parses as neither address and ends as
    // not local.
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    if (::inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.constData(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6))
            return true;
        return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
    }
    return false;
}

QString DbConfig::defaultSslMode(const QString& host) {
    return isLocalHost(host) ? QString() : QStringLiteral("verify-full");
}

// `stat` follows links, so the mode checked is that of the target. The mask 077 covers every group
// and other bit: 0600 passes, 0640 is refused.
QString readPasswordFile(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        throw DbError(QStringLiteral("无法读取数据库密码文件：%1").arg(path), {}, DbError::Kind::Settings);
    if ((info.st_mode & 077) != 0)
        throw DbError(QStringLiteral("数据库密码文件的权限过宽（只允许其所有者读写）：%1").arg(path), {},
                      DbError::Kind::Settings);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取数据库密码文件：%1").arg(path), {}, DbError::Kind::Settings);
    // Only the first line is read, and trimming removes its line end along with any leading or
    // trailing blanks of the password.
    return QString::fromUtf8(file.readLine()).trimmed();
}

} // namespace vd
