/*
 * Exercises the data module on SQLite and on PostgreSQL through the same test bodies. The fixture
 * supplies `dm`, and another() opens a second module on the same database, either to test two
 * programs at once or to reopen after `dm` is reset. The tests cover building and upgrading the
 * schema, the rows delivered with a new database, the first administrator, how Row turns stored
 * values back into numbers, text and times, parameters, transactions, identifier checks and what
 * error texts carry. Two separate fixtures check the SQLite file settings and how DbConfig reads
 * the settings file and the password file.
 */
#include "data/administrator.h"
#include "data/data_module.h"
#include "data/schema.h"
#include "db_fixture.h"

#include <QFile>

namespace vd::test {
namespace {

using DataModuleTest = DbTest;
// Applied to each parameterised suite in this file; MigrationTest reads its Backend from
// GetParam().
VD_ON_BOTH_BACKENDS(DataModuleTest);

// The table name is pasted into the SQL unquoted; it is only called here with fixed table names.
qint64 count(Database& dm, const QString& table) {
    return dm.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
}

// Each table's expected columns are "id" followed by the schema's columns in their declared order.
// Only main-database tables are collected, then sorted, for comparison with tablesInFile().
TEST_P(DataModuleTest, NewDatabaseHasEveryTableWithItsColumnsInOrder) {
    QStringList expectedMain;
    for (const schema::Table& table : schema::standardTables()) {
        QStringList expected{QStringLiteral("id")};
        for (const schema::Column& column : table.columns)
            expected << QString::fromLatin1(column.name);
        EXPECT_EQ(dm->columns(QString::fromLatin1(table.name), table.db), expected) << table.name;
        if (table.db == Db::Main)
            expectedMain << QString::fromLatin1(table.name);
    }
    expectedMain.sort();
    EXPECT_EQ(dm->tablesInFile(), expectedMain);
    // A blank argument gives the same list as no argument, the main file.
    EXPECT_EQ(dm->tablesInFile(QStringLiteral("   ")), expectedMain);
    EXPECT_EQ(dm->tables(Db::Pic), (QStringList{QStringLiteral("mempic"), QStringLiteral("spic")}));
    // An unknown table gives an empty list rather than an error; a malformed name does throw (see
    // IdentifiersFromOutsideAreChecked).
    EXPECT_TRUE(dm->columns(QStringLiteral("nosuchtable")).isEmpty());
    EXPECT_EQ(schema::version(*dm, Db::Main), schema::kMainVersion);
    EXPECT_EQ(schema::version(*dm, Db::Pic), schema::kPicVersion);
}

TEST_P(DataModuleTest, NewDatabaseCarriesTheDeliveredRows) {
    const auto card = dm->selectOne(QStringLiteral("SELECT * FROM ddfiled WHERE fiel_name = ?"), {"cardnum"});
    ASSERT_TRUE(card);
    EXPECT_EQ(card->text("fiel_cname"), QStringLiteral("卡号"));
    EXPECT_EQ(card->text("fiel_type"), QStringLiteral("C"));
    // Every standard column of member and dindang is described once, but for
    // the sale's operator (`dindang.per`): the column settings of the lists
    // offer what they offered before it came.
    QStringList described;
    for (const Row& row : dm->select(QStringLiteral("SELECT fiel_name FROM ddfiled")))
        described << row.text("fiel_name");
    // Each column of member and dindang must have exactly one description row; only dindang.per
    // has none.
    for (const QString& table : {QStringLiteral("member"), QStringLiteral("dindang")})
        for (const QString& column : dm->columns(table))
            EXPECT_EQ(described.count(column), table == QStringLiteral("dindang") && column == "per" ? 0 : 1)
                << column.toStdString();

    const auto levels = dm->select(QStringLiteral("SELECT * FROM memdenji ORDER BY n1"));
    // At least three levels. Ordered by n1, the first is the ordinary level with threshold 0, and
    // every level's n3 lies in (0, 1].
    ASSERT_GE(levels.size(), 3u);
    EXPECT_EQ(levels.front().text("jibie"), QStringLiteral("普通会员"));
    EXPECT_EQ(levels.front().num("n1"), 0.0);
    for (const Row& level : levels)
        EXPECT_TRUE(level.num("n3") > 0 && level.num("n3") <= 1.0);
    // The admin table starts empty, and that is what makes the program ask for a first
    // administrator.
    EXPECT_EQ(count(*dm, QStringLiteral("mycombox")), 0);
    EXPECT_EQ(count(*dm, QStringLiteral("admin")), 0);
}

TEST_P(DataModuleTest, ReopeningKeepsDataAndAddsNoDeliveredRowsTwice) {
    const qint64 fields = count(*dm, QStringLiteral("ddfiled"));
    dm->insert(QStringLiteral("member"), {{"cardnum", "1001"}});
    // The first module is closed before the database is opened again, so the reopen runs against
    // what was stored.
    dm.reset();
    dm = another();
    EXPECT_EQ(count(*dm, QStringLiteral("ddfiled")), fields);
    EXPECT_EQ(count(*dm, QStringLiteral("member")), 1);
}

TEST_P(DataModuleTest, FirstAdministratorGetsEveryRight) {
    EXPECT_FALSE(hasAdministrator(*dm));
    // The name is trimmed (" boss " becomes "boss"); the password is stored as given.
    const qint64 id = createAdministrator(*dm, QStringLiteral(" boss "), QStringLiteral("A1B2"));
    EXPECT_TRUE(hasAdministrator(*dm));
    const auto row = dm->selectOne(QStringLiteral("SELECT * FROM admin WHERE id = ?"), {id});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text("name"), QStringLiteral("boss"));
    EXPECT_EQ(row->text("pass"), QStringLiteral("A1B2"));
    // The default of -1 shows that whatdo holds a real 0 and was not just missing.
    EXPECT_EQ(row->integer("whatdo", -1), 0);
    for (int right = 1; right <= 20; ++right)
        EXPECT_EQ(row->integer(QStringLiteral("d%1").arg(right)), 1) << right;
    // A name that is already taken (after trimming) and a blank name are both refused, and the
    // table still holds one row.
    EXPECT_THROW(createAdministrator(*dm, QStringLiteral("boss"), QStringLiteral("X")), DbError);
    EXPECT_THROW(createAdministrator(*dm, QStringLiteral("  "), QStringLiteral("X")), DbError);
    EXPECT_EQ(count(*dm, QStringLiteral("admin")), 1);
}

TEST_P(DataModuleTest, OnlyTheFirstOfTwoProgramsStartingTogetherCreatesTheFirstAdministrator) {
    // Both programs start on the new database and both ask for an administrator.
    const auto other = another();
    // Both modules see an empty admin table before either one saves.
    EXPECT_TRUE(hasNoUsers(*dm));
    EXPECT_TRUE(hasNoUsers(*other));
    EXPECT_TRUE(addFirstAdministrator(*other, QStringLiteral("first"), QStringLiteral("H1")));
    // The second one's save finds the administrator the first one wrote.
    EXPECT_FALSE(addFirstAdministrator(*dm, QStringLiteral("second"), QStringLiteral("H2")));
    EXPECT_EQ(count(*dm, QStringLiteral("admin")), 1);
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT name FROM admin")).toString(), QStringLiteral("first"));
}

TEST_P(DataModuleTest, AnyUserAtAllMeansTheFirstAdministratorIsNotAskedFor) {
    // A user with whatdo 1 is not an administrator, but any user at all makes hasNoUsers false, so
    // no first administrator is added.
    dm->insert(QStringLiteral("admin"), {{"name", "clerk"}, {"whatdo", 1}});
    EXPECT_FALSE(hasAdministrator(*dm));
    EXPECT_FALSE(hasNoUsers(*dm));
    EXPECT_FALSE(addFirstAdministrator(*dm, QStringLiteral("boss"), QStringLiteral("H")));
    EXPECT_EQ(count(*dm, QStringLiteral("admin")), 1);
}

class MigrationTest : public DbFixture, public ::testing::WithParamInterface<Backend> {
protected:
    // The second argument false opens without building the schema, so the test starts at version 0
    // with no tables.
    void SetUp() override { open(GetParam(), false); }
};
VD_ON_BOTH_BACKENDS(MigrationTest);

TEST_P(MigrationTest, EachStepRunsOnceAndKeepsRows) {
    EXPECT_EQ(schema::version(*dm, Db::Main), 0);
    EXPECT_TRUE(dm->tablesInFile().isEmpty());
    // Stops at version 1, where admin has no token column yet, so the row inserted next predates
    // the later steps.
    schema::upgradeTo(*dm, Db::Main, 1);
    EXPECT_EQ(schema::version(*dm, Db::Main), 1);
    EXPECT_FALSE(dm->columns(QStringLiteral("admin")).contains(QStringLiteral("token")));
    dm->insert(QStringLiteral("admin"), {{"name", "old"}, {"whatdo", 0}});

    // Runs only the steps above the stored version, up to kMainVersion.
    schema::upgrade(*dm);
    EXPECT_EQ(schema::version(*dm, Db::Main), schema::kMainVersion);
    const QStringList columns = dm->columns(QStringLiteral("admin"));
    for (const char* added : {"token", "failcount", "lockuntil"})
        EXPECT_TRUE(columns.contains(QLatin1String(added), Qt::CaseInsensitive)) << added;
    const auto row = dm->selectOne(QStringLiteral("SELECT * FROM admin"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text("name"), QStringLiteral("old"));
    EXPECT_EQ(row->text("token"), QString());
    // A user from before the count of wrong passwords has none and no wait.
    EXPECT_EQ(row->integer("failcount"), 0);
    // An empty lockuntil gives an invalid time, meaning no lock.
    EXPECT_FALSE(row->time("lockuntil").isValid());
}

TEST_P(DataModuleTest, DatabaseOfANewerProgramIsRefused) {
    // Marks the main part as written by a schema version above the program's own.
    dm->exec(QStringLiteral("UPDATE vd_schema_version SET version = 99 WHERE part = 'main'"));
    dm.reset();
    // Opening normally throws on a newer schema, while another(false), which skips the schema
    // step, still opens.
    EXPECT_THROW(another(), DbError);
    EXPECT_NO_THROW(another(false));
}

TEST_P(DataModuleTest, EmptyValuesReadAsZeroOrEmptyTextOrTheCallersDefault) {
    dm->insert(QStringLiteral("member"), {{"cardnum", "1001"}});
    const auto row = dm->selectOne(QStringLiteral("SELECT * FROM member WHERE cardnum = ?"), {"1001"});
    ASSERT_TRUE(row);
    // Columns left empty read as 0 or as empty text, and as an invalid date; num with its own
    // default (-1 for jifen) returns that default instead.
    EXPECT_EQ(row->num("yuer"), 0.0);
    EXPECT_EQ(row->integer("month"), 0);
    EXPECT_EQ(row->text("name"), QString());
    EXPECT_EQ(row->text("dem"), QString());
    EXPECT_FALSE(row->date("outdate").isValid());
    EXPECT_EQ(row->num("jifen", -1), -1.0);
    EXPECT_EQ(row->text("nosuchcolumn", QStringLiteral("x")), QStringLiteral("x"));
    // An unknown column also gives the default: the caller's "x" for text, 0 for a number.
    EXPECT_EQ(row->num("nosuchcolumn"), 0.0);
    // Column names are matched ignoring case.
    EXPECT_EQ(row->text("CARDNUM"), QStringLiteral("1001"));
}

TEST_P(DataModuleTest, ValuesRoundTripAndDatesCompareInTimeOrder) {
    const QDateTime sold(QDate(2024, 3, 5), QTime(10, 11, 12));
    dm->insert(
        QStringLiteral("dindang"),
        {{"lsh", "20240305BH1"}, {"buytime", sold}, {"dopay", 85.5}, {"getjifen", 9}, {"memname", "张三"}});
    // A date with no time is stored at midnight, and display() then shows the date alone.
    dm->insert(QStringLiteral("dindang"), {{"lsh", "20240306BH1"}, {"buytime", QDate(2024, 3, 6)}});
    const auto row = dm->selectOne(QStringLiteral("SELECT * FROM dindang WHERE lsh = ?"), {"20240305BH1"});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->time("buytime"), sold);
    // On both backends, text() gives a time as "yyyy-MM-dd HH:mm:ss".
    EXPECT_EQ(row->text("buytime"), QStringLiteral("2024-03-05 10:11:12"));
    EXPECT_EQ(row->display("buytime"), QStringLiteral("2024-03-05 10:11:12"));
    EXPECT_EQ(row->num("dopay"), 85.5);
    EXPECT_EQ(row->text("dopay"), QStringLiteral("85.5"));
    EXPECT_EQ(row->integer("getjifen"), 9);
    EXPECT_EQ(row->text("memname"), QStringLiteral("张三"));

    const auto midnight =
        dm->selectOne(QStringLiteral("SELECT buytime FROM dindang WHERE lsh = ?"), {"20240306BH1"});
    ASSERT_TRUE(midnight);
    EXPECT_EQ(midnight->date("buytime"), QDate(2024, 3, 6));
    EXPECT_EQ(midnight->display("buytime"), QStringLiteral("2024-03-06"));

    // A period from a start date 00:00 up to the day after the end date: a date
    // without time and a date with time both fall in it.
    const auto inPeriod = [&](QDate from, QDate to) {
        return dm
            ->scalar(QStringLiteral("SELECT count(*) FROM dindang WHERE buytime >= ? AND buytime < ?"),
                     {QDateTime(from, QTime(0, 0)), QDateTime(to.addDays(1), QTime(0, 0))})
            .toInt();
    };
    EXPECT_EQ(inPeriod(QDate(2024, 3, 5), QDate(2024, 3, 5)), 1);
    EXPECT_EQ(inPeriod(QDate(2024, 3, 6), QDate(2024, 3, 6)), 1);
    // 5 to 6 March covers both sales: the one at 10:11:12 on the 5th and the one at midnight on
    // the 6th.
    EXPECT_EQ(inPeriod(QDate(2024, 3, 5), QDate(2024, 3, 6)), 2);
    EXPECT_EQ(inPeriod(QDate(2024, 3, 7), QDate(2024, 3, 9)), 0);

    // A morning time shows its hour without a leading zero, but is stored with
    // it, so that stored times keep their order as text.
    const QDateTime morning(QDate(2024, 3, 5), QTime(9, 5, 7));
    dm->insert(QStringLiteral("dindang"), {{"lsh", "20240305BH2"}, {"buytime", morning}});
    const auto early =
        dm->selectOne(QStringLiteral("SELECT buytime FROM dindang WHERE lsh = ?"), {"20240305BH2"});
    ASSERT_TRUE(early);
    EXPECT_EQ(early->time("buytime"), morning);
    EXPECT_EQ(early->text("buytime"), QStringLiteral("2024-03-05 09:05:07"));
    // Stored as "09:05:07", the time sorts before "10:11:12" as text; written as "9:05:07" it
    // would sort after it, since '9' > '1'. The ORDER BY check below depends on this.
    EXPECT_EQ(early->display("buytime"), QStringLiteral("2024-03-05 9:05:07"));
    EXPECT_EQ(
        dm->scalar(QStringLiteral("SELECT lsh FROM dindang WHERE buytime < ? ORDER BY buytime DESC"), {sold})
            .toString(),
        QStringLiteral("20240305BH2"));
    // The morning sale now also falls on 5 March, so that day counts two rows.
    EXPECT_EQ(inPeriod(QDate(2024, 3, 5), QDate(2024, 3, 5)), 2);
}

TEST_P(DataModuleTest, NamedAndPositionalParametersAndAffectedRows) {
    for (const char* card : {"1", "2", "3"})
        dm->insert(QStringLiteral("member"), {{"cardnum", card}, {"jifen", 10}});
    // Cards 1 and 3 match `cardnum <> '2'` and gain 5, so 2 rows are affected. The scores become
    // 15, 10 and 15, and the sum over 12 is 30.
    EXPECT_EQ(dm->exec(QStringLiteral("UPDATE member SET jifen = jifen + :add WHERE cardnum <> :card"),
                       Params::named({{"add", 5}, {"card", "2"}})),
              2);
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT sum(jifen) FROM member WHERE jifen > ?"), {12}).toDouble(),
              30.0);
    // A statement that touches no row returns 0, selectOne with no row gives an empty result, and
    // scalar with no row gives a null value.
    EXPECT_EQ(dm->exec(QStringLiteral("DELETE FROM member WHERE cardnum = ?"), {"nobody"}), 0);
    EXPECT_FALSE(dm->selectOne(QStringLiteral("SELECT * FROM member WHERE cardnum = ?"), {"nobody"}));
    EXPECT_TRUE(dm->scalar(QStringLiteral("SELECT cardnum FROM member WHERE cardnum = ?"), {"x"}).isNull());
}

