#pragma once

#include <QString>

namespace vd {

enum class Backend { Sqlite, Postgres };

// Where the data lives. By default two SQLite files in syslib/; when
// syslib/database.ini names a server, a PostgreSQL database that holds the
// picture tables as well:
//
//   [database]
//   server=db.shop.lan        ; empty or missing: SQLite
//   port=5432
//   database=vipdesk
//   user=vipdesk
//   schema=public             ; optional
//   passwordfile=/etc/vipdesk/pgpass  ; optional, must be readable by its owner only
//   sslmode=verify-full       ; optional: disable, allow, prefer, require, verify-ca, verify-full
//   sslrootcert=/etc/vipdesk/shop-ca.crt  ; optional: the certificate that signed the server's
//   sslcert=/etc/vipdesk/counter1.crt     ; optional, with sslkey: this counter's own
//   sslkey=/etc/vipdesk/counter1.key      ;   certificate and key, for servers that ask for one
//
// A server that is not on this computer (anything but localhost, a loopback
// address or a socket folder) is reached with sslmode=verify-full unless the
// file says otherwise: the connection is encrypted and the server must show a
// certificate for its name, signed by sslrootcert (libpq's default is
// ~/.postgresql/root.crt), so a counter never sends its password in the clear
// or to another machine that poses as the server.
//
// Every counter of a shop must see the same data, so the file is read strictly:
// UTF-8 text, the one section [database] and the keys above, each once, written
// in lower case; comment lines start with ";" or "#", and " ;" starts a comment
// after a value. A file that is there but breaks any of this stops the program
// with the line and the problem; it never falls back to the local SQLite files.
//
// The password comes from the environment variable VIPDESK_PGPASSWORD, else
// from the password file; it is never written into the settings file, a
// message or a log.
struct DbConfig {
    Backend backend = Backend::Sqlite;

    // SQLite
    QString mainFile;
    QString picFile;

    // PostgreSQL
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    QString schema; // empty: the server's default search path
    // TLS, as libpq names them; empty: libpq's default.
    QString sslMode;
    QString sslRootCert;
    QString sslCert;
    QString sslKey;

    // Creates missing tables and brings the schema up to date on opening.
    bool upgradeSchema = true;
    // A missing piclib.db beside an existing syslib.db is refused (DbError of
    // kind PictureFileMissing) unless the operator agreed to a new, empty one.
    bool createMissingPictureFile = false;
    // How long a statement waits for another program's lock before it fails.
    int lockWaitMs = 30000;
    // How long the program tries to reach the server again after the connection
    // broke, before the action fails.
    int reconnectWaitMs = 20000;

    // syslib.db and piclib.db in `folder`.
    static DbConfig sqlite(const QString& folder);

    // The program's own choice: syslib/database.ini of the program folder, or
    // the SQLite files beside it when there is no such file. Throws DbError
    // (kind Settings) for a file that cannot be read or used, and for a
    // password file that others may read.
    static DbConfig fromProgramFolder();

    // Reads a database.ini; `syslibFolder` holds the SQLite files.
    static DbConfig fromIni(const QString& iniPath, const QString& syslibFolder);

    // Where the data is, for the operator: "数据库文件 …/syslib.db" or
    // "数据库服务器 host:port 上的数据库 name".
    QString place(bool pictures = false) const;

    // A PostgreSQL spec in libpq's keyword form, as used by VIPDESK_TEST_PG:
    // "host=127.0.0.1 port=54329 dbname=vipdesk_test user=vipdesk_test [password=..] [schema=..]
    // [sslmode=..] [sslrootcert=..] [sslcert=..] [sslkey=..]".
    static DbConfig postgresFromSpec(const QString& spec);

    // The connect options of the Qt driver: the time-out of one attempt to
    // connect and the TLS settings, e.g.
    // "connect_timeout=10;sslmode='verify-full';sslrootcert='/etc/vipdesk/shop-ca.crt'".
    QString connectOptions(int timeoutSeconds = 10) const;

    // Whether `host` is this computer: localhost, a loopback address (127.x.x.x,
    // ::1) or the folder of a server socket.
    static bool isLocalHost(const QString& host);
    // The sslmode used when the settings name none: verify-full for a server
    // that is not on this computer, else libpq's default (empty).
    static QString defaultSslMode(const QString& host);
};

// Reads a password file: refused (DbError) unless only its owner may read or
// write it. Returns its first line, trimmed.
QString readPasswordFile(const QString& path);

} // namespace vd
