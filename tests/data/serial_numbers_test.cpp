/*
 * Tests how sale, top-up and other serial numbers are handed out: each number is the day's date
 * part, a two-letter kind marker and a counter, and the next one is one above the highest counter
 * already stored for that day and kind. The table cases seed `dindang` and ask for one number
 * under a fixed clock, and the other tests cover separate sequences per table, undone sales, reuse
 * of a deleted last number and the day change. They also cover the rule that numbers come only
 * inside a transaction. The last test runs two `VD_SERIAL_WRITER` processes against the same
 * database and checks that no number is shared or skipped.
 */
#include "data/serial_numbers.h"
#include "db_fixture.h"
#include "util/clock.h"

#include <QProcess>
#include <QSet>
#include <stdexcept>

namespace vd::test {
namespace {

// The single instant every table case and most tests take their numbers at, so the expected date
// part never depends on when the tests run.
const QDateTime kNoon(QDate(2024, 3, 5), QTime(12, 0));

// Inserts rows with these serial numbers into `table`, oldest first.
void addRows(Database& dm, const QString& table, const QStringList& numbers) {
    for (const QString& lsh : numbers)
        dm.insert(table, {{QStringLiteral("lsh"), lsh}});
}

// Takes a number and stores the order under it in one committed transaction, as the program does.
// The next call therefore sees this number as taken.
QString takeSale(Database& dm, const Clock& clock) {
    Transaction tx(dm);
    const QString lsh = getautonum(dm, clock);
    addRows(dm, QStringLiteral("dindang"), {lsh});
    tx.commit();
    return lsh;
}

// One seeded state of `dindang` and the number `getautonum` must give next.
struct SerialCase {
    const char* name;
    QStringList existing; // rows of dindang, oldest first
    const char* expected; // next number on 5 March 2024
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const SerialCase& c, std::ostream* os) {
    *os << c.name;
}

QStringList range(const QString& prefix, int from, int to) {
    QStringList numbers;
    for (int i = from; i <= to; ++i)
        numbers << prefix + QString::number(i);
    return numbers;
}

// In NumericNotTextOrder, counters 1 to 10 give 11; compared as text, "9" would rank above "10"
// and the answer would be 10. HighestCountsNotNewest puts 12 before 3, so the highest counter
// wins, not the last row.
const SerialCase kCases[] = {
    {"EmptyTableStartsAtOne", {}, "20240305BH1"},
    {"NumericNotTextOrder", range("20240305BH", 1, 10), "20240305BH11"},
    {"HighestCountsNotNewest", {"20240305BH12", "20240305BH3"}, "20240305BH13"},
    {"YesterdayIsIgnored", {"20240304BH5", "20240304BH6"}, "20240305BH1"},
    {"OtherDaysAroundTodayAreIgnored", {"20240306BH9", "20230305BH7", "20240305BH2"}, "20240305BH3"},
    {"MalformedCounterGives101", {"20240305BH5", "20240305BH7x"}, "20240305BH101"},
    {"EmptyCounterGives101", {"20240305BH"}, "20240305BH101"},
    {"BlanksAroundCounterAreIgnored", {"20240305BH 12 "}, "20240305BH13"},
    {"RowsWithoutTheMarkerAreIgnored", {"20240305CZ40", "20240305", "X20240305BH9"}, "20240305BH1"},
};

// The parameter is a backend and a case together, so this fixture opens the backend itself instead
// of using `DbTest`.
class SerialCaseTest : public DbFixture,
                       public ::testing::WithParamInterface<std::tuple<Backend, SerialCase>> {
protected:
    void SetUp() override { open(std::get<0>(GetParam())); }
};

TEST_P(SerialCaseTest, NextNumber) {
    const SerialCase& c = std::get<1>(GetParam());
    addRows(*dm, QStringLiteral("dindang"), c.existing);
    const FixedClock clock(kNoon);
    // `getautonum` is only allowed inside a transaction, so one is opened even though nothing is
    // committed.
    Transaction tx(*dm);
    EXPECT_EQ(getautonum(*dm, clock), QString::fromLatin1(c.expected));
}

// Each case runs on both backends, and the test is named backend_casename.
INSTANTIATE_TEST_SUITE_P(Cases, SerialCaseTest,
                         ::testing::Combine(::testing::Values(Backend::Sqlite, Backend::Postgres),
                                            ::testing::ValuesIn(kCases)),
                         [](const auto& info) {
                             return std::string(backendName(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).name;
                         });

using SerialNumbersTest = DbTest;
VD_ON_BOTH_BACKENDS(SerialNumbersTest);

TEST_P(SerialNumbersTest, DatePartHasTwoDigitMonthAndDay) {
    // Month and day are zero-padded, so month 1 and day 9 become "01" and "09".
    EXPECT_EQ(serialDatePart(QDate(2024, 1, 9)), QStringLiteral("20240109"));
    EXPECT_EQ(serialDatePart(QDate(2024, 12, 31)), QStringLiteral("20241231"));
    const FixedClock clock(QDateTime(QDate(2025, 1, 9), QTime(8, 0)));
    EXPECT_EQ(takeSale(*dm, clock), QStringLiteral("20250109BH1"));
    EXPECT_EQ(takeSale(*dm, clock), QStringLiteral("20250109BH2"));
}

// Top-ups (`inpay`, CZ) and LP numbers count on their own. Two sales and one CZ row give BH3 and
// CZ2, not a shared counter.
TEST_P(SerialNumbersTest, EachKindHasItsOwnSequence) {
    const FixedClock clock(kNoon);
    takeSale(*dm, clock);
    takeSale(*dm, clock);
    Transaction tx(*dm);
    EXPECT_EQ(getautonumcz(*dm, clock), QStringLiteral("20240305CZ1"));
    EXPECT_EQ(getautonumlp(*dm, clock), QStringLiteral("20240305LP1"));
    addRows(*dm, QStringLiteral("inpay"), {QStringLiteral("20240305CZ1")});
    EXPECT_EQ(getautonumcz(*dm, clock), QStringLiteral("20240305CZ2"));
    EXPECT_EQ(getautonum(*dm, clock), QStringLiteral("20240305BH3"));
}

TEST_P(SerialNumbersTest, UndoneSaleKeepsItsNumber) {
    const FixedClock clock(kNoon);
    for (int i = 0; i < 3; ++i)
        takeSale(*dm, clock);
    // An undo deletes the order and records its number in undolog.
    dm->exec(QStringLiteral("DELETE FROM dindang WHERE lsh = ?"), {"20240305BH3"});
    // The undone number still counts once it is in `undolog`, so the next sale gets 4 and not 3
    // again.
    addRows(*dm, QStringLiteral("undolog"), {QStringLiteral("20240305BH3")});
    EXPECT_EQ(takeSale(*dm, clock), QStringLiteral("20240305BH4"));
    // Other kinds are not held up by undone sales.
    Transaction tx(*dm);
    // `undolog` only holds up BH numbers, so CZ still starts at 1.
    EXPECT_EQ(getautonumcz(*dm, clock), QStringLiteral("20240305CZ1"));
}

TEST_P(SerialNumbersTest, RemovedLastNumberIsGivenOutAgainAndNewDayRestarts) {
    FixedClock clock(kNoon);
    for (int i = 0; i < 3; ++i)
        takeSale(*dm, clock);
    dm->exec(QStringLiteral("DELETE FROM dindang WHERE lsh = ?"), {"20240305BH3"});
    // Without an `undolog` entry, a deleted highest number is free again and is handed out a
    // second time.
    EXPECT_EQ(takeSale(*dm, clock), QStringLiteral("20240305BH3"));
    clock.set(kNoon.addDays(1));
    // The next day's date part has no rows yet, so the counter restarts at 1.
    EXPECT_EQ(takeSale(*dm, clock), QStringLiteral("20240306BH1"));
}

TEST_P(SerialNumbersTest, TakenOnlyInsideTheWritingTransaction) {
    const FixedClock clock(kNoon);
    // Outside a transaction, asking for a number throws instead of reading a value another writer
    // could also take.
    EXPECT_THROW(getautonum(*dm, clock), std::logic_error);
    Transaction tx(*dm);
    // A lowercase marker is refused as a logic error, and a table name carrying SQL punctuation is
    // refused by the database layer.
    EXPECT_THROW(nextSerial(*dm, clock, QStringLiteral("dindang"), QStringLiteral("bh")), std::logic_error);
    EXPECT_THROW(nextSerial(*dm, clock, QStringLiteral("dindang;x"), QStringLiteral("BH")), DbError);
}

// Two programs saving sales at the same moment: every number once, none skipped.
TEST_P(SerialNumbersTest, TwoWritersAtOnceNeverShareANumber) {
    constexpr int kEach = 200;
    // The start file's name carries this process id and the backend, so parallel test runs don't
    // release each other's writers.
    const QString startFile = QDir(QDir::tempPath())
                                  .filePath(QStringLiteral("vd_serial_start_%1_%2")
                                                .arg(QCoreApplication::applicationPid())
                                                .arg(int(GetParam())));
    // A stale file left from an earlier run would let a writer start before the other one exists.
    QFile::remove(startFile);
    QStringList args;
    if (isSqlite())
        args << QStringLiteral("sqlite") << QFileInfo(config().mainFile).absolutePath();
    else
        args << QStringLiteral("postgres") << pgTestSpec() << config().schema;
    args << QString::number(kEach) << startFile;

    QProcess first;
    QProcess second;
    for (QProcess* writer : {&first, &second}) {
        writer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer->start(QStringLiteral(VD_SERIAL_WRITER), args);
        ASSERT_TRUE(writer->waitForStarted());
    }
    // Creating the file only after both writers have started releases them together, so their
    // transactions really overlap.
    QFile start(startFile);
    ASSERT_TRUE(start.open(QIODevice::WriteOnly));
    start.close();
    for (QProcess* writer : {&first, &second}) {
        ASSERT_TRUE(writer->waitForFinished(120000));
        EXPECT_EQ(writer->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer->exitCode(), 0);
    }
    QFile::remove(startFile);

    QSet<QString> numbers;
    QSet<QString> writers;
    // Each writer stores its process id as `cardnum`, so two distinct values show that both took
    // part.
    for (const Row& row : dm->select(QStringLiteral("SELECT lsh, cardnum FROM dindang"))) {
        numbers.insert(row.text("lsh"));
        writers.insert(row.text("cardnum"));
    }
    QSet<QString> expected;
    // 200 numbers each make 400 in total, which must be exactly counters 1 to 400 with none
    // missing or repeated.
    for (int i = 1; i <= 2 * kEach; ++i)
        expected.insert(QStringLiteral("20240305BH%1").arg(i));
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT count(*) FROM dindang")).toInt(), 2 * kEach);
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(writers.size(), 2);
    // Every transaction also wrote one `buydemo` line, so 400 lines means no transaction was lost
    // after its number was taken.
    EXPECT_EQ(dm->scalar(QStringLiteral("SELECT count(*) FROM buydemo")).toInt(), 2 * kEach);
}

} // namespace
} // namespace vd::test