TEST_P(DataModuleTest, InsertReturnsGrowingIds) {
    const qint64 first = dm->insert(QStringLiteral("member"), {{"cardnum", "1"}});
    const qint64 second = dm->insert(QStringLiteral("member"), {{"cardnum", "2"}});
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    // A removed newest row does not give its id away again: newest first stays true.
    dm->exec(QStringLiteral("DELETE FROM member WHERE id = ?"), {second});
    EXPECT_GT(dm->insert(QStringLiteral("member"), {{"cardnum", "3"}}), second);
    // The picture database numbers its own rows, so its first row gets id 1. The bytes include
    // 0x00 and 0xff, and they must come back unchanged.
    EXPECT_EQ(dm->insert(QStringLiteral("mempic"),
                         {{"cardnum", "1"}, {"pic", QByteArray("\xff\xd8\x00\x01", 4)}}, Db::Pic),
              1);
    const auto pic =
        dm->selectOne(QStringLiteral("SELECT pic FROM mempic WHERE cardnum = ?"), {"1"}, Db::Pic);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->bytes("pic"), QByteArray("\xff\xd8\x00\x01", 4));
}

TEST_P(DataModuleTest, FailingStatementInsideATransactionLeavesNothingWritten) {
    // The third statement fails, so the guard is destroyed without commit, and both earlier
    // inserts are undone.
    EXPECT_THROW(
        {
            Transaction tx(*dm);
            dm->insert(QStringLiteral("dindang"), {{"lsh", "20240305BH1"}});
            dm->insert(QStringLiteral("buydemo"), {{"lsh", "20240305BH1"}, {"bm", "A"}});
            dm->exec(QStringLiteral("UPDATE nosuchtable SET x = ?"), {1});
            tx.commit();
        },
        DbError);
    EXPECT_FALSE(dm->inTransaction());
    EXPECT_EQ(count(*dm, QStringLiteral("dindang")), 0);
    EXPECT_EQ(count(*dm, QStringLiteral("buydemo")), 0);

    // The unique serial number stops a second order with the same number, and
    // the order's lines go with it.
    dm->insert(QStringLiteral("dindang"), {{"lsh", "20240305BH1"}});
    // The duplicate lsh makes the second dindang insert fail, and the buydemo line inserted before
    // it in the same transaction goes too.
    EXPECT_THROW(
        {
            Transaction tx(*dm);
            dm->insert(QStringLiteral("buydemo"), {{"lsh", "20240305BH1"}, {"bm", "B"}});
            dm->insert(QStringLiteral("dindang"), {{"lsh", "20240305BH1"}});
            tx.commit();
        },
        DbError);
    EXPECT_EQ(count(*dm, QStringLiteral("buydemo")), 0);
    // The module goes on working after the failure.
    EXPECT_EQ(count(*dm, QStringLiteral("dindang")), 1);
}

