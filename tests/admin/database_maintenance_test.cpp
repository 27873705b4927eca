#include "admin/data_check.h"
#include "admin/database_maintenance.h"
#include "data/administrator.h"
#include "data/schema.h"
#include "member_fixture.h"
#include "sales/recharge_posting.h"
#include "util/clock.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>
#include <stdexcept>

namespace vd::test {
namespace {

const QDateTime kNow(QDate(2024, 3, 5), QTime(10, 30));

// Opens a backup or candidate file on its own and reads one value.
QString readFrom(const QString& file, const char* sql) {
    sqlite3* db = nullptr;
    QString value;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

void execIn(const QString& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class BackupTest : public MemberDbFixture {
protected:
    void SetUp() override {
        openBoth(Backend::Sqlite);
        createAdministrator(*dm, QStringLiteral("boss"), QStringLiteral("x"));
        addMember(QStringLiteral("A001"), QStringLiteral("张三"));
    }
    QString file(const QString& name) const { return QDir(folder()).filePath(name); }
    QString members() {
        return dm->scalar(QStringLiteral("SELECT group_concat(cardnum) FROM member")).toString();
    }
};

TEST_F(BackupTest, SecondBackupOfTheDayReplacesTheFirstAndTakesThePhotosAlong) {
    DatabaseBackup backup(*dm);
    const QString target = DatabaseBackup::backupFileName(folder(), kNow.date());
    EXPECT_EQ(QFileInfo(target).fileName(), "2024-03-05.db");
    EXPECT_EQ(backup.backup(target).message, "备份完毕");
    addMember(QStringLiteral("A002"), QStringLiteral("李四"));
    const auto second = backup.backup(target);
    EXPECT_TRUE(second.ok);
    EXPECT_EQ(readFrom(target, "SELECT group_concat(cardnum) FROM member"), "A001,A002");
    EXPECT_EQ(readFrom(target, "PRAGMA journal_mode"), "delete");
    EXPECT_EQ(readFrom(DatabaseBackup::pictureFileName(target), "SELECT count(*) FROM mempic"), "0");
    EXPECT_FALSE(QFileInfo::exists(target + ".part"));
}

// Another program in the middle of a write: the backup holds what was
// committed, never half a transaction.
TEST_F(BackupTest, BackupDuringAnotherProgramsWriteIsConsistent) {
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(config().mainFile).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer,
                           "BEGIN IMMEDIATE; INSERT INTO member (cardnum, name) VALUES ('B001', 'x'); "
                           "UPDATE member SET yuer = 99 WHERE cardnum = 'A001'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const QString target = file("during.db");
    EXPECT_TRUE(DatabaseBackup(*dm).backup(target).ok);
    sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    EXPECT_EQ(readFrom(target, "PRAGMA quick_check"), "ok");
    EXPECT_EQ(readFrom(target, "SELECT group_concat(cardnum || ':' || yuer) FROM member"), "A001:0.0");
}

TEST_F(BackupTest, UnwritableFolderIsReportedAsAFailure) {
    QFile blocker(file("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto out = DatabaseBackup(*dm).backup(file("not-a-folder/2024-03-05.db"));
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.message.startsWith("数据库备份失败：")) << out.message.toStdString();
}

TEST_F(BackupTest, RestoreReplacesTheLiveDataAndKeepsTheOldInSyslib) {
    DatabaseBackup backup(*dm);
    const QString target = file("2024-03-05.db");
    ASSERT_TRUE(backup.backup(target).ok);
    addMember(QStringLiteral("A002"), QStringLiteral("李四"));

    const auto out = backup.restore(target, kNow);
    EXPECT_EQ(out.message, "恢复完毕，请退出系统重新登陆");
    EXPECT_EQ(members(), "A001");
    const QString safety = QDir(folder()).filePath("syslib/恢复前2024-03-05(10-30-00).db");
    EXPECT_EQ(readFrom(safety, "SELECT group_concat(cardnum) FROM member"), "A001,A002");
    // The data module goes on working on the restored data.
    addMember(QStringLiteral("A003"), QStringLiteral("王五"));
    EXPECT_EQ(members(), "A001,A003");
}

TEST_F(BackupTest, UnfitCandidatesAreRefusedAndTheLiveDataStays) {
    DatabaseBackup backup(*dm);
    const QString good = file("good.db");
    ASSERT_TRUE(backup.backup(good).ok);
    const QString newer = file("newer.db");
    const QString noAdmin = file("noadmin.db");
    ASSERT_TRUE(QFile::copy(good, newer) && QFile::copy(good, noAdmin));
    execIn(newer, "UPDATE vd_schema_version SET version = 99 WHERE part = 'main'");
    execIn(noAdmin, "DELETE FROM admin");
    const QString text = file("notes.db");
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write(QByteArray(8192, 'x'));
    notes.close();
    addMember(QStringLiteral("A002"), QStringLiteral("李四"));

    for (const QString& candidate : {text, DatabaseBackup::pictureFileName(good), newer, noAdmin,
                                     config().mainFile, file("missing.db")}) {
        SCOPED_TRACE(candidate.toStdString());
        const auto out = backup.restore(candidate, kNow);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.message, "选择的数据库有错，请重新选择");
        EXPECT_EQ(members(), "A001,A002");
    }
}

TEST_F(BackupTest, FailureAfterTheReplaceBringsTheLiveDataBack) {
    DatabaseBackup backup(*dm);
    const QString target = file("2024-03-05.db");
    ASSERT_TRUE(backup.backup(target).ok);
    addMember(QStringLiteral("A002"), QStringLiteral("李四"));
    backup.setAfterReplace([] { throw std::runtime_error("disk gone"); });
    EXPECT_THROW(backup.restore(target, kNow), std::runtime_error);
    EXPECT_EQ(members(), "A001,A002");
}

class MaintenanceOnBothTest : public MemberDbTest {};

TEST_P(MaintenanceOnBothTest, ServerDatabaseRefusesBackupAndRestore) {
    if (isSqlite())
        GTEST_SKIP() << "only on a server";
    DatabaseBackup backup(*dm);
    EXPECT_EQ(backup.backup(QDir(folder()).filePath("x.db")).message,
              "数据库位于服务器上，请使用服务器的备份功能");
    EXPECT_EQ(backup.restore(QDir(folder()).filePath("x.db"), kNow).message,
              "数据库位于服务器上，请使用服务器的备份功能");
}

// Points history of two members around the cut-off, with the orders,
// recharges and redemptions that go with it; the data check finds it sound.
class ClearingTest : public MemberDbTest {
protected:
    void SetUp() override {
        MemberDbTest::SetUp();
        if (!dm)
            return;
        fill();
    }
    void fill() {
        dm->insert("member", {{"cardnum", "A"}, {"name", "a"}, {"jifen", 35}, {"yuer", 80}, {"statu", 0}});
        dm->insert("member", {{"cardnum", "B"}, {"name", "b"}, {"jifen", 7}, {"yuer", 5}, {"statu", 0}});
        sale("S1", "A", "2023-01-01 09:00:00", 10);
        sale("S2", "A", "2023-06-01 09:00:00", 20);
        sale("S3", "B", "2023-06-02 09:00:00", 7);
        sale("S4", "A", "2024-02-01 09:00:00", 5);
        dm->exec("INSERT INTO inpay (lsh, cardnum, mytime, pay, pay2, oldhave, nowhave) VALUES "
                 "('C1', 'A', '2023-01-01 08:00:00', 50, 0, 0, 50), "
                 "('C2', 'A', '2024-02-01 08:00:00', 30, 0, 50, 80)");
        dm->exec("INSERT INTO getliping (lsh, cardnum, gettime) VALUES ('G1', 'B', '2023-02-01 10:00:00')");
        dm->exec("INSERT INTO getlpminxi (lsh, cardnum, gettime) VALUES ('G1', 'B', '2023-02-01 10:00:00'), "
                 "('G1', 'B', '2023-02-01 10:00:00')");
        dm->exec("INSERT INTO undolog (lsh, cardnum, undotime) VALUES ('U1', 'A', '2023-03-01 10:00:00'), "
                 "('U2', 'A', '2024-03-01 10:00:00')");
    }
    // A new database with the same history.
    void refill() {
        reopenEmpty();
        dm = another(true);
        fill();
    }
    void sale(const QString& lsh, const QString& card, const QString& time, double points) {
        const double before =
            dm->scalar("SELECT endnum FROM mingxi WHERE cardnum = ? ORDER BY id DESC LIMIT 1", {card})
                .toDouble();
        dm->insert("dindang", {{"lsh", lsh}, {"cardnum", card}, {"buytime", time}, {"dopay", points}});
        dm->insert("buydemo", {{"lsh", lsh}, {"bm", "P1"}});
        dm->insert("buydemo", {{"lsh", lsh}, {"bm", "P1"}});
        dm->insert("mingxi", {{"lsh", lsh},
                              {"cardnum", card},
                              {"chgdate", time},
                              {"oldnum", before},
                              {"chgnum", points},
                              {"endnum", before + points}});
    }
    QString history() {
        QStringList rows;
        for (const Row& r : dm->select("SELECT * FROM mingxi ORDER BY id"))
            rows << QStringLiteral("%1:%2+%3=%4")
                        .arg(r.text("cardnum"), r.text("oldnum"), r.text("chgnum"), r.text("endnum"));
        return rows.join(' ');
    }
    QString snapshot() {
        QStringList text;
        for (const char* table :
             {"dindang", "buydemo", "inpay", "getliping", "getlpminxi", "mingxi", "undolog"})
            text << QStringLiteral("%1=%2")
                        .arg(QString::fromLatin1(table))
                        .arg(count(QString::fromLatin1(table)));
        return text.join(' ') + ' ' + history();
    }
    // The data check's findings; empty when the shop is sound.
    std::string problems() {
        const DataCheckReport report = DataCheck(*dm).run();
        return report.clean() ? std::string() : report.text().toStdString();
    }
    static constexpr const char* kCleared =
        "dindang=1 buydemo=2 inpay=1 getliping=0 getlpminxi=0 mingxi=3 undolog=1 A:0+30=30 B:0+7=7 A:30+5=35";
    const QDateTime cutoff{QDate(2023, 12, 1), QTime(0, 0)};
};

TEST_P(ClearingTest, OldHistoryGoesAndThePointsChainStillEndsAtThePoints) {
    ASSERT_EQ(problems(), "");
    std::vector<int> seen;
    int lastTotal = 0;
    const auto counts = HistoryClearing(*dm).clear(cutoff, [&](int done, int total) {
        seen.push_back(done);
        lastTotal = total;
    });
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), lastTotal); // orders, recharges, redemptions, points rows, undone orders
    EXPECT_EQ(lastTotal, 3 + 1 + 1 + 3 + 1);
    std::vector<int> deleted;
    for (const auto& [label, rows] : counts.deleted)
        deleted.push_back(rows);
    // lines, orders, recharges, redemption lines, redemptions, points rows (one
    // carried per member), undone orders
    EXPECT_EQ(deleted, (std::vector<int>{6, 3, 1, 2, 1, 1, 1}));
    EXPECT_EQ(count("buydemo", "lsh = 'S4'"), 2);
    EXPECT_EQ(snapshot(), kCleared);
    EXPECT_EQ(dm->scalar("SELECT jifen FROM member WHERE cardnum = 'A'").toDouble(), 35);
    EXPECT_EQ(dm->scalar("SELECT yuer FROM member WHERE cardnum = 'A'").toDouble(), 80);
    EXPECT_TRUE(HistoryClearing::report(counts).startsWith("数据清理完毕，共清理 15 条记录"));
    EXPECT_EQ(problems(), "");
    EXPECT_FALSE(HistoryClearing(*dm).pending());

    // Clearing again keeps the carried rows.
    HistoryClearing(*dm).clear(cutoff);
    EXPECT_EQ(snapshot(), kCleared);
}

// Records posted in the same second still go a batch's worth at a time, so
// that a batch stays short however many share the time it stops at.
TEST_P(ClearingTest, RecordsSharingATimeStillGoABatchAtATime) {
    dm->exec("INSERT INTO inpay (lsh, cardnum, mytime, pay) VALUES ('C3', 'B', '2023-01-01 08:00:00', 1), "
             "('C4', 'B', '2023-01-01 08:00:00', 1), ('C5', 'B', '2023-01-01 08:00:00', 1)");
    HistoryClearing clearing(*dm);
    HistoryClearing::Batching two;
    two.firstRows = two.maxRows = 2;
    clearing.setBatching(two);
    std::vector<int> seen;
    clearing.clear(cutoff, [&](int done, int) { seen.push_back(done); });
    // orders 2 + 1, recharges 2 + 2, the redemption, both cards at once (one
    // row deleted, two carried), the undone order
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 5, 7, 8, 11, 12}));
    EXPECT_EQ(snapshot(), kCleared);
}

