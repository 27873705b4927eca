/*
 * Checks DbConfig::fromIni, which reads database.ini from a temporary folder and either returns a
 * config or throws a DbError of kind Settings whose text names the file. The fixture writes raw
 * bytes to the file and reads them back. refusal() turns an accepted file into a test failure and
 * otherwise returns the error text for further checks. The tests cover bad encodings, and
 * sections, keys and values that are reported with their line or value. They also cover a path
 * that is a folder, a dangling link or an unreadable file, the documented accepted format, and the
 * TLS mode chosen by default for servers on other computers.
 */
#include "data/db_config.h"
#include "data/db_error.h"
#include "read_only_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vd::test {
namespace {

// syslib/database.ini decides whether this counter shares the shop's server or
// keeps its own files: a file that is there but cannot be used must stop the
// program, never quietly leave it on local data the other counters do not see.
class DatabaseSettingsTest : public ::testing::Test {
protected:
    QString ini() const { return dir_.filePath(QStringLiteral("database.ini")); }
    void write(const QByteArray& bytes) {
        QFile file(ini());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Reads the file with the temporary folder as the second argument.
    DbConfig read() const { return DbConfig::fromIni(ini(), dir_.path()); }
    // The refusal's text; fails the test when the file was accepted.
    QString refusal() const {
        try {
            const DbConfig config = read();
            // Names the backend chosen, so the failure shows which way the accepted file went.
            ADD_FAILURE() << "accepted, backend "
                          << (config.backend == Backend::Sqlite ? "SQLite" : "PostgreSQL");
        } catch (const DbError& error) {
            // Every refusal must be of kind Settings and name the ini file's path.
            EXPECT_EQ(error.kind(), DbError::Kind::Settings);
            EXPECT_TRUE(error.text().contains(ini())) << error.text().toStdString();
            return error.text();
        }
        // Reached only after an acceptance, which has already been reported.
        return {};
    }

    // Removed with its contents when the test ends.
    QTemporaryDir dir_;
};

struct BadFile {
    const char* what;
    QByteArray bytes;
    const char* problem; // part of the message
};

TEST_F(DatabaseSettingsTest, FileThatCannotBeUsedStopsTheProgramNamingLineAndProblem) {
    // Byte order mark followed by the text as char16_t: 21 units give 42 bytes, the terminating
    // zero left out.
    const QByteArray utf16 =
        QByteArray("\xFF\xFE", 2) +
        QByteArray::fromRawData(reinterpret_cast<const char*>(u"[database]\nserver=db\n"), 42);
    // Each case must be refused with a message containing problem; several of the problems quote
    // the line number and the offending text.
    const BadFile cases[] = {
        {"UTF-16 with a byte order mark", utf16, "UTF-16"},
        {"UTF-16 without one", utf16.mid(2), "UTF-16"},
        {"code page 936", "[database]\nserver=\xB7\xFE\xCE\xF1\xC6\xF7\n", "UTF-8"},
        {"section in another case", "[Database]\nserver=db\n", "第1行的节名应写作[database]"},
        {"another section", "[database]\nserver=db\n[extra]\n", "第3行是未知的节“[extra]”"},
        {"section twice", "[database]\n[database]\n", "第2行：[database]节重复"},
        {"key before the section", "server=db\n[database]\n", "第1行：设置项“server”写在[database]节之前"},
        {"unknown key", "[database]\n; the shop's server\nsever=db\n", "第3行：未知的设置项“sever”"},
        {"key in another case", "[database]\nServer=db\n", "第2行：设置项“Server”应全部小写"},
        {"key twice", "[database]\nserver=db\nserver=db2\n", "第3行：设置项“server”重复"},
        {"two servers", "[database]\nserver=a,b\n", "server 的值“a,b”不是一个服务器名称或地址"},
        {"server with a blank", "[database]\nserver=db shop\n", "server 的值“db shop”"},
        {"quoted value", "[database]\nserver=\"db\"\n", "带有引号"},
        {"port not a number", "[database]\nserver=db\nport=54x\n", "port 的值“54x”不是1到65535之间的端口号"},
        {"port out of range", "[database]\nserver=db\nport=70000\n", "port 的值“70000”"},
        {"schema not a plain name", "[database]\nserver=db\nschema=a-b\n", "schema 的值“a-b”"},
        {"relative password file", "[database]\nserver=db\npasswordfile=pgpass\n",
         "passwordfile 的值“pgpass”"},
        {"line without a key", "[database]\nserver\n", "第2行无法识别：“server”"},
        {"unknown TLS mode", "[database]\nserver=db\nsslmode=verify\n",
         "第3行：sslmode 的值“verify”不是可用的加密方式"},
        {"TLS mode in capitals", "[database]\nserver=db\nsslmode=VERIFY-FULL\n", "sslmode 的值“VERIFY-FULL”"},
        {"relative root certificate", "[database]\nserver=db\nsslrootcert=ca.crt\n",
         "sslrootcert 的值“ca.crt”不是完整路径"},
        {"semicolon in a certificate's path", "[database]\nserver=db\nsslcert=/etc/a;b/c.crt\nsslkey=/k\n",
         "sslcert 的值“/etc/a;b/c.crt”含有分号"},
        {"certificate without its key", "[database]\nserver=db\nsslcert=/etc/vipdesk/c.crt\n",
         "sslcert 和 sslkey 要一起设置"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.bytes);
        // refusal() also checks the kind and that the file is named.
        const QString text = refusal();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.problem))) << text.toStdString();
    }
}