// A text with a NUL or a lone surrogate is refused before the driver sees it,
// in reads and in writes, with a message for the operator and not the
// driver's; the transaction it is part of leaves nothing behind.
TEST_P(DataModuleTest, TextsWithANulOrALoneSurrogateAreRefusedBeforeTheDriver) {
    // One text ends in U+0000; the other ends in a high surrogate, 0xD83D, with no low half after
    // it.
    QString nul = QStringLiteral("10");
    nul += QChar(u'\0');
    QString surrogate = QStringLiteral("张");
    surrogate += QChar(char16_t(0xD83D));
    for (const QString& text : {nul, surrogate}) {
        try {
            Transaction tx(*dm);
            dm->insert(QStringLiteral("dindang"), {{"lsh", "20240305BH1"}});
            dm->insert(QStringLiteral("member"), {{"cardnum", "1001"}, {"name", text}});
            tx.commit();
            ADD_FAILURE() << "saved";
        } catch (const DbError& error) {
            EXPECT_EQ(error.kind(), DbError::Kind::MalformedText);
            EXPECT_EQ(error.text(),
                      QStringLiteral("输入的内容中含有无效字符（空字符或残缺的字符），请删除后重新输入"));
        }
        // Reads are checked as well, for a positional parameter and for a named one.
        EXPECT_THROW(dm->selectOne(QStringLiteral("SELECT id FROM member WHERE cardnum = ?"), {text}),
                     DbError);
        EXPECT_THROW(dm->scalar(QStringLiteral("SELECT count(*) FROM member WHERE name = :n"),
                                Params::named({{QStringLiteral("n"), text}})),
                     DbError);
        // The dindang row inserted before the bad member insert has been rolled back along with
        // it.
        EXPECT_EQ(count(*dm, QStringLiteral("dindang")), 0);
        EXPECT_EQ(count(*dm, QStringLiteral("member")), 0);
    }
    // A well-formed pair and the replacement character are kept as they are.
    const QString odd = QStringLiteral("😀\uFFFD\u200F");
    dm->insert(QStringLiteral("member"), {{"cardnum", "1001"}, {"name", odd}});
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT name FROM member WHERE cardnum = ?"), {"1001"}).toString(),
              odd);
}

