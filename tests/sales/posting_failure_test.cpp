/*
 * Checks that a posting which cannot finish leaves the main database exactly as it found it. This
 * holds whether a write fails midway or another connection holds the lock the posting needs.
 * Faults come from `failOn` triggers. Lock contention comes from `LockHolder`, which holds the
 * lock on a second connection and thread for a set time. Each test compares a `snapshot()` taken
 * before the posting with one taken after. It also checks that the next serial number was not used
 * up.
 */
#include "three_postings.h"

#include <QElapsedTimer>
#include <chrono>
#include <future>
#include <thread>

namespace vd::test {
namespace {

using namespace std::chrono_literals;

class PostingFailureTest : public ThreePostingsTest {
protected:
    void SetUp() override {
        ThreePostingsTest::SetUp();
        if (IsSkipped())
            return;
        setUpShop({.memberPoints = 120, .giftStock = 5, .salePayment = PaymentMethod::CardBalance});
    }
};
VD_ON_BOTH_BACKENDS(PostingFailureTest);

// A failure at any write of a posting leaves no trace: not the rows before it,
// not the member's totals, not the serial number.
TEST_P(PostingFailureTest, FailureHalfWayLeavesNoTrace) {
    // `when` becomes the trigger's WHEN condition, so only the matching row fails. `serial` is the
    // number the retried posting must get.
    struct Case {
        Kind kind;
        const char* event;
        const char* table;
        const char* when;
        const char* serial;
    };
    // The two member UPDATE cases for a sale tell the buyer 'B' apart from the referrer 'R' by
    // `OLD.cardnum`. The redemption's member UPDATE fails only when the membership level changes.
    const Case cases[] = {
        {Kind::Sale, "INSERT", "buydemo", "1 = 1", "20240305BH1"},
        {Kind::Sale, "UPDATE", "member", "OLD.cardnum = 'B'", "20240305BH1"},
        {Kind::Sale, "INSERT", "mingxi", "NEW.cardnum = 'B'", "20240305BH1"},
        {Kind::Sale, "UPDATE", "member", "OLD.cardnum = 'R'", "20240305BH1"},
        {Kind::Sale, "INSERT", "mingxi", "NEW.cardnum = 'R'", "20240305BH1"},
        {Kind::Recharge, "UPDATE", "member", "1 = 1", "20240305CZ1"},
        {Kind::Recharge, "INSERT", "inpay", "1 = 1", "20240305CZ1"},
        {Kind::Redemption, "INSERT", "getlpminxi", "1 = 1", "20240305LP1"},
        {Kind::Redemption, "INSERT", "mingxi", "1 = 1", "20240305LP1"},
        {Kind::Redemption, "UPDATE", "huliping", "1 = 1", "20240305LP1"},
        {Kind::Redemption, "UPDATE", "member", "NEW.memdeji <> OLD.memdeji", "20240305LP1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " " + c.table + " " + c.when);
        const QString table = QString::fromLatin1(c.table);
        failOn(QString::fromLatin1(c.event), table, QString::fromLatin1(c.when));
        const QString before = snapshot();
        try {
            post(c.kind, *dm);
            ADD_FAILURE() << "the posting did not fail";
        } catch (const DbError& error) {
            // A busy error would mean a lock timeout rather than the trigger's fault.
            EXPECT_FALSE(error.isBusy());
            EXPECT_TRUE(error.detail().contains(QLatin1String("injected failure")));
        }
        // The failed posting must have rolled back its transaction, not left it open.
        EXPECT_FALSE(dm->inTransaction());
        EXPECT_EQ(snapshot(), before);
        stopFailing(table);

        // Without the fault the same posting goes through, with the number the failed one had.
        auto again = another();
        const PostingOutcome outcome = post(c.kind, *again);
        EXPECT_TRUE(outcome.done) << outcome.message.toStdString();
        EXPECT_EQ(outcome.serial, QString::fromLatin1(c.serial));
        // Released before the cleanup below writes through `dm`.
        again.reset();
        // Restores the rows that `setUpShop` left, so that every case expects a serial number
        // ending in 1.
        for (const char* t : {"dindang", "buydemo", "inpay", "getliping", "getlpminxi"})
            dm->exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
        dm->exec(QStringLiteral("DELETE FROM mingxi"));
        dm->exec(
            QStringLiteral("UPDATE member SET yuer = 100, jifen = 120, paycount = 0, memdeji = '银卡会员', "
                           "dem = '' WHERE cardnum = 'B'"));
        dm->exec(QStringLiteral("UPDATE member SET jifen = 5 WHERE cardnum = 'R'"));
        dm->exec(QStringLiteral("UPDATE huliping SET nowhave = 5, outhave = 0"));
    }
}

// Another program holds the lock the posting needs: on SQLite the write lock
// of the database, on PostgreSQL the member's row.
class LockHolder {
public:
    LockHolder(const DbConfig& config, std::chrono::milliseconds hold) {
        std::promise<void> locked;
        auto ready = locked.get_future();
        // The lambda takes `locked` by reference. That is enough because the constructor blocks in
        // `ready.get()` until `set_value` is called.
        thread_ = std::thread([this, config, hold, &locked] { run(config, hold, locked); });
        ready.get();
    }
    // Joining waits for the COMMIT after `hold`, so destroying the holder also releases the lock.
    ~LockHolder() { thread_.join(); }

private:
    void run(const DbConfig& config, std::chrono::milliseconds hold, std::promise<void>& locked) {
        const QString name = QStringLiteral("vd_lock_holder");
        {
            const bool sqlite = config.backend == Backend::Sqlite;
            QSqlDatabase db = QSqlDatabase::addDatabase(sqlite ? "QSQLITE" : "QPSQL", name);
            if (sqlite) {
                db.setDatabaseName(config.mainFile);
            } else {
                db.setHostName(config.host);
                db.setPort(config.port);
                db.setDatabaseName(config.database);
                db.setUserName(config.user);
                db.setPassword(config.password);
            }
            db.open();
            QSqlQuery query(db);
            if (sqlite) {
                // `BEGIN IMMEDIATE` takes SQLite's write lock at once rather than at the first
                // write.
                query.exec(QStringLiteral("BEGIN IMMEDIATE"));
            } else {
                query.exec(QStringLiteral("SET search_path TO %1").arg(config.schema));
                query.exec(QStringLiteral("BEGIN"));
                query.exec(QStringLiteral("SELECT * FROM member WHERE cardnum = 'B' FOR UPDATE"));
            }
            // Called only after the lock is held, so the constructor returns with the lock taken.
            locked.set_value();
            std::this_thread::sleep_for(hold);
            query.exec(QStringLiteral("COMMIT"));
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    std::thread thread_;
};

TEST_P(PostingFailureTest, WaitsForAnotherCounterAndTellsTheScreen) {
    std::vector<std::chrono::milliseconds> notices;
    // Allows up to 30 s of waiting. The callback records each wait the program reports.
    dm->setLockWait({30s, [&](std::chrono::milliseconds waited) { notices.push_back(waited); }});
    QElapsedTimer timer;
    for (Kind kind : {Kind::Sale, Kind::Recharge, Kind::Redemption}) {
        {
            // The lock is held for 700 ms, well inside the 30 s allowed, so the posting must wait
            // and then succeed.
            LockHolder holder(config(), 700ms);
            timer.start();
            EXPECT_TRUE(post(kind, *dm).done);
        }
        EXPECT_GE(timer.elapsed(), 600);
    }
    // SQLite waits in the program and says so; PostgreSQL waits in the server.
    if (isSqlite()) {
        ASSERT_FALSE(notices.empty());
        EXPECT_GE(notices.front(), 250ms);
    }
}

// The deadline is 400 ms and the lock is held for 1500 ms. A posting that ends between 350 ms and
// 1400 ms gave up near its deadline, before the lock was released.
TEST_P(PostingFailureTest, GivesUpAtTheDeadlineWithNothingWritten) {
    dm->setLockWait({400ms, {}});
    const QString before = snapshot();
    for (Kind kind : {Kind::Sale, Kind::Recharge, Kind::Redemption}) {
        LockHolder holder(config(), 1500ms);
        QElapsedTimer timer;
        timer.start();
        try {
            post(kind, *dm);
            ADD_FAILURE() << "the posting did not give up";
        } catch (const DbError& error) {
            EXPECT_TRUE(error.isBusy());
            EXPECT_EQ(error.text(), dm->lockTimeoutText());
        }
        EXPECT_GE(timer.elapsed(), 350);
        EXPECT_LT(timer.elapsed(), 1400);
    }
    EXPECT_TRUE(dm->lockTimeoutText().contains(QStringLiteral("没有保存任何数据")));
    EXPECT_EQ(snapshot(), before);
    // The first sale after the timeouts still gets number 1, so none of the abandoned postings
    // used up a serial number.
    EXPECT_EQ(post(Kind::Sale, *dm).serial, QStringLiteral("20240305BH1"));
}

} // namespace
} // namespace vd::test
