/*
 * Drives gift redemption against a database on both backends and checks every table a redemption
 * writes or leaves alone. The fixture stocks two gifts in SetUp. Each test adds members and posts
 * a request through the redeem helper. It then reads back the order, its lines, the points
 * history, the member and the gift stock with the rows, member and gift helpers. Successful posts
 * are checked for amounts and serial numbers, and refusals for their message and for an unchanged
 * snapshot. A second connection from another() plays a second counter that competes for the same
 * stock.
 */
#include "posting_fixture.h"
#include "sales/counter_rules.h"
#include "sales/redemption_posting.h"

namespace vd::test {
namespace {

class RedemptionPostingTest : public PostingTest {
protected:
    // Gifts are added only when the base setup has not marked the test skipped. Gift A costs 30
    // points with 5 in stock, and B costs 50 with a single piece, so B runs out after one
    // redemption.
    void SetUp() override {
        PostingTest::SetUp();
        if (IsSkipped())
            return;
        addGift(QStringLiteral("A"), QStringLiteral("购物袋"), 30, 5);
        addGift(QStringLiteral("B"), QStringLiteral("雨伞"), 50, 1);
    }

    // Posts one request through a new RedemptionPosting on the fixture connection, with the
    // cashier as operator. The card is passed as given, so tests can check that it is trimmed.
    PostingOutcome redeem(const QString& card, std::vector<RedemptionLine> lines) {
        return RedemptionPosting(*dm, parameterSource())
            .post({card, std::move(lines), QStringLiteral("收银员")}, clock);
    }

    // Two bags at 30 and one umbrella at 50 cost 2×30 + 50 = 110 points, the figure most tests
    // measure against.
    static std::vector<RedemptionLine> basket() {
        return {{QStringLiteral("A"), QStringLiteral("购物袋"), 30, 2},
                {QStringLiteral("B"), QStringLiteral("雨伞"), 50, 1}};
    }

    // The lookup is dereferenced without a check, so sid must name an existing gift row.
    Row gift(const QString& sid) {
        return *dm->selectOne(QStringLiteral("SELECT * FROM huliping WHERE sid = ?"), {sid});
    }
};
// Instantiates every TEST_P below once per database backend.
VD_ON_BOTH_BACKENDS(RedemptionPostingTest);

TEST_P(RedemptionPostingTest, BasketSpendsPointsAndMovesStock) {
    // The second argument is the balance and the third the points, as the outcome later reports 80
    // and 10 for this member.
    addMember(QStringLiteral("1001"), 80, 120);
    // Spaces around the card number are trimmed before lookup, since the stored order shows the
    // bare number.
    const PostingOutcome outcome = redeem(QStringLiteral(" 1001 "), basket());
    ASSERT_TRUE(outcome.done) << outcome.message.toStdString();
    EXPECT_EQ(outcome.serial, QStringLiteral("20240305LP1"));
    // 120 points less the 110 the basket costs leave 10.
    EXPECT_EQ(outcome.points, 10);
    EXPECT_EQ(outcome.balance, 80);

    const auto orders = rows(QStringLiteral("getliping"));
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].text("lsh"), QStringLiteral("20240305LP1"));
    EXPECT_EQ(orders[0].text("cardnum"), QStringLiteral("1001"));
    // The order stores the whole basket cost of 110, not the points left.
    EXPECT_EQ(orders[0].integer("outjifen"), 110);
    EXPECT_EQ(orders[0].time("gettime"), clock.now());
    EXPECT_EQ(orders[0].text("per"), QStringLiteral("收银员"));

    const auto lines = rows(QStringLiteral("getlpminxi"));
    ASSERT_EQ(lines.size(), 2u);
    // willjifen holds the points per piece (30) and getnum the quantity (2), not their product.
    EXPECT_EQ(QStringList({lines[0].text("lsh"), lines[0].text("cardnum"), lines[0].text("sid"),
                           lines[0].text("sname"), lines[0].text("willjifen"), lines[0].text("getnum"),
                           lines[0].text("getper")}),
              QStringList({"20240305LP1", "1001", "A", "购物袋", "30", "2", "收银员"}));
    EXPECT_EQ(lines[0].time("gettime"), clock.now());
    EXPECT_EQ(lines[1].text("sid"), QStringLiteral("B"));
    EXPECT_EQ(lines[1].integer("getnum"), 1);

    const auto history = rows(QStringLiteral("mingxi"));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].text("lsh"), QStringLiteral("20240305LP1"));
    EXPECT_EQ(history[0].num("oldnum"), 120);
    EXPECT_EQ(history[0].num("chgnum"), -110);
    EXPECT_EQ(history[0].num("endnum"), 10);
    EXPECT_EQ(history[0].text("dem"), QStringLiteral("兑换礼品，订单号：20240305LP1 扣除积分110"));
    // Redemption history leaves type null, while sale history stores 1.
    EXPECT_TRUE(history[0].isNull("type"));

    EXPECT_EQ(member(QStringLiteral("1001")).num("jifen"), 10);
    // Stock moves from nowhave to outhave: A goes from 5 to 3 on hand with 2 out, and B from 1 to
    // 0 with 1 out.
    EXPECT_EQ(gift(QStringLiteral("A")).num("nowhave"), 3);
    EXPECT_EQ(gift(QStringLiteral("A")).num("outhave"), 2);
    EXPECT_EQ(gift(QStringLiteral("B")).num("nowhave"), 0);
    EXPECT_EQ(gift(QStringLiteral("B")).num("outhave"), 1);
    EXPECT_EQ(gift(QStringLiteral("B")).num("tnum"), 1);
}