TEST_P(DataModuleTest, CommittedTransactionKeepsRowsAndInnerGuardRollsBackAlone) {
    {
        Transaction outer(*dm);
        dm->insert(QStringLiteral("member"), {{"cardnum", "kept"}});
        {
            // An inner guard that ends without commit undoes only its own insert, and the outer
            // transaction stays open.
            Transaction inner(*dm);
            dm->insert(QStringLiteral("member"), {{"cardnum", "dropped"}});
        }
        {
            Transaction inner(*dm);
            dm->insert(QStringLiteral("member"), {{"cardnum", "also kept"}});
            // Committing the inner guard keeps its row but does not end the outer transaction;
            // inTransaction() stays true until outer.commit().
            inner.commit();
        }
        EXPECT_TRUE(dm->inTransaction());
        outer.commit();
    }
    EXPECT_FALSE(dm->inTransaction());
    QStringList cards;
    for (const Row& row : dm->select(QStringLiteral("SELECT cardnum FROM member ORDER BY id")))
        cards << row.text("cardnum");
    EXPECT_EQ(cards, (QStringList{QStringLiteral("kept"), QStringLiteral("also kept")}));
}

TEST_P(DataModuleTest, IdentifiersFromOutsideAreCheckedBeforeAnySqlRuns) {
    // quote() refuses a name with characters outside the allowed set before any SQL runs; so do
    // insert and columns, for column names and table names alike.
    EXPECT_THROW(dm->quote(QStringLiteral("a;drop")), DbError);
    EXPECT_THROW(dm->insert(QStringLiteral("member"), {{"a;drop", 1}}), DbError);
    EXPECT_THROW(dm->insert(QStringLiteral("member;drop table member"), {{"cardnum", 1}}), DbError);
    EXPECT_THROW(dm->columns(QStringLiteral("member\"")), DbError);
    EXPECT_EQ(count(*dm, QStringLiteral("member")), 0);
    // SQLite keeps the case inside quotes, while on PostgreSQL the name is lower-cased, so that
    // the quoted name still matches columns created without quotes.
    EXPECT_EQ(dm->quote(QStringLiteral("U_note1")),
              isSqlite() ? QStringLiteral("\"U_note1\"") : QStringLiteral("\"u_note1\""));
}