// A clearing stopped after any batch (the program killed between two of them)
// leaves a sound shop and a pending clearing; the next clearing, whatever its
// moment, finishes it first and ends where an uninterrupted one ends.
TEST_P(ClearingTest, StoppedAfterAnyBatchTheShopIsSoundAndTheNextClearingFinishes) {
    HistoryClearing::Batching oneAtATime;
    oneAtATime.firstRows = oneAtATime.maxRows = 1;
    // one batch per old order (3), recharge, redemption, card (2) and undo
    const int batches = 8;
    for (int stopAfter = 1; stopAfter <= batches; ++stopAfter) {
        SCOPED_TRACE(stopAfter);
        if (stopAfter > 1)
            refill();
        HistoryClearing first(*dm);
        first.setBatching(oneAtATime);
        int seen = 0;
        EXPECT_THROW(first.clear(cutoff,
                                 [&](int, int) {
                                     if (++seen == stopAfter)
                                         throw std::runtime_error("killed");
                                 }),
                     std::runtime_error);
        EXPECT_EQ(problems(), "");
        EXPECT_EQ(first.pending(), cutoff);

        HistoryClearing next(*dm);
        next.setBatching(oneAtATime);
        next.clear(QDateTime(QDate(2022, 1, 1), QTime(0, 0)));
        EXPECT_EQ(snapshot(), kCleared);
        EXPECT_EQ(problems(), "");
        EXPECT_FALSE(next.pending());
        EXPECT_EQ(count("clearlog", "finished IS NULL"), 0);
        EXPECT_EQ(count("clearlog"), 1); // the earlier moment asked for nothing more
    }
}

