#include "admin/data_check.h"
#include "admin/database_maintenance.h"
#include "admin/field_extension.h"
#include "data/administrator.h"
#include "data/db_backup.h"
#include "data/schema.h"
#include "data/schema_check.h"
#include "member_fixture.h"
#include "members/birthdays.h"
#include "reports/save_bytes.h"
#include "sales/receipt_files.h"
#include "sales/recharge_posting.h"
#include "util/clock.h"
#include "util/program_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <sqlite3.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
        EXPECT_TRUE(out.message.startsWith("选择的数据库有错，请重新选择\n备份文件"))
            << out.message.toStdString();
        EXPECT_EQ(members(), "A001,A002");
    }
}

// A backup of the shop changed by hand into a hostile or broken file: `sql`
// runs on a copy of a good backup, or `bytes` are the whole file. Each is
// refused with why ({latest}: the program's schema version), before anything
// of the live data is touched.
struct HostileFile {
    const char* name;
    const char* sql;
    const char* bytes;
    const char* refusal;
};

void PrintTo(const HostileFile& c, std::ostream* os) {
    *os << c.name;
}

const HostileFile kHostileFiles[] = {
    // Every sale would make an administrator with a known password, and every
    // change of a member would promote it to the best level.
    {"ForeignTriggers",
     "CREATE TRIGGER evil AFTER INSERT ON dindang BEGIN INSERT INTO admin (name, pass, whatdo) "
     "VALUES ('intruder', 'known', 0); END; "
     "CREATE TRIGGER promote AFTER UPDATE ON member BEGIN UPDATE member SET memdeji = '钻石会员' "
     "WHERE id = new.id AND memdeji <> '钻石会员'; END",
     nullptr, "备份文件含有本程序以外的数据库对象：触发器 evil（表 dindang）、触发器 promote（表 member）"},
    {"DayTotalTriggerOfTheSameName",
     "DROP TRIGGER tr_inpay_daytotal_insert; CREATE TRIGGER tr_inpay_daytotal_insert AFTER INSERT ON inpay "
     "BEGIN UPDATE member SET yuer = yuer + 1000; END",
     nullptr, "备份文件含有本程序以外的数据库对象：触发器 tr_inpay_daytotal_insert（表 inpay）"},
    {"View", "CREATE VIEW cards AS SELECT cardnum, pass FROM member", nullptr,
     "备份文件含有本程序以外的数据库对象：视图 cards"},
    {"ViewInPlaceOfATable",
     "DROP TABLE admin; CREATE VIEW admin AS SELECT 1 AS id, 'boss' AS name, '' AS pass, 0 AS whatdo",
     nullptr, "备份文件含有本程序以外的数据库对象：视图 admin\n备份文件中缺少数据表 admin"},
    {"ConstraintInATable",
     "DROP TABLE myproduce; CREATE TABLE myproduce (id INTEGER PRIMARY KEY AUTOINCREMENT, bm TEXT, "
     "pname TEXT, price DOUBLE CHECK (price < 0), dem TEXT); CREATE INDEX ix_myproduce_bm ON myproduce (bm)",
     nullptr, "备份文件含有本程序以外的数据库对象：数据表 myproduce 的定义"},
    {"ExtraTable", "CREATE TABLE notes (x TEXT)", nullptr,
     "备份文件含有本程序以外的数据库对象：数据表 notes"},
    {"MemberLacksAColumn", "ALTER TABLE member DROP COLUMN tel", nullptr,
     "备份文件中缺少数据表 member 的字段 tel"},
    {"NoDayTotalTriggers",
     "DROP TRIGGER tr_dindang_daytotal_insert; DROP TRIGGER tr_dindang_daytotal_update; "
     "DROP TRIGGER tr_dindang_daytotal_delete",
     nullptr,
     "备份文件中缺少触发器 tr_dindang_daytotal_delete、触发器 tr_dindang_daytotal_insert、"
     "触发器 tr_dindang_daytotal_update"},
    {"NewerVersion", "UPDATE vd_schema_version SET version = 99 WHERE part = 'main'", nullptr,
     "备份文件由更新版本的程序生成（数据库版本 99，本程序只支持到版本 {latest}），请先升级本程序"},
    {"NoAdministrator", "DELETE FROM admin", nullptr, "备份文件中缺少系统管理员"},
    {"NotADatabase", nullptr, "PK\x03\x04 this is a spreadsheet, not a database", "备份文件不是数据库文件"},
    {"Empty", nullptr, "", "备份文件是空文件"},
};

