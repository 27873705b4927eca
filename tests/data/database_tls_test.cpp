/*
 * Builds a throwaway certificate authority, a second unrelated authority, a server certificate for
 * localhost and a client certificate with openssl in a temporary folder. It then starts a
 * TLS-enabled PostgreSQL test server on them once for the whole suite, and checks how a Database
 * opened with verify-full reacts to each mix of host, root certificate and client certificate.
 * SetUpTestSuite never fails by itself: it records a setup problem in failure_ and returns, and
 * SetUp turns that into a failed assertion in each test. TearDownTestSuite stops the server only
 * if one was launched, then deletes every generated file.
 */
#include "data/data_module.h"
#include "db_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace vd::test {
namespace {

// A server of the shop's own that shows a certificate signed by the shop's
// certificate authority: the counter talks to it only when the certificate
// proves it is the server named in the settings, and says in Chinese, naming
// the server, why it did not.
//
// The authority, the server's and a counter's certificates are made here with
// openssl, the server is a throwaway one of scripts/pg-test-server.sh with TLS.
class DatabaseTlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Without the PostgreSQL test server configured nothing is built; SetUp then skips every
        // test, so port_ staying 0 is never checked.
        if (pgTestSpec().isEmpty())
            return;
        files_ = std::make_unique<QTemporaryDir>();
        // A folder with a blank and Chinese in its name: the paths travel in the
        // driver's option text.
        certs_ = QDir(files_->path()).filePath(QStringLiteral("店里的 证书"));
        QDir().mkpath(certs_);
        // Runs one openssl command inside certs_, so the relative file names below land there; on
        // a 60 second timeout or a non-zero exit it stores the command line and openssl's error
        // output in failure_ and returns false.
        const auto openssl = [](const QStringList& arguments) {
            QProcess process;
            process.setWorkingDirectory(certs_);
            process.start(QStringLiteral("openssl"), arguments);
            const bool done = process.waitForFinished(60'000) && process.exitCode() == 0;
            if (!done)
                failure_ = QStringLiteral("openssl %1: %2")
                               .arg(arguments.join(QLatin1Char(' ')),
                                    QString::fromLocal8Bit(process.readAllStandardError()));
            return done;
        };
        // Each key is a fresh, unencrypted P-256 key (-nodes), so neither the server nor a client
        // needs a pass phrase to use it.
        const QStringList key = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        // Self-signed authority valid for two days, marked as allowed to sign certificates,
        // written as name.key and name.crt.
        const auto authority = [&](const QString& name, const QString& subject) {
            return openssl(QStringList{"req", "-x509"} + key +
                           QStringList{"-keyout", name + ".key", "-out", name + ".crt", "-days", "2", "-subj",
                                       subject, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                                       "keyUsage=critical,keyCertSign,cRLSign"});
        };
        // Writes the extensions to name.ext, makes a signing request with a new key, then has
        // ca.crt sign it; the && chain stops at the first failing step. The key is limited to
        // owner read and write because PostgreSQL rejects private key files that others can read.
        const auto signedBy = [&](const QString& name, const QString& subject, const QString& extensions) {
            QFile file(QDir(certs_).filePath(name + ".ext"));
            // failure_ stays empty on this path, so the tests then stop at the port_ check in
            // SetUp instead.
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(extensions.toUtf8());
            file.close();
            return openssl(QStringList{"req", "-new"} + key +
                           QStringList{"-keyout", name + ".key", "-out", name + ".csr", "-subj", subject}) &&
                   openssl({"x509", "-req", "-in", name + ".csr", "-CA", "ca.crt", "-CAkey", "ca.key",
                            "-CAcreateserial", "-days", "2", "-out", name + ".crt", "-extfile",
                            name + ".ext"}) &&
                   QFile::setPermissions(QDir(certs_).filePath(name + ".key"),
                                         QFile::ReadOwner | QFile::WriteOwner);
        };
        // ca must come first, since signedBy always signs with ca.crt and ca.key; other-ca signs
        // nothing and serves only as a wrong root. The server certificate names localhost as its
        // only DNS name, which the wrong-host case relies on.
        if (!authority(QStringLiteral("ca"), QStringLiteral("/CN=VipDesk test shop CA")) ||
            !authority(QStringLiteral("other-ca"), QStringLiteral("/CN=Somebody else's CA")) ||
            !signedBy(QStringLiteral("server"), QStringLiteral("/CN=localhost"),
                      QStringLiteral("subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n")) ||
            !signedBy(QStringLiteral("counter1"), QStringLiteral("/CN=counter1"),
                      QStringLiteral("extendedKeyUsage=clientAuth\n")))
            return;

        // The process id in the server folder keeps two simultaneous test runs apart.
        server_ = QStringLiteral("/tmp/vipdesk-tls-test-%1").arg(QCoreApplication::applicationPid());
        QProcess start;
        start.start(QStringLiteral("bash"), {QStringLiteral(VD_PG_TEST_SERVER), QStringLiteral("start"),
                                             server_, QStringLiteral("--tls"), certs_});
        start.waitForFinished(120'000);
        const QString out = QString::fromLocal8Bit(start.readAllStandardOutput());
        // The script must print port=N on standard output; output containing port=54329 gives
        // port_ 54329.
        const auto port = QRegularExpression(QStringLiteral("port=(\\d+)")).match(out);
        if (start.exitCode() != 0 || !port.hasMatch()) {
            failure_ = QStringLiteral("the TLS test server did not start: %1")
                           .arg(QString::fromLocal8Bit(start.readAllStandardError()));
            return;
        }
        port_ = port.captured(1).toInt();
    }

    // server_ is set only after every certificate was made, so a suite that failed earlier has no
    // server to stop.
    static void TearDownTestSuite() {
        if (!server_.isEmpty())
            QProcess::execute(QStringLiteral("bash"),
                              {QStringLiteral(VD_PG_TEST_SERVER), QStringLiteral("stop"), server_});
        server_.clear();
        files_.reset();
    }

    // Reports setup failures per test: failure_ carries openssl or server errors, and port_ 0
    // catches any other early return from SetUpTestSuite.
    void SetUp() override {
        if (pgTestSpec().isEmpty())
            GTEST_SKIP() << "VIPDESK_TEST_PG is not set";
        ASSERT_TRUE(failure_.isEmpty()) << failure_.toStdString();
        ASSERT_NE(port_, 0);
    }

    // Absolute path in the certificate folder; the file need not exist, as in the missing.crt
    // case.
    static QString cert(const char* name) { return QDir(certs_).filePath(QString::fromLatin1(name)); }

    // Each case starts from verify-full against the suite's server without upgrading the schema;
    // only the host changes.
    static DbConfig config(const QString& host) {
        DbConfig config;
        config.backend = Backend::Postgres;
        config.host = host;
        config.port = port_;
        config.database = QStringLiteral("vipdesk_test");
        config.user = QStringLiteral("vipdesk_test");
        config.upgradeSchema = false;
        config.sslMode = QStringLiteral("verify-full");
        return config;
    }

    static inline std::unique_ptr<QTemporaryDir> files_;
    static inline QString certs_;
    static inline QString server_;
    static inline QString failure_;
    static inline int port_ = 0;
};

TEST_F(DatabaseTlsTest, VerifyFullConnectsOnlyToTheServerItsCertificateNames) {
    // No root certificate in the user's own folder either.
    QTemporaryDir home;
    // HOME points to an empty folder, so libpq cannot pick up a default root certificate from the
    // user's own settings and make the no-root cases connect.
    const ScopedEnv noHome("HOME", QFile::encodeName(home.path()));
    struct Case {
        const char* what;
        const char* host;
        const char* rootCert; // empty: none set
        bool withClientCert;
        const char* says; // empty: connects
    };
    const Case cases[] = {
        {"the shop's authority", "localhost", "ca.crt", false, ""},
        {"the shop's authority and the counter's own certificate", "localhost", "ca.crt", true, ""},
        {"no root certificate", "localhost", "", false, "找不到或读不了用来验证服务器身份的根证书"},
        {"a root certificate that is not there", "localhost", "missing.crt", false,
         "找不到或读不了用来验证服务器身份的根证书"},
        {"another authority", "localhost", "other-ca.crt", false, "不是由设置的根证书签发的"},
        // A name with several addresses: the first refuses (nothing listens
        // there), the reason is the one the server that answered gave.
        {"a first address where nothing listens", "127.0.0.2,localhost", "", false,
         "找不到或读不了用来验证服务器身份的根证书"},
        {"a name the certificate does not carry", "127.0.0.1", "ca.crt", false,
         "服务器出示的证书是发给“localhost”的，与设置的服务器名称“127.0.0.1”不符"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DbConfig settings = config(QString::fromLatin1(c.host));
        if (*c.rootCert)
            settings.sslRootCert = cert(c.rootCert);
        if (c.withClientCert) {
            settings.sslCert = cert("counter1.crt");
            settings.sslKey = cert("counter1.key");
        }
        // Connecting is allowed only for cases that expect it; the session must then be encrypted,
        // and the server must see counter1 in the client's distinguished name exactly when a
        // client certificate was set.
        try {
            Database db(settings);
            EXPECT_STREQ(c.says, "") << "connected";
            EXPECT_TRUE(db.scalar(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()"))
                            .toBool());
            const QString client =
                db.scalar(QStringLiteral("SELECT client_dn FROM pg_stat_ssl WHERE pid = pg_backend_pid()"))
                    .toString();
            EXPECT_EQ(client.contains(QLatin1String("counter1")), c.withClientCert) << client.toStdString();
        } catch (const DbError& error) {
            ASSERT_STRNE(c.says, "") << error.detail().toStdString();
            EXPECT_TRUE(error.text().contains(QString::fromUtf8(c.says))) << error.text().toStdString();
            EXPECT_TRUE(error.text().startsWith(QStringLiteral("无法连接%1：").arg(settings.place())))
                << error.text().toStdString();
            EXPECT_NE(error.kind(), DbError::Kind::ConnectionLost) << "not worth trying again";
        }
    }
}

// Without TLS settings a server on this computer is reached as libpq does by
// default (encrypted when the server offers it); the settings file itself
// makes verify-full the rule for a server elsewhere.
TEST_F(DatabaseTlsTest, LocalServerNeedsNoCertificate) {
    DbConfig settings = config(QStringLiteral("127.0.0.1"));
    settings.sslMode = DbConfig::defaultSslMode(settings.host);
    EXPECT_TRUE(settings.sslMode.isEmpty());
    Database db(settings);
    EXPECT_TRUE(
        db.scalar(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")).toBool());
}

} // namespace
} // namespace vd::test
