#include "db_fixture.h"
#include "server_faults.h"

#include <QElapsedTimer>
#include <chrono>

namespace vd::test {
namespace {

using namespace std::chrono_literals;
using AtCommit = PgProxy::AtCommit;

// The server restarts or ends a session, the network drops: the counter opens
// its connection again and goes on, and work that was under way is either
// stored once or reported, never stored twice.
class ConnectionLossTest : public DbFixture {
protected:
    void SetUp() override {
        open(Backend::Postgres);
        if (IsSkipped())
            return;
        dm->exec(QStringLiteral("CREATE TABLE tally (id serial PRIMARY KEY, n integer)"));
        dm->exec(QStringLiteral("INSERT INTO tally (n) VALUES (0)"));
    }

    int tally(Database& db) { return db.scalar(QStringLiteral("SELECT n FROM tally")).toInt(); }
    int rows(Database& db) { return db.scalar(QStringLiteral("SELECT count(*) FROM tally")).toInt(); }

    // One row added in one transaction, run again while the connection broke
    // before anything was stored; `stored` tells whether the row is there.
    void addRow(Database& db, int marker, bool withCheck) {
        retryWrites(db, [&] {
            Transaction tx(db);
            db.exec(QStringLiteral("INSERT INTO tally (n) VALUES (?)"), {marker});
            if (withCheck)
                tx.commit([&] {
                    return db.scalar(QStringLiteral("SELECT count(*) FROM tally WHERE n = ?"), {marker})
                               .toInt() > 0;
                });
            else
                tx.commit();
        });
    }

    RecordingObserver observer;
};

TEST_F(ConnectionLossTest, SessionEndedWhileIdleIsOpenedAgainWithItsSettings) {
    dm->setLockWait({7s, {}});
    dm->setLockWaitObserver(&observer);
    const auto increment = [&](Database& db) { db.exec(QStringLiteral("UPDATE tally SET n = n + 1")); };
    const auto incrementInTransaction = [&](Database& db) {
        retryWrites(db, [&] {
            Transaction tx(db);
            db.exec(QStringLiteral("UPDATE tally SET n = n + 1"));
            tx.commit();
        });
    };
    // A read, a write of its own, a transaction: each after the server ended the session.
    endSession(config(), *dm);
    EXPECT_EQ(tally(*dm), 0);
    endSession(config(), *dm);
    increment(*dm);
    endSession(config(), *dm);
    incrementInTransaction(*dm);

    EXPECT_EQ(tally(*dm), 2) << "each write stored once";
    // The tables are found in the test's schema and locks are waited for as set.
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT current_setting('search_path')")).toString(),
              config().schema);
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT current_setting('lock_timeout')")).toString(),
              QStringLiteral("7s"));
    EXPECT_EQ(dm->connectionCounts().reconnects, 3);
    EXPECT_EQ(observer.texts, QStringList{Database::reconnectingText()});
    EXPECT_GE(observer.over, 3);
}

TEST_F(ConnectionLossTest, SessionEndedInsideATransactionStoresNothingAndTheWorkRunsAgain) {
    // The server ends the session in the middle of the first insert, once.
    dm->exec(QStringLiteral("CREATE SEQUENCE ended"));
    dm->exec(QStringLiteral("CREATE FUNCTION end_once() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                            "IF nextval('ended') = 1 THEN PERFORM pg_terminate_backend(pg_backend_pid()); "
                            "PERFORM pg_sleep(5); END IF; RETURN NEW; END $$"));
    dm->exec(QStringLiteral(
        "CREATE TRIGGER end_once BEFORE INSERT ON tally FOR EACH ROW EXECUTE FUNCTION end_once()"));

    // Alone, the transaction fails and says that nothing was stored.
    try {
        Transaction tx(*dm);
        dm->exec(QStringLiteral("INSERT INTO tally (n) VALUES (1)"));
        tx.commit();
        ADD_FAILURE() << "the insert went through";
    } catch (const DbError& error) {
        EXPECT_EQ(error.kind(), DbError::Kind::ConnectionLost);
        EXPECT_TRUE(error.text().contains(QStringLiteral("没有保存任何数据"))) << error.text().toStdString();
        EXPECT_TRUE(error.text().contains(config().place())) << error.text().toStdString();
    }
    EXPECT_EQ(rows(*dm), 1);

    // Under retryWrites it runs again on a new connection and is stored once.
    dm->exec(QStringLiteral("ALTER SEQUENCE ended RESTART"));
    addRow(*dm, 7, false);
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT count(*) FROM tally WHERE n = 7")).toInt(), 1);
    EXPECT_EQ(dm->connectionCounts().reconnects, 2);
}

