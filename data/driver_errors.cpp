#include "data/database_internal.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlError>

namespace vd {

namespace data_internal {

namespace {

// The first line of a driver's message. PostgreSQL goes on with lines that
// quote the statement ("LINE 1: ...") and the values of the offending row
// ("DETAIL:  Key (cardnum)=(...) already exists."); bound values must reach
// neither the operator nor the log, and the statement is logged on its own.
QString primaryMessage(const QString& message) {
    return message.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

QString lostText(const QString& place) {
    return QStringLiteral("与%1 的连接中断，本次操作没有完成，没有保存任何数据。请再试一次。").arg(place);
}

QString commitUnknownText(const QString& place) {
    return QStringLiteral("与%1 的连接在保存的最后一步中断，无法确定本次操作是否已经保存。请先在历史记录中"
                          "查看这一笔是否已经存在，确认没有之后再重新操作，以免重复记账。")
        .arg(place);
}

// Whether a failure means the session with the server is gone: the server
// ended it (shut down, restarted, the session terminated) or the network
// dropped it. The Qt driver then also closes the connection.
bool connectionGone(const QSqlError& error, bool stillOpen) {
    const QString code = error.nativeErrorCode();
    return !stillOpen || code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") ||
           code == QLatin1String("57P02") || code == QLatin1String("57P03");
}

DbError driverError(Backend backend, const QString& place, int waitMs, const QString& code,
                    const QString& raw, const QString& detail) {
    using Kind = DbError::Kind;
    const auto make = [&](const QString& text, Kind kind = Kind::Failure) {
        return DbError(text, detail, kind);
    };
    const QString busy = QStringLiteral("%1 正被其他收银台或程序使用，等待%2秒后仍未释放。请稍后再试。")
                             .arg(place)
                             .arg(waitMs / 1000.0, 0, 'g', 3);
    if (backend == Backend::Sqlite) {
        switch (code.toInt() & 0xff) {
        case 5: // SQLITE_BUSY
        case 6: // SQLITE_LOCKED
            return make(busy, Kind::Busy);
        case 8: // SQLITE_READONLY
            return make(
                QStringLiteral("%1 只允许读取，无法保存。请检查该文件及其所在文件夹的写入权限。").arg(place),
                Kind::ReadOnly);
        case 11: // SQLITE_CORRUPT
        case 26: // SQLITE_NOTADB
            return make(QStringLiteral("%1 已损坏或不是本程序的数据库。请退出程序，用最近的备份替换这个文件后"
                                       "再启动。")
                            .arg(place),
                        Kind::Corrupt);
        case 10: // SQLITE_IOERR
            return make(QStringLiteral("读写%1 时发生磁盘错误：%2").arg(place, raw));
        case 13: // SQLITE_FULL
            return make(QStringLiteral("%1 所在的磁盘已满，无法保存。请腾出磁盘空间后再试。").arg(place));
        case 14: // SQLITE_CANTOPEN
            return make(
                QStringLiteral("无法打开%1。请检查该文件及其所在文件夹是否存在、能否读写。").arg(place));
        default:
            break;
        }
    } else {
        if (code == QLatin1String("25006"))
            return make(QStringLiteral("%1 只允许读取，无法保存。").arg(place), Kind::ReadOnly);
        // Lock timeout, deadlock, serialization failure, cancelled statement.
        if (code == QLatin1String("55P03") || code == QLatin1String("40P01") ||
            code == QLatin1String("40001") || code == QLatin1String("57014"))
            return make(busy, Kind::Busy);
        if (code.startsWith(QLatin1String("08")))
            return make(QStringLiteral("与%1 的连接中断：%2").arg(place, raw));
        if (code == QLatin1String("53100"))
            return make(QStringLiteral("%1 所在服务器的磁盘已满，无法保存。").arg(place));
    }
    return make(QStringLiteral("访问%1 时出错：%2").arg(place, raw));
}

// The first line of a driver's message. PostgreSQL goes on with lines that
// quote the statement ("LINE 1: ...") and the values of the offending row
// ("DETAIL:  Key (cardnum)=(...) already exists."); bound values must reach

QString errorDetail(const QSqlError& error, const QString& sql) {
    QString detail = QStringLiteral("%1; %2").arg(error.driverText(), primaryMessage(error.databaseText()));
    if (!error.nativeErrorCode().isEmpty())
        detail += QStringLiteral(" [%1]").arg(error.nativeErrorCode());
    if (!sql.isEmpty())
        detail += QStringLiteral("\nStatement: %1").arg(sql);
    return detail;
}

QString rawText(const QSqlError& error) {
    const QString text = primaryMessage(error.databaseText());
    return text.isEmpty() ? primaryMessage(error.text()) : text;
}

// A server name with several addresses ("localhost": ::1 and 127.0.0.1) makes
// the driver try each in turn and report every attempt, one after the other,
// each beginning "connection to server at". The first address may refuse only
// because the server listens on another; the last attempt is the one that got
// furthest, and its first line is the reason to give.
namespace {
QString lastAttempt(const QSqlError& error) {
    const QString text = error.databaseText().trimmed();
    const qsizetype at = text.lastIndexOf(QLatin1String("connection to server at"));
    return at <= 0 ? rawText(error) : primaryMessage(text.mid(at));
}
} // namespace

// Why the server could not be reached, in a sentence naming it, and whether
// that lasts (the certificate, the password, the database's name) or may pass
// in a moment (the server is starting, the network is back).
ConnectProblem connectProblem(const DbConfig& config, const QString& place, const QSqlError& error) {
    const QString raw = lastAttempt(error);
    const QString code = error.nativeErrorCode();
    const auto quotedAfter = [&](const QString& words) {
        static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
        const qsizetype at = raw.indexOf(words);
        return at < 0 ? QString() : quoted.match(raw, at).captured(1);
    };
    const auto lasting = [&](const QString& why) {
        return ConnectProblem{QStringLiteral("无法连接%1：%2").arg(place, why), true};
    };
    const QString refused = QStringLiteral("为了不把密码发给冒充的服务器，程序没有连接。");
    if (raw.contains(QLatin1String("root certificate file")))
        return lasting(
            QStringLiteral("找不到或读不了用来验证服务器身份的根证书 %1。%2请在数据库设置文件中用 "
                           "sslrootcert 写明签发服务器证书的根证书文件。")
                .arg(QDir::toNativeSeparators(quotedAfter(QStringLiteral("root certificate file"))),
                     refused));
    if (raw.contains(QLatin1String("does not match host name")))
        return lasting(QStringLiteral("服务器出示的证书是发给“%1”的，与设置的服务器名称“%2”不符，无法确认它"
                                      "就是本店的数据库服务器。%3请在数据库设置文件中把 server 写成证书上的"
                                      "名称。")
                           .arg(quotedAfter(QStringLiteral("server certificate for")), config.host, refused));
    if (raw.contains(QLatin1String("certificate verify failed")))
        return lasting(
            QStringLiteral("服务器出示的证书不是由设置的根证书签发的，无法确认它就是本店的数据库服务器。"
                           "%1请检查 sslrootcert 是否是签发服务器证书的根证书。")
                .arg(refused));
    if (raw.contains(QLatin1String("does not support SSL")))
        return lasting(
            QStringLiteral("服务器不支持加密连接，而数据库设置文件要求加密（sslmode=%1）。请在服务器上"
                           "启用 SSL。")
                .arg(config.sslMode));
    if (raw.contains(QLatin1String("client certificate")) || raw.contains(QLatin1String("unknown ca")))
        return lasting(
            QStringLiteral("服务器要求本机出示它认可的证书。请在数据库设置文件中用 sslcert 和 sslkey "
                           "写明本机的证书和私钥。"));
    if (raw.contains(QLatin1String("private key")) || raw.contains(QLatin1String("certificate file")))
        return lasting(
            QStringLiteral("本机的证书或私钥无法使用（%1）。请检查数据库设置文件中的 sslcert 和 sslkey。")
                .arg(raw));
    // The password or user, the database's name, the server's access rules.
    if (code.startsWith(QLatin1String("28")) || code == QLatin1String("3D000") ||
        code == QLatin1String("42501"))
        return lasting(raw);
    return {QStringLiteral("无法连接%1：%2").arg(place, raw), false};
}

} // namespace data_internal

using namespace data_internal;

DbError Database::failure(Connection& conn, const QSqlError& error, const QString& sql) {
    if (!dialect_.isSqlite() && connectionGone(error, conn.database().isOpen())) {
        conn.lost = true;
        return DbError(lostText(conn.place), errorDetail(error, sql), DbError::Kind::ConnectionLost);
    }
    return driverError(config_.backend, conn.place, lockWaitMs(), error.nativeErrorCode(), rawText(error),
                       errorDetail(error, sql));
}

} // namespace vd