class HostileFileTest : public BackupTest, public ::testing::WithParamInterface<HostileFile> {};

TEST_P(HostileFileTest, IsRefusedWithWhyBeforeAnythingIsReplaced) {
    const HostileFile& c = GetParam();
    DatabaseBackup backup(*dm);
    const QString candidate = file("2024-03-04.db");
    if (c.sql) {
        ASSERT_TRUE(backup.backup(candidate).ok);
        execIn(candidate, c.sql);
    } else {
        QFile raw(candidate);
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        raw.write(c.bytes);
    }
    addMember(QStringLiteral("A002"), QStringLiteral("李四"));

    const auto out = backup.restore(candidate, kNow);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message.toStdString(),
              (QStringLiteral("选择的数据库有错，请重新选择\n") +
               QString::fromUtf8(c.refusal).replace("{latest}", QString::number(schema::kMainVersion)))
                  .toStdString());
    EXPECT_EQ(members(), "A001,A002");
    // Nothing was replaced, so nothing was kept; no work copy stays behind.
    const QDir syslib(QDir(folder()).filePath("syslib"));
    EXPECT_EQ(syslib.entryList({"恢复前*", "*.part*"}, QDir::Files), QStringList());
    // The live shop keeps only the program's own objects: a sale adds no user.
    dm->insert("dindang", {{"lsh", "20240305BH1"}, {"cardnum", "A001"}, {"buytime", kNow}, {"dopay", 5}});
    EXPECT_EQ(dm->scalar("SELECT group_concat(name) FROM admin").toString(), "boss");
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFileTest, ::testing::ValuesIn(kHostileFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// SQLite cannot write pages of another size into the live file: the copy is
// converted first.
TEST_F(BackupTest, FileOfAnotherPageSizeIsConvertedAndRestored) {
    DatabaseBackup backup(*dm);
    const QString candidate = file("2024-03-04.db");
    ASSERT_TRUE(backup.backup(candidate).ok);
    execIn(candidate, "PRAGMA page_size = 1024; VACUUM");
    ASSERT_EQ(readFrom(candidate, "PRAGMA page_size"), "1024");
    const QString livePages = dm->scalar("PRAGMA page_size").toString();
    ASSERT_NE(livePages, "1024");
    addMember(QStringLiteral("A002"), QStringLiteral("李四"));

    const auto out = backup.restore(candidate, kNow);
    EXPECT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.message, "恢复完毕，请退出系统重新登陆");
    EXPECT_EQ(members(), "A001");
    EXPECT_EQ(dm->scalar("PRAGMA page_size").toString(), livePages);
    EXPECT_EQ(readFrom(config().mainFile, "PRAGMA quick_check"), "ok");
}

// What the program itself makes is restored: the shop's own columns of
// `member`, in an order the shop chose, and files of older versions (also
// those of builds that made some indexes early), which are then upgraded.
TEST_F(BackupTest, ShopColumnsAndOlderVersionsAreRestored) {
    DatabaseBackup backup(*dm);
    dm->exec("ALTER TABLE member ADD COLUMN u_colour TEXT");
    dm->exec("ALTER TABLE member ADD COLUMN u_size DOUBLE");
    ASSERT_TRUE(FieldExtension(*dm).saveOrder({"u_size", "u_colour"}));
    dm->exec("UPDATE member SET u_colour = '红' WHERE cardnum = 'A001'");
    const QString withColumns = file("columns.db");
    ASSERT_TRUE(backup.backup(withColumns).ok);

    QStringList candidates{withColumns};
    for (const bool earlyIndexes : {false, true}) {
        QTemporaryDir elsewhere;
        DbConfig older = DbConfig::sqlite(elsewhere.path());
        older.upgradeSchema = false;
        {
            Database old(older);
            schema::upgradeTo(old, Db::Main, 3);
            schema::upgradeTo(old, Db::Pic, schema::kPicVersion);
            old.exec("INSERT INTO admin (name, pass, whatdo) VALUES ('boss', 'x', 0)");
            old.exec("INSERT INTO member (cardnum, name) VALUES ('OLD1', '老会员')");
            old.exec("INSERT INTO dindang (lsh, cardnum, buytime, dopay, paywhat) "
                     "VALUES ('20200101BH1', 'OLD1', '2020-01-01 10:00:00', 12, '现金支付')");
            if (earlyIndexes) {
                old.exec("DROP INDEX ix_dindang_buytime");
                old.exec(
                    "CREATE INDEX ix_dindang_buytime_willpay_dopay ON dindang (buytime, willpay, dopay)");
            }
        }
        const QString name = file(earlyIndexes ? "early.db" : "older.db");
        ASSERT_TRUE(QFile::copy(older.mainFile, name));
        candidates << name;
    }

    for (const QString& candidate : candidates) {
        SCOPED_TRACE(candidate.toStdString());
        const auto out = backup.restore(candidate, kNow);
        EXPECT_TRUE(out.ok) << out.message.toStdString();
        EXPECT_EQ(schema::version(*dm, Db::Main), schema::kMainVersion);
        EXPECT_TRUE(schema::liveDeviations(*dm).none()) << schema::liveDeviations(*dm).text().toStdString();
    }
    // The last one was of version 3: its sale is in the day totals.
    EXPECT_EQ(members(), "OLD1");
    EXPECT_EQ(dm->scalar("SELECT sum(amount) FROM daytotal").toDouble(), 12);
    ASSERT_TRUE(backup.restore(withColumns, kNow).ok);
    EXPECT_EQ(dm->scalar("SELECT u_colour FROM member WHERE cardnum = 'A001'").toString(), "红");
}