// A failure inside a batch takes back all of that batch: a card's history is
// never left with its carry-forward row but without the deletions before it.
TEST_P(ClearingTest, FailureInsideABatchTakesBackTheWholeBatch) {
    if (isSqlite()) {
        dm->exec("CREATE TRIGGER cut BEFORE DELETE ON mingxi WHEN old.lsh = 'S1' "
                 "BEGIN SELECT RAISE(ABORT, 'power cut'); END");
    } else {
        dm->exec("CREATE FUNCTION cut() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                 "RAISE EXCEPTION 'power cut'; END $$");
        dm->exec("CREATE TRIGGER cut BEFORE DELETE ON mingxi FOR EACH ROW WHEN (OLD.lsh = 'S1') "
                 "EXECUTE FUNCTION cut()");
    }
    EXPECT_THROW(HistoryClearing(*dm).clear(cutoff), DbError);
    if (isSqlite()) {
        dm->exec("DROP TRIGGER cut");
    } else {
        dm->exec("DROP TRIGGER cut ON mingxi");
        dm->exec("DROP FUNCTION cut()");
    }
    // The orders and the rest went in batches of their own; card A's did not.
    EXPECT_EQ(history(), "A:0+10=10 A:10+20=30 B:0+7=7 A:30+5=35");
    EXPECT_EQ(count("dindang"), 1);
    EXPECT_EQ(problems(), "");
    HistoryClearing(*dm).clear(cutoff);
    EXPECT_EQ(snapshot(), kCleared);
}

// Another counter posts between the batches with a short lock wait: no batch
// holds the database for longer than that, and the shop stays sound.
TEST_P(ClearingTest, AnotherCounterPostsWhileTheClearingRuns) {
    DbConfig shortWait = config();
    shortWait.lockWaitMs = 400;
    const auto counter = another(shortWait);
    const FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    HistoryClearing clearing(*dm);
    HistoryClearing::Batching oneAtATime;
    oneAtATime.firstRows = oneAtATime.maxRows = 1;
    clearing.setBatching(oneAtATime);
    int posted = 0;
    clearing.clear(cutoff, [&](int, int) {
        const PostingOutcome outcome = RechargePosting(*counter).post({"A", 10, 0, {}, {}}, clock);
        EXPECT_TRUE(outcome) << outcome.message.toStdString();
        posted += outcome ? 1 : 0;
    });
    EXPECT_EQ(posted, 8);
    EXPECT_EQ(count("inpay"), 1 + posted);
    EXPECT_EQ(problems(), "");
}

VD_ON_BOTH_BACKENDS(MaintenanceOnBothTest);
VD_ON_BOTH_BACKENDS(ClearingTest);

} // namespace
} // namespace vd::test
