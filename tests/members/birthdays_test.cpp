/*
 * Tests the birthday helpers in four groups. birthdayDays turns a period and a day into the
 * month/day pairs that period covers. birthdaySelection turns those pairs into a member query,
 * which PagedList lists. balanceTotal sums balance texts, and phoneListBytes and writePhoneList
 * produce the CRLF phone file. Database cases use a MemberDbTest fixture that adds members and
 * then sets month, day and balance with a plain UPDATE, and VD_ON_BOTH_BACKENDS runs them on each
 * backend.
 */
#include "members/birthdays.h"

#include "data/paged_list.h"
#include "member_fixture.h"
#include "support/case_names.h"
#include "util/codepage.h"

#include <QFile>
#include <gtest/gtest.h>
#include <ostream>

namespace vd {

// Declared in namespace vd so gtest finds it by argument-dependent lookup, and a failing
// comparison prints pairs as "12/31".
void PrintTo(const MonthDay& d, std::ostream* os) {
    *os << d.month << "/" << d.day;
}

} // namespace vd

namespace vd::test {
namespace {

using P = BirthdayPeriod;

// One input day and period, with the days expected in order. The expected lists include the start
// day, so NextThreeDays from 2024-12-31 yields four days.
struct PeriodCase {
    QDate today;
    BirthdayPeriod period;
    std::vector<MonthDay> days;
};

void PrintTo(const PeriodCase& c, std::ostream* os) {
    // Indexed by int(c.period), so this order has to match the numbering of BirthdayPeriod's
    // values.
    const char* names[] = {"today", "yesterday", "tomorrow", "next3", "next7"};
    *os << c.today.toString(QStringLiteral("yyyyMMdd")).toStdString() << " " << names[int(c.period)];
}

class BirthdayDays : public ::testing::TestWithParam<PeriodCase> {};

// Covers year-end wrap in both directions, Feb 28 to Feb 29 or Mar 1 by year, 2100 (not leap)
// against 2000 (leap), and the end of 30-day April.
TEST_P(BirthdayDays, FollowTheCalendarAcrossMonthAndYearEnds) {
    EXPECT_EQ(birthdayDays(GetParam().period, GetParam().today), GetParam().days);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BirthdayDays,
    ::testing::Values(
        PeriodCase{{2024, 6, 15}, P::Today, {{6, 15}}}, PeriodCase{{2024, 12, 31}, P::Tomorrow, {{1, 1}}},
        PeriodCase{{2025, 1, 1}, P::Yesterday, {{12, 31}}},
        PeriodCase{{2024, 12, 31}, P::NextThreeDays, {{12, 31}, {1, 1}, {1, 2}, {1, 3}}},
        PeriodCase{{2024, 12, 28},
                   P::NextSevenDays,
                   {{12, 28}, {12, 29}, {12, 30}, {12, 31}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}},
        PeriodCase{{2023, 2, 28}, P::Tomorrow, {{3, 1}}}, PeriodCase{{2024, 2, 28}, P::Tomorrow, {{2, 29}}},
        PeriodCase{{2024, 3, 1}, P::Yesterday, {{2, 29}}}, PeriodCase{{2023, 3, 1}, P::Yesterday, {{2, 28}}},
        PeriodCase{{2100, 2, 27}, P::NextThreeDays, {{2, 27}, {2, 28}, {3, 1}, {3, 2}}},
        PeriodCase{{2000, 2, 27}, P::NextThreeDays, {{2, 27}, {2, 28}, {2, 29}, {3, 1}}},
        PeriodCase{{2024, 4, 30}, P::Tomorrow, {{5, 1}}}),
    PrintedName());

// The totals show values added as whole cents and printed without trailing zeros: 1234567.89 +
// 0.01 = 1234567.90 shows as "1234567.9". Empty and non-numeric texts are skipped, and so are
// "1e300" and "nan", so the last case totals 2.
TEST(BalanceTotal, SumsInCentsAndShowsTheShortestDecimal) {
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{}, "0"},
        {{"0.1", "0.2"}, "0.3"}, // 0.30000000000000004 when added as doubles
        {{"12.5", "", "abc", "7.5"}, "20"},
        {{"-1.05", "1"}, "-0.05"},
        {{"1234567.89", "0.01"}, "1234567.9"},
        {{"0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1"}, "1"},
        {{"1e300", "nan", "2"}, "2"},
    };
    for (const auto& [balances, total] : cases)
        EXPECT_EQ(balanceTotal(balances), total) << balances.join(u',').toStdString();
}

// An empty list still yields one bare CRLF. Each recipient gives one line holding only its phone,
// and an empty phone gives an empty line. Non-ASCII text goes through toAnsi, whose bytes for a
// sample are pinned below.
TEST(PhoneList, OneCrLfLinePerRecipientInCodePage936) {
    EXPECT_EQ(phoneListBytes({}), QByteArray("\r\n"));
    const std::vector<GreetingRecipient> three = {{"张三", "13800000001"}, {"李四", ""}, {"王五", "分机 12"}};
    EXPECT_EQ(phoneListBytes(three),
              QByteArray("13800000001\r\n\r\n") + toAnsi(QStringLiteral("分机 12")) + "\r\n");
    EXPECT_EQ(toAnsi(QStringLiteral("分机")), QByteArray("\xB7\xD6\xBB\xFA"));
}