// The photos come back with the data when their copy lies beside the chosen
// file; the message says when there was none. A photo file is checked like
// the data.
TEST_F(BackupTest, PhotosBesideTheFileAreRestoredWithTheData) {
    const auto photos = [this] {
        return dm->scalar("SELECT group_concat(cardnum) FROM mempic", {}, Db::Pic).toString();
    };
    dm->insert("mempic", {{"cardnum", "A001"}, {"pic", QByteArray("jpeg1")}, {"ext", "jpg"}}, Db::Pic);
    DatabaseBackup backup(*dm);
    const QString target = file("2024-03-05.db");
    ASSERT_TRUE(backup.backup(target).ok);
    dm->insert("mempic", {{"cardnum", "A002"}, {"pic", QByteArray("jpeg2")}, {"ext", "jpg"}}, Db::Pic);

    auto out = backup.restore(target, kNow);
    EXPECT_EQ(out.message, "恢复完毕，请退出系统重新登陆");
    EXPECT_EQ(photos(), "A001");
    // Both kinds of live data were kept first, side by side.
    const QString safety = QDir(folder()).filePath("syslib/恢复前2024-03-05(10-30-00).db");
    EXPECT_EQ(readFrom(DatabaseBackup::pictureFileName(safety), "SELECT group_concat(cardnum) FROM mempic"),
              "A001,A002");

    const QString pictures = DatabaseBackup::pictureFileName(target);
    execIn(pictures, "CREATE TRIGGER grab AFTER INSERT ON mempic BEGIN DELETE FROM spic; END");
    dm->insert("mempic", {{"cardnum", "A003"}, {"pic", QByteArray("jpeg3")}, {"ext", "jpg"}}, Db::Pic);
    out = backup.restore(target, kNow.addSecs(1));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message.toStdString(),
              QStringLiteral(
                  "选择的数据库有错，请重新选择\n照片文件 %1 含有本程序以外的数据库对象：触发器 grab（表 "
                  "mempic）")
                  .arg(QDir::toNativeSeparators(pictures))
                  .toStdString());
    EXPECT_EQ(photos(), "A001,A003");

    ASSERT_TRUE(QFile::remove(pictures));
    out = backup.restore(target, kNow.addSecs(2));
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(
        out.message.toStdString(),
        QStringLiteral("恢复完毕，请退出系统重新登陆\n备份文件旁没有会员照片文件 %1，会员照片和礼品图片没有"
                       "恢复，仍是恢复前的。")
            .arg(QDir::toNativeSeparators(pictures))
            .toStdString());
    EXPECT_EQ(photos(), "A001,A003");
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