TEST_P(DataModuleTest, ErrorCarriesTheDriverMessageAndTheStatement) {
    try {
        // The bound value must stay out of both the message and the detail, even though the
        // statement appears in the detail.
        dm->select(QStringLiteral("SELECT nosuchcolumn FROM member WHERE cardnum = ?"), {"secret-value"});
        FAIL() << "no error";
    } catch (const DbError& error) {
        EXPECT_FALSE(error.text().isEmpty());
        EXPECT_TRUE(error.text().contains(QStringLiteral("nosuchcolumn"))) << error.text().toStdString();
        EXPECT_TRUE(error.detail().contains(QStringLiteral("SELECT nosuchcolumn FROM member")));
        EXPECT_FALSE(error.detail().contains(QStringLiteral("secret-value")));
    }
}

TEST_P(DataModuleTest, ErrorTextsNeverCarryTheBoundValues) {
    // PostgreSQL names the duplicate key's value in the detail of its message.
    dm->exec(QStringLiteral("CREATE TABLE uniq (k VARCHAR(20) UNIQUE)"));
    dm->exec(QStringLiteral("INSERT INTO uniq (k) VALUES (?)"), {"secret-value"});
    try {
        dm->exec(QStringLiteral("INSERT INTO uniq (k) VALUES (?)"), {"secret-value"});
        FAIL() << "no error";
    } catch (const DbError& error) {
        EXPECT_FALSE(error.text().isEmpty());
        EXPECT_FALSE(error.text().contains(QStringLiteral("secret-value"))) << error.text().toStdString();
        EXPECT_FALSE(error.detail().contains(QStringLiteral("secret-value"))) << error.detail().toStdString();
    }
}