TEST_F(DatabaseSettingsTest, FolderDanglingLinkAndUnreadableFileAreRefused) {
    // A folder named database.ini must be refused as a folder.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("database.ini")));
    EXPECT_TRUE(refusal().contains(QStringLiteral("文件夹")));
    ASSERT_TRUE(QDir(dir_.path()).rmdir(QStringLiteral("database.ini")));

    // A link to a file that does not exist.
    ASSERT_TRUE(QFile::link(dir_.filePath(QStringLiteral("gone.ini")), ini()));
    EXPECT_TRUE(refusal().contains(QStringLiteral("不存在")));
    ASSERT_TRUE(QFile::remove(ini()));

    write("[database]\nserver=db\n");
    // The file gets no permissions and the folder is opened to others, so only the file's mode
    // stops the other user.
    ASSERT_TRUE(QFile::setPermissions(ini(), {}));
    setMode(dir_.path(), 0755);
    {
        AsOtherUser other;
        if (!other.active())
            GTEST_SKIP() << "cannot take the file away from this process";
        EXPECT_TRUE(refusal().contains(QStringLiteral("无法读取")));
    }
}

TEST_F(DatabaseSettingsTest, WrittenAsDocumentedTheFileIsRead) {
    // Cleared before reading, so the outcome does not depend on the test environment.
    qunsetenv("VIPDESK_PGPASSWORD");
    // A byte order mark, Windows line ends, comments and blank lines are all fine.
    write("\xEF\xBB\xBF; shared database of the shop\r\n"
          "[database]\r\n"
          "server=db.shop.lan        ; empty or missing: SQLite\r\n"
          "\r\n"
          "# the port the server listens on\r\n"
          "port = 5433\r\n"
          "database=会员库\r\n"
          "user=clerk\r\n"
          "schema=\r\n");
    const DbConfig config = read();
    EXPECT_EQ(config.backend, Backend::Postgres);
    EXPECT_EQ(config.host, QStringLiteral("db.shop.lan"));
    // Spaces around the equals sign are dropped, so "port = 5433" reads as 5433.
    EXPECT_EQ(config.port, 5433);
    EXPECT_EQ(config.database, QStringLiteral("会员库"));
    EXPECT_EQ(config.user, QStringLiteral("clerk"));
    // "schema=" with nothing after it leaves the schema empty.
    EXPECT_TRUE(config.schema.isEmpty());

    // An IPv4 address, an IPv6 address with colons and a socket folder are all taken as the host
    // unchanged.
    for (const char* server : {"192.168.1.20", "fe80::1", "/var/run/postgresql"}) {
        write(QByteArray("[database]\nserver=") + server + "\n");
        EXPECT_EQ(read().host, QString::fromLatin1(server));
    }
    write("[database]\nserver=db.shop.lan\nsslmode=verify-ca\nsslrootcert=/etc/vipdesk/shop ca.crt\n"
          "sslcert=/etc/vipdesk/counter1.crt\nsslkey=/etc/vipdesk/counter1.key\n");
    const DbConfig tls = read();
    EXPECT_EQ(tls.sslMode, QStringLiteral("verify-ca"));
    // A blank inside a path is kept, although a blank in server is refused.
    EXPECT_EQ(tls.sslRootCert, QStringLiteral("/etc/vipdesk/shop ca.crt"));
    EXPECT_EQ(tls.sslCert, QStringLiteral("/etc/vipdesk/counter1.crt"));
    EXPECT_EQ(tls.sslKey, QStringLiteral("/etc/vipdesk/counter1.key"));
    // With a timeout of 5, connectOptions joins the timeout and each TLS setting with semicolons,
    // with TLS values in single quotes.
    EXPECT_EQ(tls.connectOptions(5),
              QStringLiteral("connect_timeout=5;sslmode='verify-ca';sslrootcert='/etc/vipdesk/shop ca.crt';"
                             "sslcert='/etc/vipdesk/counter1.crt';sslkey='/etc/vipdesk/counter1.key'"));

    // An empty file, or one without a server, keeps the files beside the program.
    write("");
    EXPECT_EQ(read().backend, Backend::Sqlite);
    write("[database]\nserver=\nport=\n");
    // An empty server still selects SQLite when other keys are present.
    EXPECT_EQ(read().backend, Backend::Sqlite);
}

