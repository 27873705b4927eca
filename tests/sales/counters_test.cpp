/*
 * Stress-tests posting from separate worker processes against one shop database, on both backends.
 * SetUp seeds three members in a referral chain and two gifts. startWorker launches a worker with
 * a posting count, a random seed, the start-file path and the backend's connection details. Each
 * worker's whole stdout lines are read back as the serial numbers it acknowledged, then checked
 * against the dindang, inpay and getliping tables. One test runs two workers together and requires
 * every acknowledged serial stored exactly once. The other kills workers at random moments and
 * reopens the database after each kill.
 */
#include "db_fixture.h"
#include "shop_invariants.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <memory>
#include <vector>

namespace vd::test {
namespace {

// Counters in other processes, posting for the same three members and two
// gifts: C2 was referred by C1 and C3 by C2.
class CountersTest : public DbTest {
protected:
    // DbTest::SetUp may skip the test when its backend is unavailable; the early return keeps the
    // seeding off a database that was never opened.
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        // C1 gets an empty referrer, C2 names C1 and C3 names C2. Every member starts at zero
        // balance, zero spent and zero points, so anything found later came from the workers.
        for (const auto& [card, referrer] : {std::pair{"C1", ""}, {"C2", "C1"}, {"C3", "C2"}})
            dm->exec(
                QStringLiteral("INSERT INTO member (cardnum, name, memdeji, statu, isen, yuer, paycount, "
                               "jifen, tuiper, dem) VALUES (?, '顾客', '普通会员', 0, 0, 0, 0, 0, ?, '')"),
                {QString::fromLatin1(card), QString::fromLatin1(referrer)});
        // Each gift row gets jifen 20, outhave 0, and nowhave and tnum both 40, so out plus on
        // hand equals the total from the start.
        for (const char* gift : {"G1", "G2"})
            dm->exec(QStringLiteral("INSERT INTO huliping (sid, name, jifen, outhave, nowhave, tnum) "
                                    "VALUES (?, ?, 20, 0, 40, 40)"),
                     {QString::fromLatin1(gift), QString::fromLatin1(gift)});
        // The file is only named here; go() creates it.
        startFile_ = QDir(folder()).filePath(QStringLiteral("start"));
    }

    // Arguments go in a fixed order: count, a random 32-bit seed, the start-file path, then
    // "sqlite" with the main file's absolute directory, or "postgres" with the spec and schema.
    std::unique_ptr<QProcess> startWorker(int count) {
        QStringList args{QString::number(count), QString::number(QRandomGenerator::global()->generate()),
                         startFile_};
        if (isSqlite())
            args << QStringLiteral("sqlite") << QFileInfo(config().mainFile).absolutePath();
        else
            args << QStringLiteral("postgres") << pgTestSpec() << config().schema;
        auto worker = std::make_unique<QProcess>();
        // Only stderr is forwarded to the test's own stderr; stdout stays in the process so
        // acknowledged() can read the serials from it.
        worker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        worker->start(QStringLiteral(VD_POSTING_WORKER), args);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value; the process is returned even when it failed to start.
        EXPECT_TRUE(worker->waitForStarted());
        return worker;
    }

    // Creates the empty file whose path every worker received as its third argument. The ASSERT
    // here returns only from go(), not from the calling test.
    void go() {
        QFile start(startFile_);
        ASSERT_TRUE(start.open(QIODevice::WriteOnly));
    }