TEST_P(DataModuleTest, TwoModulesOnOneDatabaseSeeEachOthersWrites) {
    auto second = another();
    dm->insert(QStringLiteral("member"), {{"cardnum", "1001"}});
    // Without an open transaction, the insert is visible at once to a second module on the same
    // database.
    EXPECT_EQ(count(*second, QStringLiteral("member")), 1);
}

TEST_P(DataModuleTest, ColumnAddedAtRunTimeShowsInLaterReads) {
    dm->insert(QStringLiteral("member"), {{"cardnum", "1001"}});
    // member starts with 21 columns: id plus 20.
    ASSERT_EQ(dm->select(QStringLiteral("SELECT * FROM member")).front().size(), 21);
    // quote() and the dialect's text type give DDL that works on both backends. The comparison
    // after it uses lower case because PostgreSQL stores the name as "unote".
    dm->exec(QStringLiteral("ALTER TABLE member ADD COLUMN %1 %2")
                 .arg(dm->quote(QStringLiteral("Unote")), dm->dialect().columnType(ColumnKind::Text)));
    const auto row = dm->selectOne(QStringLiteral("SELECT * FROM member"));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->has(QStringLiteral("Unote")));
    EXPECT_EQ(dm->columns(QStringLiteral("member")).last().toLower(), QStringLiteral("unote"));
}