// The connection breaks while COMMIT is under way: the server tells whether
// the transaction was stored; after a crash only the work's own check can.
TEST_F(ConnectionLossTest, LostAnswerToCommitIsSettledWithoutStoringTwice) {
    struct Case {
        const char* what;
        AtCommit at;
        bool crash;            // the server's crash marker changes meanwhile
        bool withCheck;        // the work can tell whether its rows are there
        DbError::Kind failure; // Failure: none expected
        int confirmed, redone, unknown;
    };
    const Case cases[] = {
        {"COMMIT never reached the server", AtCommit::DropBefore, false, false, DbError::Kind::Failure, 0, 1,
         0},
        {"answer lost", AtCommit::DropAnswer, false, false, DbError::Kind::Failure, 1, 0, 0},
        {"answer lost, server crashed, work checks", AtCommit::DropAnswer, true, true, DbError::Kind::Failure,
         1, 0, 0},
        {"answer lost, server crashed, no check", AtCommit::DropAnswer, true, false,
         DbError::Kind::CommitUnknown, 0, 0, 1},
        {"COMMIT lost, server crashed, work checks", AtCommit::DropBefore, true, true, DbError::Kind::Failure,
         0, 1, 0},
    };
    PgProxy proxy(config().host, config().port);
    int marker = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto db = another(throughProxy(config(), proxy));
        const DbConfig server = config();
        proxy.atNextCommit(c.at, [&] {
            if (c.crash)
                resetAsAfterACrash(server);
        });
        ++marker;
        try {
            addRow(*db, marker, c.withCheck);
            EXPECT_EQ(c.failure, DbError::Kind::Failure) << "no failure reported";
        } catch (const DbError& error) {
            EXPECT_EQ(error.kind(), c.failure) << error.detail().toStdString();
            EXPECT_TRUE(error.text().contains(QStringLiteral("无法确定本次操作是否已经保存")))
                << error.text().toStdString();
        }
        EXPECT_EQ(dm->scalar(QStringLiteral("SELECT count(*) FROM tally WHERE n = ?"), {marker}).toInt(), 1);
        const Database::ConnectionCounts counts = db->connectionCounts();
        EXPECT_EQ(counts.commitsConfirmed, c.confirmed);
        EXPECT_EQ(counts.commitsRedone, c.redone);
        EXPECT_EQ(counts.commitsUnknown, c.unknown);
        // The next action goes through on the new connection.
        EXPECT_EQ(rows(*db), rows(*dm));
    }
}

TEST_F(ConnectionLossTest, ServerOutOfReachFailsAfterTheWaitAndTheNextActionGetsThrough) {
    PgProxy proxy(config().host, config().port);
    DbConfig viaProxy = throughProxy(config(), proxy);
    viaProxy.reconnectWaitMs = 1500;
    auto db = another(viaProxy, &observer);
    EXPECT_EQ(tally(*db), 0);

    // Out of reach while committing: the answer is lost and nobody can be asked.
    proxy.atNextCommit(AtCommit::DropAnswer, [&] { proxy.refuse(true); });
    QElapsedTimer timer;
    timer.start();
    try {
        addRow(*db, 1, true);
        ADD_FAILURE() << "no failure reported";
    } catch (const DbError& error) {
        EXPECT_EQ(error.kind(), DbError::Kind::CommitUnknown);
        EXPECT_TRUE(error.text().contains(QStringLiteral("请先在历史记录中查看")))
            << error.text().toStdString();
    }
    EXPECT_LT(timer.elapsed(), 6000);

    // Still out of reach at the next action: it fails after the wait, saying so.
    timer.start();
    try {
        tally(*db);
        ADD_FAILURE() << "no failure reported";
    } catch (const DbError& error) {
        EXPECT_EQ(error.kind(), DbError::Kind::ConnectionLost);
        EXPECT_TRUE(error.text().contains(QStringLiteral("2秒内没有重新连接成功")))
            << error.text().toStdString();
        EXPECT_TRUE(error.text().contains(viaProxy.place())) << error.text().toStdString();
    }
    EXPECT_GE(timer.elapsed(), 1400);
    EXPECT_LT(timer.elapsed(), 6000);
    EXPECT_TRUE(observer.texts.contains(Database::reconnectingText()));

    // Back: the next action reconnects by itself.
    proxy.refuse(false);
    addRow(*db, 2, true);
    EXPECT_EQ(rows(*db), 3);
}

} // namespace
} // namespace vd::test