// A copy cut short, by the end of the program or by a failure, leaves nothing
// behind once the program has started again; a copy still running stays.
TEST_F(BackupTest, CopiesCutShortLeaveNothingBehindAfterTheNextStart) {
    // More pages than one step of the copy takes.
    dm->exec("UPDATE member SET dem = ? WHERE cardnum = 'A001'", {QString(400'000, QChar(0x957F))});
    const QString killed = file("killed.db");
    const pid_t child = fork();
    if (child == 0) {
        backupDatabase(*dm, killed, nullptr, Db::Main, [](int, int) { std::raise(SIGKILL); });
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_TRUE(QFileInfo::exists(killed + ".part"));
    EXPECT_TRUE(QFileInfo::exists(killed + ".part-journal"));

    const QString failed = file("failed.db");
    EXPECT_THROW(backupDatabase(*dm, failed, nullptr, Db::Main,
                                [](int, int) { throw std::runtime_error("disk full"); }),
                 std::runtime_error);
    EXPECT_EQ(QDir(folder()).entryList({"failed.db*"}, QDir::Files), QStringList());

    // The exit backup's folder, where another program is still copying.
    const QString exits = file("exits");
    ASSERT_TRUE(QDir().mkpath(exits));
    const QString stale = QDir(exits).filePath("2024-3-4(18-0-0).db.part");
    const QString running = QDir(exits).filePath("2024-3-5(18-0-0).db.part");
    // A restore's work copies in syslib/, cut short the same way.
    const QString syslib = QDir(folder()).filePath("syslib");
    for (const QString& name : {stale, stale + "-journal", QDir(exits).filePath("notes.txt"),
                                QDir(syslib).filePath("restore.db.part"),
                                QDir(syslib).filePath("converted-restore.db.part-journal")}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(running).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; CREATE TABLE t (x)", nullptr, nullptr, nullptr),
              SQLITE_OK);

    removeUnfinishedCopies(config(), {exits});
    EXPECT_EQ(QDir(folder()).entryList({"killed.db*"}, QDir::Files), QStringList());
    EXPECT_EQ(QDir(exits).entryList(QDir::Files),
              QStringList({"2024-3-5(18-0-0).db.part", "2024-3-5(18-0-0).db.part-journal", "notes.txt"}));
    sqlite3_close(writer);
    removeUnfinishedCopies(config(), {exits});
    EXPECT_EQ(QDir(exits).entryList(QDir::Files), QStringList({"notes.txt"}));
    EXPECT_EQ(QDir(folder()).entryList({"*.part*"}, QDir::Files), QStringList());
    EXPECT_EQ(QDir(syslib).entryList({"*.part*", "unfinished-copies.txt"}, QDir::Files), QStringList());
}

// Every file that holds member data or password hashes is readable by its
// owner only, whatever the umask lets others read; so is each folder the
// program makes for the data.
TEST(PrivateFiles, MemberDataIsForTheOwnerOnly) {
    const mode_t umaskBefore = umask(022);
    const auto mode = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };
    QTemporaryDir dir;
    const QString home = QDir(dir.path()).filePath("shop");
    setProgramFolder(home);
    {
        Database dm(DbConfig::sqlite(QDir(home).filePath("syslib")));
        createAdministrator(dm, QStringLiteral("boss"), QStringLiteral("x"));
        DatabaseBackup backup(dm);
        const QString target = QDir(dir.path()).filePath("2024-03-05.db");
        ASSERT_TRUE(backup.backup(target).ok);
        ASSERT_TRUE(backup.restore(target, kNow).ok);
        ASSERT_TRUE(writeReceiptFile(ReceiptKind::Sale, "receipt").ok());
        ASSERT_TRUE(writePhoneList(programPath("tel.txt"), {}).ok());
        const QString workbook = QDir(dir.path()).filePath("members.xls");
        QFile old(workbook);
        ASSERT_TRUE(
            old.open(QIODevice::WriteOnly) &&
            old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        old.close();
        ASSERT_EQ(saveBytes(workbook, "cells"), QString());

        for (const QString& folder : {home, programPath("syslib")})
            EXPECT_EQ(mode(folder), 0700) << folder.toStdString();
        for (const QString& file :
             {programPath("syslib/syslib.db"), programPath("syslib/syslib.db-wal"),
              programPath("syslib/piclib.db"), target, DatabaseBackup::pictureFileName(target),
              programPath("syslib/恢复前2024-03-05(10-30-00).db"), programPath("pr.txt"),
              programPath("tel.txt"), workbook})
            EXPECT_EQ(mode(file), 0600) << file.toStdString();
    }
    setProgramFolder({});
    umask(umaskBefore);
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
        // The balances' history begins after the cut-off: nothing of it goes.
        dm->exec("INSERT INTO yuerminxi (cardnum, lsh, chgdate, oldnum, chgnum, endnum, kind) VALUES "
                 "('A', '', '2024-01-01 00:00:00', 0, 80, 80, '导入'), "
                 "('B', '', '2024-01-01 00:00:00', 0, 5, 5, '导入')");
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
    // carried per member), balance rows, undone orders
    EXPECT_EQ(deleted, (std::vector<int>{6, 3, 1, 2, 1, 1, 0, 1}));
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
