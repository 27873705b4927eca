/*
 * Checks referredMembers on both backends. The fixture adds members and then writes each one's
 * tuiper and regdate directly, and cards() reduces the returned rows to their card numbers so that
 * the order can be compared. The tests pin the sort order: newest regdate first, equal dates in
 * the order the rows were added, and undated rows last. They also pin exact matching of the
 * referrer after trimming, and show that the referrer need not be a member.
 */
#include "members/referrals.h"

#include "member_fixture.h"

#include <gtest/gtest.h>

namespace vd::test {
namespace {

class ReferralTest : public MemberDbTest {
protected:
    // addMember creates the row first; the UPDATE then sets tuiper and regdate. A null QVariant of
    // QDateTime type leaves the member undated.
    void addReferred(const QString& card, const QString& referrer, const QVariant& registered) {
        addMember(card, QStringLiteral("名") + card);
        dm->exec(QStringLiteral("UPDATE member SET tuiper = ?, regdate = ? WHERE cardnum = ?"),
                 {referrer, registered, card});
    }
    QStringList cards(const QString& referrer) {
        QStringList found;
        // Keeps the order referredMembers returns, so comparing lists also checks the sort.
        for (const Row& row : referredMembers(*dm, referrer))
            found << row.text(QStringLiteral("cardnum"));
        return found;
    }
};

TEST_P(ReferralTest, NewestRegistrationFirstTiesInRecordOrderUndatedLast) {
    addMember("R1", "推荐人");
    const QDateTime noon(QDate(2024, 3, 5), QTime(12, 0));
    addReferred("undated", "R1", QVariant(QMetaType(QMetaType::QDateTime)));
    addReferred("old", "R1", QDateTime(QDate(2023, 1, 1), QTime(0, 0)));
    addReferred("tieA", "R1", noon);
    addReferred("new", "R1", QDateTime(QDate(2024, 3, 6), QTime(8, 30)));
    addReferred("tieB", "R1", noon);
    // "R10" and "R" sit beside "R1", so a prefix or LIKE-style match would wrongly pull them in.
    addReferred("elsewhere", "R10", noon);
    addReferred("prefix", "R", noon);

    EXPECT_EQ(cards("R1"), QStringList({"new", "tieA", "tieB", "old", "undated"}));
    // Spaces and a tab around the referrer are trimmed, but case is kept, so "r1" finds nobody.
    EXPECT_EQ(cards("  R1 \t"), cards("R1"));
    EXPECT_EQ(cards("r1"), QStringList());
    EXPECT_EQ(cards("nobody"), QStringList());

    const std::vector<Row> rows = referredMembers(*dm, "R1");
    ASSERT_EQ(rows.size(), 5u);
    // A registration at 08:30 displays with its time, while the one at midnight shows only the
    // date and the undated one shows an empty text.
    EXPECT_EQ(rows[0].display("regdate"), "2024-03-06 8:30:00");
    EXPECT_EQ(rows[3].display("regdate"), "2023-01-01");
    EXPECT_EQ(rows[4].display("regdate"), "");
    EXPECT_EQ(rows[0].display("name"), "名new");
    // The member level comes from addMember, since addReferred only changes tuiper and regdate.
    EXPECT_EQ(rows[0].display("memdeji"), "普通会员");
}

TEST_P(ReferralTest, ACardNoMemberHoldsStillListsWhomItReferred) {
    // No member "GONE" is ever added, so the lookup cannot depend on the referrer's own row.
    addReferred("A", "GONE", QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    addReferred("B", "GONE", QDateTime(QDate(2024, 1, 3), QTime(0, 0)));
    EXPECT_EQ(cards("GONE"), QStringList({"B", "A"}));
}

VD_ON_BOTH_BACKENDS(ReferralTest);

} // namespace
} // namespace vd::test
