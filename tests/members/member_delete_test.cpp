/*
 * Checks that deleteMember removes every row tied to one card across eight tables, including the
 * picture database. An order's lines in buydemo and a gift's lines in getlpminxi are counted
 * through their lsh values rather than the card. The other card's counts must stay identical. When
 * one table is missing, deletion throws and every other table keeps its rows. Tests run on both
 * backends.
 */
#include "members/member_delete.h"

#include "member_fixture.h"

#include <gtest/gtest.h>

namespace vd::test {
namespace {

// Two members with a record in every table that holds a member's data.
class MemberDeleteTest : public MemberDbTest {
protected:
    void SetUp() override {
        MemberDbTest::SetUp();
        // Returns when the base setup skipped this backend.
        if (IsSkipped())
            return;
        seed(QStringLiteral("A"), QStringLiteral("1"));
        seed(QStringLiteral("B"), QStringLiteral("2"));
        // A referred B: the points B's referrer got stay with the referrer's history.
        dm->insert(QStringLiteral("mingxi"), {{"cardnum", "B"}, {"chgnum", 10}, {"dem", "推荐会员A"}});
    }

    // Each card gets a sale number and a gift number from fixed prefixes plus n. The sale has two
    // buydemo lines and one mingxi row, and the picture goes to the Pic database.
    void seed(const QString& card, const QString& n) {
        addMember(card, QStringLiteral("会员") + card);
        const QString sale = QStringLiteral("20240101BH") + n;
        const QString gift = QStringLiteral("20240101LP") + n;
        dm->insert(QStringLiteral("dindang"), {{"lsh", sale}, {"cardnum", card}});
        dm->insert(QStringLiteral("buydemo"), {{"lsh", sale}, {"canping", "洗发"}});
        dm->insert(QStringLiteral("buydemo"), {{"lsh", sale}, {"canping", "剪发"}});
        dm->insert(QStringLiteral("inpay"), {{"lsh", QStringLiteral("20240101CZ") + n}, {"cardnum", card}});
        dm->insert(QStringLiteral("mingxi"), {{"cardnum", card}, {"lsh", sale}});
        dm->insert(QStringLiteral("getliping"), {{"lsh", gift}, {"cardnum", card}});
        dm->insert(QStringLiteral("getlpminxi"), {{"lsh", gift}, {"cardnum", card}, {"sname", "毛巾"}});
        dm->insert(QStringLiteral("mempic"),
                   {{"cardnum", card}, {"pic", QByteArray("\xff\xd8jpeg")}, {"ext", ".jpg"}}, Db::Pic);
    }

    // Rows of each table that belong to a card (order lines through their order);
    // -1 for a table that cannot be read.
    int tolerantCount(const QString& table, const QString& where, const QVariantList& params,
                      Db db = Db::Main) {
        // Catching DbError turns a dropped table into -1, so the counts can still be compared
        // after one table is gone.
        try {
            return count(table, where, params, db);
        } catch (const DbError&) {
            return -1;
        }
    }

    std::map<std::string, int> rowsOf(const QString& card) {
        // Maps A to "1" and any other card to "2", matching how SetUp seeded them.
        const QString n = card == QStringLiteral("A") ? QStringLiteral("1") : QStringLiteral("2");
        return {
            {"member", tolerantCount("member", "cardnum = ?", {card})},
            {"dindang", tolerantCount("dindang", "cardnum = ?", {card})},
            {"buydemo", tolerantCount("buydemo", "lsh = ?", {QStringLiteral("20240101BH") + n})},
            {"inpay", tolerantCount("inpay", "cardnum = ?", {card})},
            {"mingxi", tolerantCount("mingxi", "cardnum = ?", {card})},
            {"getliping", tolerantCount("getliping", "cardnum = ?", {card})},
            {"getlpminxi", tolerantCount("getlpminxi", "lsh = ?", {QStringLiteral("20240101LP") + n})},
            {"mempic", tolerantCount("mempic", "cardnum = ?", {card}, Db::Pic)},
        };
    }
};

TEST_P(MemberDeleteTest, RemovesEveryRowOfTheMemberAndNoOtherRow) {
    const std::map<std::string, int> before = rowsOf(QStringLiteral("B"));
    // The padded card number still deletes A, so it is trimmed. B keeps both mingxi rows,
    // including the referral row that mentions A.
    deleteMember(*dm, QStringLiteral(" A "));
    for (const auto& [table, rows] : rowsOf(QStringLiteral("A")))
        EXPECT_EQ(rows, 0) << table;
    EXPECT_EQ(rowsOf(QStringLiteral("B")), before);
    EXPECT_EQ(before.at("mingxi"), 2);
    EXPECT_EQ(before.at("buydemo"), 2);
}

TEST_P(MemberDeleteTest, AFailureHalfWayLeavesEverythingAsItWas) {
    const std::map<std::string, int> before = rowsOf(QStringLiteral("A"));
    // Dropping getliping makes the delete fail part way through. Every other table must still show
    // A's rows, and getliping is skipped because it now counts -1.
    dm->exec(QStringLiteral("DROP TABLE getliping"));
    EXPECT_THROW(deleteMember(*dm, QStringLiteral("A")), DbError);
    const std::map<std::string, int> after = rowsOf(QStringLiteral("A"));
    for (const auto& [table, rows] : before) {
        if (table == "getliping")
            continue;
        EXPECT_EQ(after.at(table), rows) << table;
    }
}

VD_ON_BOTH_BACKENDS(MemberDeleteTest);

} // namespace
} // namespace vd::test