    // Serial numbers a worker printed in whole lines: postings it saw committed.
    static QStringList acknowledged(QProcess& worker) {
        // A worker killed mid-write may leave a half-printed serial. Cutting after the last
        // newline drops it: "A\nB\nC" becomes "A\nB\n". With no newline at all, lastIndexOf gives
        // -1 and the whole output is dropped.
        QString out = QString::fromLatin1(worker.readAllStandardOutput());
        out.truncate(out.lastIndexOf(QLatin1Char('\n')) + 1);
        // SkipEmptyParts removes the empty piece after the final newline, so "A\nB\n" yields
        // exactly ["A", "B"].
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Picks the table from the serial's kind: a serial containing "BH" is looked up in dindang,
    // one containing "CZ" in inpay, and anything else in getliping. For example "20240305CZ1" is
    // counted in inpay.
    int stored(const QString& serial) {
        const QString table = serial.contains(QLatin1String("BH"))   ? QStringLiteral("dindang")
                              : serial.contains(QLatin1String("CZ")) ? QStringLiteral("inpay")
                                                                     : QStringLiteral("getliping");
        // The table name is spliced in with arg() because an identifier cannot be a bound
        // parameter; it is always one of the three literals above.
        return dm->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE lsh = ?").arg(table), {serial})
            .toInt();
    }

    // Total rows across all three posting tables, compared against the acknowledged serials.
    int orders() {
        return dm
            ->scalar(QStringLiteral("SELECT (SELECT count(*) FROM dindang) + (SELECT count(*) FROM inpay) + "
                                    "(SELECT count(*) FROM getliping)"))
            .toInt();
    }

    QString startFile_;
};
// Runs every test of this fixture once per backend.
VD_ON_BOTH_BACKENDS(CountersTest);

TEST_P(CountersTest, TwoCountersPostingAtOnceLoseNothing) {
    constexpr int kEach = 150;
    auto first = startWorker(kEach);
    auto second = startWorker(kEach);
    go();
    QStringList serials;
    for (QProcess* worker : {first.get(), second.get()}) {
        // Allows each worker up to 300 seconds before the test gives up.
        ASSERT_TRUE(worker->waitForFinished(300000));
        EXPECT_EQ(worker->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(worker->exitCode(), 0);
        serials << acknowledged(*worker);
    }
    // Both counters got work done, none of it twice, all of it stored.
    EXPECT_GT(serials.size(), kEach);
    // The set collapses duplicates, so equal sizes mean no serial was acknowledged twice, whether
    // by one worker or by both.
    EXPECT_EQ(QSet<QString>(serials.begin(), serials.end()).size(), serials.size());
    // Both workers ended normally, so every stored posting should have been acknowledged, and the
    // totals must match exactly.
    EXPECT_EQ(orders(), serials.size());
    for (const QString& serial : serials)
        EXPECT_EQ(stored(serial), 1) << serial.toStdString();
    expectConsistentShop(*dm);
}

// A counter killed at any moment: what it acknowledged is stored, what it was
// writing is gone entirely, and the database is sound.
TEST_P(CountersTest, CounterKilledMidPostingLeavesASoundShop) {
    // VIPDESK_CRASH_KILLS overrides the default of 25 rounds. A value that does not parse as an
    // integer reads as 0, which runs no rounds.
    const int kills = qEnvironmentVariableIsSet("VIPDESK_CRASH_KILLS")
                          ? qEnvironmentVariableIntValue("VIPDESK_CRASH_KILLS")
                          : 25;
    // The start file is created once before the loop, so every worker started later finds it
    // already there.
    go();
    QStringList serials;
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE(round);
        auto worker = startWorker(0);
        // Waits up to 30 s for the worker's first output before killing it.
        ASSERT_TRUE(worker->waitForReadyRead(30000));
        // Adds a random 0–149 ms delay so that kills land at different points of a posting.
        QThread::msleep(QRandomGenerator::global()->bounded(150));
        worker->kill();
        ASSERT_TRUE(worker->waitForFinished(30000));
        // Serials accumulate across rounds, so each round re-checks every earlier acknowledgement
        // as well as the new ones.
        serials << acknowledged(*worker);

        // A fresh module, as the next start of the program would open it.
        dm = another(false);
        if (isSqlite()) {
            EXPECT_EQ(dm->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        }
        for (const QString& serial : serials)
            ASSERT_EQ(stored(serial), 1) << serial.toStdString();
        expectConsistentShop(*dm);
        // Stops at the first failing round, so one broken database does not produce a cascade of
        // repeated failures.
        if (HasFailure())
            break;
    }
    // GE rather than EQ: a killed worker may have committed a posting before printing its serial,
    // so stored rows can outnumber acknowledged ones.
    EXPECT_GE(orders(), serials.size());
}

} // namespace
} // namespace vd::test
