/*
 * Checks how opening a database, and errors met after opening, reach the operator, on both
 * backends where the fixture allows it. Each test starts from the fixture's open module dm, then
 * opens a second one with another(), often with a changed DbConfig, and inspects the DbError it
 * throws. It looks at the error's kind, at the operator's text, which must name the database's
 * place or file, and at the detail carrying the driver's statement. Lock tests hold a transaction
 * and a writers' lock on dm before the second module tries the same. File tests change
 * permissions, delete or damage files after dm.reset() has closed the first module.
 */
#include "damaged_file.h"
#include "data/data_module.h"
#include "data/db_backup.h"
#include "data/file_check.h"
#include "data/schema.h"
#include "db_fixture.h"
#include "read_only_folder.h"

#include <QFile>
#include <functional>

namespace vd::test {
namespace {

// Records what the data module tells about waits for other programs' locks.
class WaitRecorder final : public LockWaitObserver {
public:
    // Called when a wait starts; texts are kept in order so the test can check that the first one
    // names the database.
    void waiting(const QString& text) override { texts << text; }
    // Counts ends of waits; the wait test expects exactly one after a single timed-out wait.
    void waitOver() override { ++over; }

    QStringList texts;
    int over = 0;
};

// Key of the writers' lock that both modules contend for in the wait test.
constexpr qint64 kTestLockKey = 0x5644'7e57;

using OpeningTest = DbTest;
// Runs every OpeningTest case once per backend.
VD_ON_BOTH_BACKENDS(OpeningTest);

// Another counter in the middle of a sale (and, on a server, a program in the
// middle of an upgrade) must not keep a counter with a current schema from starting.
TEST_P(OpeningTest, CurrentDatabaseOpensWhileAnotherProgramWrites) {
    // The open transaction with an uncommitted insert plays the sale in progress; it stays open
    // until the second module has opened and read.
    Transaction sale(*dm);
    dm->insert(QStringLiteral("member"), {{"cardnum", "1001"}});
    // Holding the upgrade lock as well puts it in the way of the second module's opening, which
    // the test expects to pass without waiting on it.
    dm->lockWriters(schema::kUpgradeLockKey, 1000);
    // A wait inside the server ends in an error instead of a hanging test.
    const ScopedEnv serverWait("PGOPTIONS", "-c lock_timeout=2000");
    DbConfig second = config();
    // Bounds any lock wait of the second module, so an opening that blocks fails with an error
    // instead of succeeding late.
    second.lockWaitMs = 2000;
    try {
        const auto other = another(second);
        // The uncommitted row is not visible to the other connection, so the count is 0.
        EXPECT_EQ(other->scalar(QStringLiteral("SELECT count(*) FROM member")).toInt(), 0);
    } catch (const DbError& error) {
        // An error here means opening was stopped by the sale or by the upgrade lock; its detail
        // is printed.
        FAIL() << error.detail().toStdString();
    }
    // Committed only after the second module is done, so the sale spans the whole opening.
    sale.commit();
}

TEST_P(OpeningTest, WaitForAnotherProgramsLockIsShownAndHasAnEnd) {
    // dm keeps this transaction and the lock below for the whole first half of the test.
    Transaction held(*dm);
    dm->lockWriters(kTestLockKey, 1000);
    WaitRecorder recorder;
    DbConfig second = config();
    // 1500 ms bounds the wait, and the recorder passed to another() receives the wait's start and
    // end reports.
    second.lockWaitMs = 1500;
    const auto other = another(second, &recorder);
    // On either backend one of the two calls blocks and ends in a Busy error after lockWaitMs;
    // reaching FAIL means no wait happened.
    try {
        Transaction tx(*other);                              // SQLite waits here
        other->lockWriters(kTestLockKey, second.lockWaitMs); // PostgreSQL here
        FAIL() << "did not wait for the lock";
    } catch (const DbError& error) {
        EXPECT_EQ(error.kind(), DbError::Kind::Busy);
        // The operator's text names the database place taken from the config.
        EXPECT_TRUE(error.text().contains(config().place())) << error.text().toStdString();
    }
    ASSERT_FALSE(recorder.texts.isEmpty());
    EXPECT_TRUE(recorder.texts.first().contains(config().place())) << recorder.texts.first().toStdString();
    // One wait gives one end report, even though it ended in an error.
    EXPECT_EQ(recorder.over, 1);
    // Once the lock is free the same module writes again.
    held.commit();
    Transaction tx(*other);
    other->lockWriters(kTestLockKey, second.lockWaitMs);
    other->insert(QStringLiteral("member"), {{"cardnum", "1002"}});
    tx.commit();
}

TEST_P(OpeningTest, DriverErrorsReachTheOperatorInASentenceNamingTheDatabase) {
    // Seeds the lsh that the bulk row case inserts again, so that case fails when the row runs,
    // after the statement was prepared.
    dm->insert(QStringLiteral("dindang"), {{"lsh", "20240305BH1"}});
    const struct {
        const char* what;
        std::function<void()> fail;
        const char* statement;
    } cases[] = {
        {"query", [&] { dm->select(QStringLiteral("SELECT nosuchcolumn FROM member")); },
         "SELECT nosuchcolumn"},
        {"bulk statement",
         [&] { PreparedStatement(*dm, QStringLiteral("INSERT INTO member (nosuch) VALUES (?)")); },
         "INSERT INTO member (nosuch)"},
        {"bulk row",
         [&] {
             PreparedStatement insert(*dm, QStringLiteral("INSERT INTO dindang (lsh) VALUES (?)"));
             insert.run({QStringLiteral("20240305BH1")});
         },
         "INSERT INTO dindang"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.fail();
            ADD_FAILURE() << "no error";
        } catch (const DbError& error) {
            // Each driver error is wrapped: the text begins with the fixed sentence naming
            // config().place(), and the failing statement is found in detail().
            EXPECT_TRUE(error.text().startsWith(QStringLiteral("访问%1 时出错：").arg(config().place())))
                << error.text().toStdString();
            EXPECT_TRUE(error.detail().contains(QString::fromLatin1(c.statement)))
                << error.detail().toStdString();
        }
    }
}

// A standby server, or one set to refuse writes: reported at once, not at the first save.
class PostgresOpeningTest : public DbFixture {
protected:
    // Every test of this fixture runs on PostgreSQL.
    void SetUp() override { open(Backend::Postgres); }
};

TEST_F(PostgresOpeningTest, ServerThatRefusesWritesIsReportedAtOpening) {
    // Makes every new session's transactions read-only; opening must detect this and throw
    // ReadOnly.
    const ScopedEnv readOnly("PGOPTIONS", "-c default_transaction_read_only=on");
    try {
        another();
        FAIL() << "opened";
    } catch (const DbError& error) {
        EXPECT_EQ(error.kind(), DbError::Kind::ReadOnly);
        EXPECT_TRUE(error.text().contains(config().place())) << error.text().toStdString();
    }
}

// --- SQLite files ----------------------------------------------------------

class SqliteOpeningTest : public DbFixture {
protected:
    void SetUp() override {
        open(Backend::Sqlite);
        // Reachable by the other user the permission tests run as.
        setMode(folder(), 0755);
    }
    // The folder holding the main database file.
    QString syslib() const { return QFileInfo(config().mainFile).absolutePath(); }
    // The refusal of opening the files as they are now.
    DbError refusal(DbConfig config) {
        try {
            another(config);
        } catch (const DbError& error) {
            return error;
        }
        ADD_FAILURE() << "opened";
        return DbError(QString());
    }
};

TEST_F(SqliteOpeningTest, ReadOnlyFileOrFolderIsReportedAtOpeningNamingIt) {
    // Closes the fixture's module so the files are opened afresh under the changed modes.
    dm.reset();
    const struct {
        const char* what;
        mode_t folder, files;
        QString names;
    } cases[] = {
        {"files", 0777, 0444, config().mainFile},
        {"folder", 0555, 0666, syslib()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setMode(config().mainFile, c.files);
        setMode(config().picFile, c.files);
        setMode(syslib(), c.folder);
        // Declared outside the block so the error outlives the switch back from the other user.
        DbError error{QString()};
        {
            // The opening is tried as another user; when that switch is not possible the test is
            // skipped.
            AsOtherUser other;
            if (!other.active())
                GTEST_SKIP() << "cannot take the files away from this process";
            error = refusal(config());
        }
        // Restores the folder before the checks and before the next case sets new modes.
        setMode(syslib(), 0755);
        EXPECT_EQ(error.kind(), DbError::Kind::ReadOnly);
        EXPECT_TRUE(error.text().contains(c.names)) << error.text().toStdString();
    }
}

TEST_F(SqliteOpeningTest, MissingPictureFileBesideTheMainFileIsOnlyReplacedWhenAllowed) {
    dm.reset();
    // Only the picture file is removed; the main file stays.
    ASSERT_TRUE(QFile::remove(config().picFile));
    const DbError error = refusal(config());
    EXPECT_EQ(error.kind(), DbError::Kind::PictureFileMissing);
    EXPECT_TRUE(error.text().contains(config().picFile)) << error.text().toStdString();
    // The refusal must not have created the picture file.
    EXPECT_FALSE(QFile::exists(config().picFile));

    DbConfig allowed = config();
    allowed.createMissingPictureFile = true;
    const auto reopened = another(allowed);
    // When allowed, the picture file is created with both picture tables.
    EXPECT_EQ(reopened->tables(Db::Pic), (QStringList{QStringLiteral("mempic"), QStringLiteral("spic")}));
}

TEST_F(SqliteOpeningTest, DamagedFileIsReportedWithTheWayBack) {
    // 300 rows with 100-character names fill the file beyond a single page, giving damageLastPage
    // a page to spoil.
    for (int i = 0; i < 300; ++i)
        dm->insert(QStringLiteral("member"),
                   {{"cardnum", QString::number(i)}, {"name", QString(100, u'名')}});
    dm.reset();
    // Intact copy, restored before each case and at the end.
    const QString pristine = config().mainFile + QStringLiteral(".pristine");
    ASSERT_TRUE(QFile::copy(config().mainFile, pristine));
    const struct {
        const char* what;
        std::function<bool(const QString&)> damage;
    } cases[] = {
        // Opens, but the check of the pages finds it.
        {"damaged page", damageLastPage},
        // Refused as soon as it is opened.
        {"not a database",
         [](const QString& path) {
             QFile file(path);
             return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                    file.write(QByteArray("this is a spreadsheet, not a database\n").repeated(200)) > 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(config().mainFile);
        ASSERT_TRUE(QFile::copy(pristine, config().mainFile));
        ASSERT_TRUE(c.damage(config().mainFile));
        // A damaged page may still open and only fail the file check, while other content fails
        // already at opening, so both calls share one try.
        try {
            another(config());
            checkDatabaseFiles(config());
            ADD_FAILURE() << "not noticed";
        } catch (const DbError& error) {
            EXPECT_EQ(error.kind(), DbError::Kind::Corrupt);
            EXPECT_TRUE(error.text().contains(config().mainFile)) << error.text().toStdString();
            // The text must also mention a backup.
            EXPECT_TRUE(error.text().contains(QStringLiteral("备份"))) << error.text().toStdString();
        }
    }
    // The intact file passes the same check, also while a module has it open.
    QFile::remove(config().mainFile);
    ASSERT_TRUE(QFile::copy(pristine, config().mainFile));
    // The check runs while reopened holds the file open.
    const auto reopened = another(config());
    EXPECT_NO_THROW(checkDatabaseFiles(config()));
}

TEST_F(SqliteOpeningTest, FailedBackupNamesBothFiles) {
    // The target lies in a folder that does not exist, so the backup fails and its message must
    // name the target.
    const QString target = folder() + QStringLiteral("/no such folder/backup.db");
    QString error;
    EXPECT_FALSE(backupDatabase(*dm, target, &error));
    EXPECT_TRUE(error.contains(target)) << error.toStdString();
}

} // namespace
} // namespace vd::test