// Points set by hand may hold a fraction: whole points pay, the fraction stays,
// and the history row starts at the points as held.
TEST_P(RedemptionPostingTest, AFractionOfAPointStaysWithTheMember) {
    // 110.5 points against the 110-point basket: 110 are charged and 0.5 remains.
    addMember(QStringLiteral("1001"), 0, 110.5);
    const PostingOutcome outcome = redeem(QStringLiteral("1001"), basket());
    ASSERT_TRUE(outcome.done) << outcome.message.toStdString();
    EXPECT_EQ(outcome.points, 0.5);
    EXPECT_EQ(member(QStringLiteral("1001")).num("jifen"), 0.5);
    const auto history = rows(QStringLiteral("mingxi"));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].num("oldnum"), 110.5);
    EXPECT_EQ(history[0].num("endnum"), 0.5);
}

// A gift whose points are not a whole number (stored so by hand) costs nothing
// in the basket, and its line leaves the points per piece unset rather than
// claiming the gift cost 0.
TEST_P(RedemptionPostingTest, ALineWithoutWholePointsLeavesThemUnset) {
    addMember(QStringLiteral("1001"), 0, 100);
    // Gift H is stored at 12.5 points with 3 in stock.
    addGift(QStringLiteral("H"), QStringLiteral("半价券"), 12.5, 3);
    RedemptionBasket basket;
    // GiftItem carries points and stock as text, and each add puts one piece of that gift into the
    // basket.
    for (const GiftItem& gift :
         {GiftItem{QStringLiteral("A"), QStringLiteral("购物袋"), QStringLiteral("30"), QStringLiteral("5")},
          GiftItem{QStringLiteral("H"), QStringLiteral("半价券"), QStringLiteral("12.5"),
                   QStringLiteral("3")}})
        ASSERT_TRUE(basket.add(gift));
    // Only A's 30 counts, because H's 12.5 adds nothing to the total.
    ASSERT_EQ(basket.total(), 30);

    const PostingOutcome outcome = redeem(QStringLiteral("1001"), basket.requestLines());
    ASSERT_TRUE(outcome.done) << outcome.message.toStdString();
    // 100 points less the 30 the basket costs leave 70.
    EXPECT_EQ(outcome.points, 70);
    const auto lines = rows(QStringLiteral("getlpminxi"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].integer("willjifen"), 30);
    EXPECT_EQ(lines[1].text("sid"), QStringLiteral("H"));
    // On failure the stored text is printed, to show what was written instead of null.
    EXPECT_TRUE(lines[1].isNull("willjifen")) << lines[1].text("willjifen").toStdString();
    EXPECT_EQ(lines[1].integer("getnum"), 1);
}

TEST_P(RedemptionPostingTest, RefusalsWriteNothing) {
    addMember(QStringLiteral("poor"), 0, 100);
    addMember(QStringLiteral("rich"), 0, 1000);
    addMember(QStringLiteral("locked"), 0, 1000, {{"statu", 1}});
    const RedemptionLine a{QStringLiteral("A"), QStringLiteral("购物袋"), 30, 1};
    const RedemptionLine b{QStringLiteral("B"), QStringLiteral("雨伞"), 50, 1};
    const RedemptionLine gone{QStringLiteral("X"), QStringLiteral("已删除的礼品"), 10, 1};
    // A line whose sid is only a space counts as no gift selected.
    const RedemptionLine blank{QStringLiteral(" "), QString(), 30, 1};
    struct Case {
        const char* card;
        std::vector<RedemptionLine> lines;
        const char* message;
    };
    // The unknown card 9999 gets the same too-few-points message as the poor member. The locked
    // member (statu 1) is refused despite 1000 points. Lines b, a, b ask for two umbrellas against
    // one in stock. X has no gift row, so it reads as out of stock.
    const std::vector<Case> cases = {
        {"rich", {}, "您还没有选定任何要兑换的礼品哦"},
        {"rich", {blank}, "您还没有选定任何要兑换的礼品哦"},
        {"rich",
         {a, {QStringLiteral("B"), QStringLiteral("雨伞"), 50, 0}},
         "输入的数量有错，只能为数字哦，并且要大于0"},
        {"rich",
         {a, {QStringLiteral("B"), QStringLiteral("雨伞"), 50, -1}},
         "输入的数量有错，只能为数字哦，并且要大于0"},
        {" ", {a}, "还没有输入要兑换的会员卡号哦"},
        {"poor", basket(), "该用户的可用积分小于要兑换商品所需的积分数量哦，无法完成兑换"},
        {"9999", {a}, "该用户的可用积分小于要兑换商品所需的积分数量哦，无法完成兑换"},
        {"locked", {a}, "该会员卡处于非正常状态，已无法使用"},
        {"rich", {a, {QStringLiteral("B"), QStringLiteral("雨伞"), 50, 2}}, "礼品库存不足：雨伞"},
        {"rich", {b, a, b}, "礼品库存不足：雨伞"}, // the same gift twice counts together
        {"rich", {a, gone}, "礼品库存不足：已删除的礼品"},
    };
    // The snapshot taken before all cases must match afterwards, so no refusal may write anything.
    const QString before = snapshot();
    for (const Case& c : cases) {
        const PostingOutcome outcome = redeem(QString::fromUtf8(c.card), c.lines);
        EXPECT_FALSE(outcome.done) << c.message;
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.message));
    }
    EXPECT_EQ(snapshot(), before);
    // The first successful redemption still gets serial number 1, so the refusals used up no
    // number.
    EXPECT_EQ(redeem(QStringLiteral("rich"), {a}).serial, QStringLiteral("20240305LP1"));
}