// Four lines and then one must leave only the one line, so the file is replaced, not appended to.
// The folder must then hold only tel.txt, with no leftover temporary or backup file.
TEST(PhoneList, ReplacesTheEarlierFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tel.txt"));
    ASSERT_TRUE(writePhoneList(path, {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}));
    ASSERT_TRUE(writePhoneList(path, {{"a", "5"}}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("5\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"tel.txt"}));
}

// The missing subfolder is not created: the result is not ok and carries a non-empty message.
TEST(PhoneList, AFolderThatIsNotThereIsReported) {
    QTemporaryDir dir;
    const WriteResult result = writePhoneList(dir.filePath(QStringLiteral("none/tel.txt")), {{"a", "1"}});
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error().isEmpty());
}

class BirthdayListTest : public MemberDbTest {
protected:
    // addMember takes only card and name, so birthday month, day and balance (yuer) are written
    // afterwards by card number.
    void addBorn(const QString& card, int month, int day, double balance = 0) {
        addMember(card, card);
        dm->exec(QStringLiteral("UPDATE member SET month = ?, day = ?, yuer = ? WHERE cardnum = ?"),
                 {month, day, balance, card});
    }
    // Uses listUnpaged so paging hides no rows, and returns the card numbers in list order.
    QStringList cards(const std::vector<MonthDay>& days) {
        PagedList list(*dm);
        list.listUnpaged(birthdaySelection(days));
        QStringList found;
        for (const Row& row : list.rows())
            found << row.text(QStringLiteral("cardnum"));
        return found;
    }
};

// Impossible dates (month 0 or 13, day 0, Feb 30, Apr 31) and NULL month/day must never match,
// even when the selection holds every day of a leap year. The result is newest first, which is why
// dec31, added last, leads.
TEST_P(BirthdayListTest, OnlyCalendarDaysAreEverListed) {
    addBorn("jan1", 1, 1);
    addBorn("feb29", 2, 29);
    addBorn("mar1", 3, 1);
    addBorn("dec31", 12, 31);
    addBorn("month0", 0, 5);
    addBorn("day0", 5, 0);
    addBorn("feb30", 2, 30);
    addBorn("apr31", 4, 31);
    addBorn("month13", 13, 1);
    addMember("unset", "unset"); // month and day NULL

    // Every day of a leap year, newest first.
    std::vector<MonthDay> year;
    for (QDate d(2024, 1, 1); d.year() == 2024; d = d.addDays(1))
        year.push_back({d.month(), d.day()});
    EXPECT_EQ(cards(year), QStringList({"dec31", "mar1", "feb29", "jan1"}));

    // The same Feb 28 gives a different tomorrow in 2023 and 2024, and an empty day list lists
    // nobody.
    EXPECT_EQ(cards(birthdayDays(P::Tomorrow, {2023, 2, 28})), QStringList({"mar1"}));
    EXPECT_EQ(cards(birthdayDays(P::Tomorrow, {2024, 2, 28})), QStringList({"feb29"}));
    EXPECT_EQ(cards(birthdayDays(P::NextThreeDays, {2024, 12, 31})), QStringList({"dec31", "jan1"}));
    EXPECT_TRUE(cards({}).isEmpty());
}

// Thirty matches at 25 per page: page one runs M30 down to M06, and page two holds the other five,
// the first of them numbered 26. "other", born 7/2, must not count in mytotal.
TEST_P(BirthdayListTest, ThirtyMatchesMakeTwoPagesWithTheHighestIdsFirst) {
    for (int i = 1; i <= 30; ++i)
        addBorn(QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0')), 7, 1, i);
    addBorn("other", 7, 2);
    PagedList list(*dm);
    list.start(birthdaySelection(birthdayDays(P::Today, {2024, 7, 1})));
    EXPECT_EQ(list.mytotal(), 30);
    EXPECT_EQ(list.PageCount(), 2);
    ASSERT_EQ(list.rows().size(), 25u);
    EXPECT_EQ(list.rows().front().text("cardnum"), "M30");
    EXPECT_EQ(list.rows().back().text("cardnum"), "M06");
    ASSERT_TRUE(list.move(PagedList::Move::Next));
    QStringList second;
    for (const Row& row : list.rows())
        second << row.text("cardnum");
    EXPECT_EQ(second, QStringList({"M05", "M04", "M03", "M02", "M01"}));
    EXPECT_EQ(list.firstNumber(), 26);
}

// Runs each TEST_P of this fixture once per database backend.
VD_ON_BOTH_BACKENDS(BirthdayListTest);

} // namespace
} // namespace vd::test