// --- SQLite files ----------------------------------------------------------

class SqliteFilesTest : public DbFixture {
protected:
    void SetUp() override { open(Backend::Sqlite); }
};

TEST_F(SqliteFilesTest, MissingFilesAreCreatedAndListedByPath) {
    EXPECT_TRUE(QFile::exists(config().mainFile));
    EXPECT_TRUE(QFile::exists(config().picFile));
    EXPECT_EQ(dm->tablesInFile(config().picFile),
              (QStringList{QStringLiteral("mempic"), QStringLiteral("spic")}));
    EXPECT_EQ(dm->tablesInFile(config().mainFile), dm->tablesInFile());
    // A missing file is reported as an error and is not created.
    EXPECT_THROW(dm->tablesInFile(folder() + QStringLiteral("/missing.db")), DbError);
}

TEST_F(SqliteFilesTest, WritesAreDurableAndReadersDoNotWaitForTheWriter) {
    EXPECT_EQ(dm->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(dm->scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
    // A writer waits for another program's lock up to half a minute through the
    // module's own busy handler (SQLite's fixed timeout is off), which reports
    // the wait (WaitForAnotherProgramsLockIsShownAndHasAnEnd); readers do not wait.
    EXPECT_EQ(dm->lockWait().deadline, std::chrono::seconds(30));
    // SQLite's own timeout is 0, so the module's busy handler is what waits for another program's
    // lock.
    EXPECT_EQ(dm->scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), 0);
    // The writer's transaction stays open with an insert pending; in WAL mode the reader sees the
    // last committed state, 0 rows, without waiting for it.
    Transaction writer(*dm);
    dm->insert(QStringLiteral("member"), {{"cardnum", "1001"}});
    const auto reader = another();
    EXPECT_EQ(count(*reader, QStringLiteral("member")), 0);
}

// --- Settings --------------------------------------------------------------

class DbConfigTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& text, QFile::Permissions permissions) {
        const QString path = QDir(dir_.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        // The permissions are set after the file is written and closed, so a read-only mode cannot
        // stop the write.
        file.setPermissions(permissions);
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(DbConfigTest, NoSettingsFileOrNoServerMeansSqliteBesideTheProgram) {
    // With no settings file, both database files go in the given program folder, as syslib.db and
    // piclib.db.
    const DbConfig absent = DbConfig::fromIni(dir_.filePath(QStringLiteral("database.ini")), dir_.path());
    EXPECT_EQ(absent.backend, Backend::Sqlite);
    EXPECT_EQ(absent.mainFile, dir_.filePath(QStringLiteral("syslib.db")));
    EXPECT_EQ(absent.picFile, dir_.filePath(QStringLiteral("piclib.db")));
    // An empty server key still means SQLite, even when other keys are set.
    const QString ini = write(QStringLiteral("database.ini"), "[database]\nserver=\nuser=x\n",
                              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(DbConfig::fromIni(ini, dir_.path()).backend, Backend::Sqlite);
}

TEST_F(DbConfigTest, ServerNamedInTheSettingsFileMeansPostgres) {
    // With the variable unset, the password comes from the first line of the password file; the
    // second line is ignored.
    qunsetenv("VIPDESK_PGPASSWORD");
    const QString secret =
        write(QStringLiteral("pgpass"), "s3cret\nignored\n", QFile::ReadOwner | QFile::WriteOwner);
    const QString ini = write(QStringLiteral("database.ini"),
                              "[database]\nserver=db.shop.lan\nport=5433\ndatabase=shop\nuser=clerk\n"
                              "schema=branch1\npasswordfile=" +
                                  secret.toUtf8() + "\n",
                              QFile::ReadOwner | QFile::WriteOwner);
    const DbConfig config = DbConfig::fromIni(ini, dir_.path());
    EXPECT_EQ(config.backend, Backend::Postgres);
    EXPECT_EQ(config.host, QStringLiteral("db.shop.lan"));
    EXPECT_EQ(config.port, 5433);
    EXPECT_EQ(config.database, QStringLiteral("shop"));
    EXPECT_EQ(config.user, QStringLiteral("clerk"));
    EXPECT_EQ(config.schema, QStringLiteral("branch1"));
    EXPECT_EQ(config.password, QStringLiteral("s3cret"));

    // The environment variable takes precedence over the password file. It is unset afterwards so
    // later tests read the file again.
    qputenv("VIPDESK_PGPASSWORD", "fromenv");
    EXPECT_EQ(DbConfig::fromIni(ini, dir_.path()).password, QStringLiteral("fromenv"));
    qunsetenv("VIPDESK_PGPASSWORD");
}

TEST_F(DbConfigTest, PasswordFileOthersMayReadIsRefusedWithoutShowingThePassword) {
    // Read permission for the group or for others makes the file be refused. The error text names
    // the path, while the detail must not contain the password.
    const QString secret = write(QStringLiteral("pgpass"), "s3cret\n",
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    try {
        readPasswordFile(secret);
        FAIL() << "accepted";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.text().contains(secret));
        EXPECT_FALSE(error.detail().contains(QStringLiteral("s3cret")));
    }
    // A missing password file is an error too.
    EXPECT_THROW(readPasswordFile(dir_.filePath(QStringLiteral("none"))), DbError);
}

} // namespace
} // namespace vd::test