// Another counter took the last piece after this one listed the gifts.
TEST_P(RedemptionPostingTest, StockIsCheckedWhenWritten) {
    addMember(QStringLiteral("1001"), 0, 500);
    addMember(QStringLiteral("1002"), 0, 500);
    // A second connection to the same database, posting as another counter.
    auto otherCounter = another();
    const std::vector<RedemptionLine> umbrella{{QStringLiteral("B"), QStringLiteral("雨伞"), 50, 1}};
    ASSERT_TRUE(RedemptionPosting(*otherCounter, parameterSource())
                    .post({QStringLiteral("1001"), umbrella, QString()}, clock)
                    .done);
    // This counter still lists the umbrella, but the stock is re-read when written. The request is
    // refused, the member keeps 500 points and the stock stays at 0.
    const PostingOutcome outcome = redeem(QStringLiteral("1002"), umbrella);
    EXPECT_EQ(outcome.message, QStringLiteral("礼品库存不足：雨伞"));
    EXPECT_EQ(member(QStringLiteral("1002")).num("jifen"), 500);
    EXPECT_EQ(gift(QStringLiteral("B")).num("nowhave"), 0);
}

TEST_P(RedemptionPostingTest, LevelFollowsThePointsLeftWhenAsked) {
    // Replaces the level table with two levels, a plain one with n1 of 0 and a silver one with n1
    // of 100.
    dm->exec(QStringLiteral("DELETE FROM memdenji"));
    dm->exec(QStringLiteral("INSERT INTO memdenji (jibie, n1, n2, n3) VALUES ('普通会员', 0, 10, 1), "
                            "('银卡会员', 100, 8, 0.95)"));
    struct Case {
        bool rejifen;
        const char* remark;
        const char* level;
        const char* remarkAfter;
    };
    // Each member starts at silver with 120 points and spends 30, leaving 90, below the silver n1
    // of 100. With rejifen on, the level drops and a dated line is added to dem, after a newline
    // when dem already had text. With rejifen off, the level and remark stay.
    const Case cases[] = {
        {true, "", "普通会员", "2024-03-05因兑换礼品积分下降，会员等级由银卡会员变为普通会员"},
        {true, "老客户", "普通会员", "老客户\n2024-03-05因兑换礼品积分下降，会员等级由银卡会员变为普通会员"},
        {false, "老客户", "银卡会员", "老客户"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a fresh card numbered 1, 2 and 3.
        const QString card = QString::number(++n);
        addMember(card, 0, 120, {{"memdeji", "银卡会员"}, {"dem", QString::fromUtf8(c.remark)}});
        // Set before each redeem call, which builds a new posting from parameterSource().
        parameters.rejifen = c.rejifen;
        ASSERT_TRUE(redeem(card, {{QStringLiteral("A"), QStringLiteral("购物袋"), 30, 1}}).done);
        EXPECT_EQ(member(card).text("memdeji"), QString::fromUtf8(c.level)) << n;
        EXPECT_EQ(member(card).text("dem"), QString::fromUtf8(c.remarkAfter)) << n;
    }
    // Points still above the threshold keep the level.
    addMember(QStringLiteral("keeps"), 0, 200, {{"memdeji", "银卡会员"}});
    // 200 less 30 leaves 170, still at least the silver 100, so the level and the empty remark
    // stay even with rejifen on.
    parameters.rejifen = true;
    ASSERT_TRUE(
        redeem(QStringLiteral("keeps"), {{QStringLiteral("A"), QStringLiteral("购物袋"), 30, 1}}).done);
    EXPECT_EQ(member(QStringLiteral("keeps")).text("memdeji"), QStringLiteral("银卡会员"));
    EXPECT_EQ(member(QStringLiteral("keeps")).text("dem"), QString());
}

} // namespace
} // namespace vd::test
