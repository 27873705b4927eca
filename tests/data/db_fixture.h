#pragma once

#include "data/data_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

namespace vd {
// Readable test names and messages for the backend parameter.
inline void PrintTo(Backend backend, std::ostream* os) {
    *os << (backend == Backend::Sqlite ? "Sqlite" : "Postgres");
}
} // namespace vd

namespace vd::test {

// Connection spec of the PostgreSQL test server (scripts/pg-test-server.sh),
// e.g. "host=127.0.0.1 port=54329 dbname=vipdesk_test user=vipdesk_test".
inline QString pgTestSpec() {
    return qEnvironmentVariable("VIPDESK_TEST_PG");
}

inline const char* backendName(Backend backend) {
    return backend == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// Sets an environment variable for the length of a scope, e.g. PGOPTIONS for
// the PostgreSQL connections opened meanwhile.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

// A fresh, empty database per test: new SQLite files in a temporary folder, or
// a new schema on the PostgreSQL test server that is dropped afterwards.
// PostgreSQL tests are skipped when VIPDESK_TEST_PG is not set.
class DbFixture : public ::testing::Test {
protected:
    // `upgrade` false leaves the new database without any table.
    void open(Backend backend, bool upgrade = true) {
        backend_ = backend;
        if (backend == Backend::Postgres) {
            if (pgTestSpec().isEmpty())
                GTEST_SKIP() << "VIPDESK_TEST_PG is not set";
            config_ = DbConfig::postgresFromSpec(pgTestSpec());
            config_.schema = QStringLiteral("vdt_%1_%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            adminQuery(QStringLiteral("CREATE SCHEMA %1").arg(config_.schema));
        } else {
            ASSERT_TRUE(dir_.isValid());
            config_ = DbConfig::sqlite(QDir(dir_.path()).filePath(QStringLiteral("syslib")));
        }
        config_.upgradeSchema = upgrade;
        dm = std::make_unique<Database>(config_);
        config_.upgradeSchema = true;
    }

    void TearDown() override {
        dm.reset();
        if (backend_ == Backend::Postgres && !config_.schema.isEmpty())
            adminQuery(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(config_.schema));
    }

    bool isSqlite() const { return backend_ == Backend::Sqlite; }
    const DbConfig& config() const { return config_; }
    // Another data module on the same database.
    std::unique_ptr<Database> another(bool upgrade = true) const {
        DbConfig config = config_;
        config.upgradeSchema = upgrade;
        return std::make_unique<Database>(config);
    }
    std::unique_ptr<Database> another(const DbConfig& config, LockWaitObserver* observer = nullptr) const {
        return std::make_unique<Database>(config, observer);
    }
    QString folder() const { return dir_.path(); }
    // Closes the database and opens a new, empty one in its place (no tables).
    void reopenEmpty() {
        dm.reset();
        if (backend_ == Backend::Postgres) {
            adminQuery(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(config_.schema));
            adminQuery(QStringLiteral("CREATE SCHEMA %1").arg(config_.schema));
        } else {
            ASSERT_TRUE(QFile::remove(config_.mainFile) && QFile::remove(config_.picFile));
        }
        dm = another(false);
    }

    std::unique_ptr<Database> dm;

    // A statement on a connection of its own, outside the module under test
    // (PostgreSQL only).
    void adminQuery(const QString& sql) {
        const QString name = QStringLiteral("vd_test_admin");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(config_.host);
            db.setPort(config_.port);
            db.setDatabaseName(config_.database);
            db.setUserName(config_.user);
            db.setPassword(config_.password);
            ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    Backend backend_ = Backend::Sqlite;
    QTemporaryDir dir_;
    DbConfig config_;
};

// A test run once per backend.
class DbTest : public DbFixture, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override { open(GetParam()); }
};

inline std::string backendParamName(const ::testing::TestParamInfo<Backend>& info) {
    return backendName(info.param);
}

#define VD_ON_BOTH_BACKENDS(Suite)                                                                           \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::Values(vd::Backend::Sqlite, vd::Backend::Postgres), \
                             vd::test::backendParamName)

} // namespace vd::test