// A counter never sends its password in the clear over a network: a server
// that is not on this computer is reached with verify-full unless the file
// says otherwise.
TEST_F(DatabaseSettingsTest, ServerElsewhereIsVerifiedByDefault) {
    struct Case {
        const char* server;
        const char* sslmode; // as written; empty: not written
        const char* used;
    };
    // Remote hosts without sslmode get verify-full, and a written mode is kept. Loopback names,
    // 127.x addresses, ::1, the mapped IPv4 loopback and a socket path get no mode.
    // localhost.example.com counts as remote despite its start, and LOCALHOST matches whatever its
    // case.
    const Case cases[] = {
        {"db.shop.lan", "", "verify-full"},
        {"192.168.1.20", "", "verify-full"},
        {"fe80::1", "", "verify-full"},
        {"localhost.example.com", "", "verify-full"},
        {"db.shop.lan", "require", "require"},
        {"db.shop.lan", "disable", "disable"},
        {"localhost", "", ""},
        {"LOCALHOST", "", ""},
        {"127.0.0.1", "", ""},
        {"127.8.9.10", "", ""},
        {"::1", "", ""},
        {"::ffff:127.0.0.1", "", ""},
        {"/var/run/postgresql", "", ""},
        {"localhost", "verify-full", "verify-full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.server) + " " + c.sslmode);
        QByteArray text = QByteArray("[database]\nserver=") + c.server + "\n";
        if (*c.sslmode)
            text += QByteArray("sslmode=") + c.sslmode + "\n";
        write(text);
        const DbConfig config = read();
        EXPECT_EQ(config.sslMode, QString::fromLatin1(c.used));
        // The options carry sslmode= exactly when a mode is used.
        EXPECT_EQ(config.connectOptions().contains(QLatin1String("sslmode=")), *c.used != 0)
            << config.connectOptions().toStdString();
    }
}

} // namespace
} // namespace vd::test
