#pragma once

#include "data/data_module.h"
#include "pg_proxy.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

// What the PostgreSQL server does to a counter's connection in the tests of
// lost connections: it ends the session, or (through a PgProxy) breaks the
// connection at COMMIT or refuses new ones.
namespace vd::test {

// Runs `sql` on a connection of its own to the server of `config`; usable
// from any thread. The first column of the first row.
inline QVariant serverQuery(const DbConfig& config, const QString& sql) {
    static QAtomicInteger<int> serial;
    const QString name = QStringLiteral("vd_fault_%1").arg(serial.fetchAndAddRelaxed(1));
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(config.host);
        db.setPort(config.port);
        db.setDatabaseName(config.database);
        db.setUserName(config.user);
        db.setPassword(config.password);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
        if (query.next())
            value = query.value(0);
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

// The server ends the session of `db` (as at a restart or by an
// administrator) while it is idle; returns once the session is gone.
inline void endSession(const DbConfig& config, Database& db) {
    const qint64 pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    serverQuery(config, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    for (int i = 0; i < 500; ++i) {
        if (serverQuery(config,
                        QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(pid))
                .toInt() == 0)
            return;
        QThread::msleep(10);
    }
    ADD_FAILURE() << "the session did not end";
}

// What the server's statistics say after a crash: reset. A counter that finds
// them reset since it connected must assume the server crashed.
inline void resetAsAfterACrash(const DbConfig& config) {
    serverQuery(config, QStringLiteral("SELECT pg_stat_reset_shared('bgwriter')"));
}

// The same database, reached through `proxy`.
inline DbConfig throughProxy(DbConfig config, const PgProxy& proxy) {
    config.host = QStringLiteral("127.0.0.1");
    config.port = proxy.port();
    config.sslMode = QStringLiteral("disable");
    return config;
}

// Every text the data module showed while it waited, and how often the wait ended.
class RecordingObserver : public LockWaitObserver {
public:
    void waiting(const QString& text) override {
        if (texts.isEmpty() || texts.back() != text)
            texts << text;
    }
    void waitOver() override { ++over; }

    QStringList texts;
    int over = 0;
};

} // namespace vd::test
