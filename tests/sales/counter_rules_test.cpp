/*
 * Tests the counter's pure rules with parameterised cases and callbacks that record which lookups
 * are made. These cover the sale checks on both sides of the operator's confirmation, the settle
 * question and the redemption basket. They also cover quantity answers, listed stock and
 * redemption checks. The CounterCatalogue reads of products, gifts and member points are then
 * checked on both backends, against rows inserted directly with SQL.
 */
#include "sales/counter_catalogue.h"
#include "sales/counter_rules.h"

#include "data/data_module.h"
#include "db_fixture.h"
#include "support/case_names.h"

#include <QVariantMap>

namespace vd::test {
namespace {

// --- the sale checks, in their order ---------------------------------------

struct SaleCheck {
    const char* name;
    double paid;
    const char* card;
    // What the card-state callback answers when it is asked.
    bool usable;
    PaymentMethod payment;
    // Account balance handed to the check after confirmation.
    double balance;
    const char* before; // refusal before the question, or ""
    const char* after;  // refusal after it, or ""
};

// Names each parameterised case by its description in test output.
void PrintTo(const SaleCheck& c, std::ostream* os) {
    *os << c.name;
}

class SaleChecks : public ::testing::TestWithParam<SaleCheck> {};

TEST_P(SaleChecks, RefuseInTheirOrder) {
    const SaleCheck& c = GetParam();
    bool asked = false;
    // The callback only records that it was asked and returns the case's card state.
    const QString before = saleRefusalBeforeConfirm(c.paid, QString::fromUtf8(c.card), [&] {
        asked = true;
        return c.usable;
    });
    EXPECT_EQ(before, QString::fromUtf8(c.before));
    // The card is looked at only once the amount and the customer passed.
    EXPECT_EQ(asked, c.paid >= 0 && !QString::fromUtf8(c.card).trimmed().isEmpty());
    // Only card payment is held to the balance: 120 against 100 is refused by card and accepted in
    // cash, and 100 against 100 passes. An amount of 0 passes the first check but is refused here.
    EXPECT_EQ(saleRefusalAfterConfirm(c.payment, c.paid, c.balance), QString::fromUtf8(c.after));
}

// Shorthands that keep the case table on one line per case.
constexpr auto Card = PaymentMethod::CardBalance;
constexpr auto Cash = PaymentMethod::Cash;

INSTANTIATE_TEST_SUITE_P(
    Cases, SaleChecks,
    ::testing::Values(SaleCheck{"negative before anything", -0.01, "", false, Card, 0, "实付金额不能小于0",
                                "消费金额必需大于0哦"},
                      SaleCheck{"no customer", 10, " ", true, Cash, 0, "您还没有输入正确的会员卡号", ""},
                      SaleCheck{"card not in use", 10, "1001", false, Cash, 0,
                                "该会员卡处于非正常状态，已无法使用", ""},
                      SaleCheck{"card pays above balance", 120, "1001", true, Card, 100, "",
                                "账户余额不够支付当前消费，请先充值或使用现金支付吧!"},
                      SaleCheck{"cash above balance", 120, "1001", true, Cash, 100, "", ""},
                      SaleCheck{"card pays whole balance", 100, "1001", true, Card, 100, "", ""},
                      SaleCheck{"nothing to pay", 0, "1001", true, Card, 100, "", "消费金额必需大于0哦"}),
    PrintedName());

// The question ends with the label of the chosen payment method.
TEST(SaleQuestion, NamesThePaymentLabel) {
    EXPECT_EQ(settleQuestion(PaymentMethod::Other), "确定要结算吗？ 结算方式 其它非现金支付方式");
}

// --- the redemption basket --------------------------------------------------

const GiftItem kA{"A1", "保温杯", "30", "3"};
const GiftItem kB{"B2", "雨伞", "50", "0"};

// The basket starts with one blank line, which the first gift fills. Numbers are compared trimmed,
// so " A1 " is a duplicate, and a blank number is refused. A new gift gets its own line with
// quantity "1": total 30 × 1 + 50 × 1 = 80.
TEST(RedemptionBasket, FillsTheBlankLineFirstAndTakesEachGiftOnce) {
    RedemptionBasket basket;
    ASSERT_EQ(basket.lines().size(), 1u);
    EXPECT_TRUE(basket.add(kA));
    EXPECT_EQ(basket.lines().size(), 1u);
    EXPECT_FALSE(basket.add({" A1 ", "same gift typed with blanks", "1", "1"}));
    EXPECT_FALSE(basket.add({"  ", "no number", "1", "1"}));
    EXPECT_TRUE(basket.add(kB)); // no stock left: may still be taken, the posting decides
    ASSERT_EQ(basket.lines().size(), 2u);
    EXPECT_EQ(basket.lines()[1].quantity, "1");
    EXPECT_EQ(basket.total(), 80);
}

// The quantity " 2 " is trimmed: total 30 × 2 + 50 × 1 = 110. The posting lines carry numbers, and
// their summed points match the basket total.
TEST(RedemptionBasket, TheExampleBasketAndItsLinesForThePosting) {
    RedemptionBasket basket;
    basket.add(kA);
    basket.add(kB);
    basket.setQuantity(0, QStringLiteral(" 2 "));
    EXPECT_EQ(basket.total(), 110);
    const auto lines = basket.requestLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].gift, "A1");
    EXPECT_EQ(lines[0].points, 30);
    EXPECT_EQ(lines[0].quantity, 2);
    EXPECT_EQ(basketPoints(lines), basket.total());
}

// Points of "12.5" are unreadable as an integer and count 0, so the total is 30. Removing the last
// line leaves one blank line, which the next add fills.
TEST(RedemptionBasket, RemovingKeepsOneLineAndUnreadableCellsCountZero) {
    RedemptionBasket basket;
    basket.add(kA);
    basket.add({"C3", "坏数据", "12.5", "1"});
    EXPECT_EQ(basket.total(), 30);
    basket.remove(0);
    ASSERT_EQ(basket.lines().size(), 1u);
    EXPECT_EQ(basket.lines()[0].gift, "C3");
    basket.remove(0);
    ASSERT_EQ(basket.lines().size(), 1u);
    EXPECT_TRUE(basket.lines()[0].blank());
    EXPECT_EQ(basket.total(), 0);
    EXPECT_TRUE(basket.add(kA)); // into the emptied line
    EXPECT_EQ(basket.lines().size(), 1u);
}

struct QuantityCase {
    const char* answer;
    qint64 stock;
    const char* refusal;
};

void PrintTo(const QuantityCase& c, std::ostream* os) {
    *os << "answer " << c.answer << " stock " << c.stock;
}

class QuantityAnswer : public ::testing::TestWithParam<QuantityCase> {};

// Accepted answers are trimmed whole numbers above 0 and not above the stock; a stock of 0 refuses
// even 1, naming the stock in the message.
TEST_P(QuantityAnswer, IsCheckedAgainstTheListedStock) {
    EXPECT_EQ(RedemptionBasket::quantityRefusal(QString::fromUtf8(GetParam().answer), GetParam().stock),
              QString::fromUtf8(GetParam().refusal));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuantityAnswer,
    ::testing::Values(QuantityCase{"3", 3, ""}, QuantityCase{" 2 ", 5, ""},
                      QuantityCase{"5", 3, "输入的数量不能大于该礼品的库存数量3"},
                      QuantityCase{"1", 0, "输入的数量不能大于该礼品的库存数量0"},
                      QuantityCase{"abc", 3, "输入的数量有错，只能为数字哦，并且要大于0"},
                      QuantityCase{"0", 3, "输入的数量有错，只能为数字哦，并且要大于0"},
                      QuantityCase{"-2", 3, "输入的数量有错，只能为数字哦，并且要大于0"},
                      QuantityCase{"1.5", 3, "输入的数量有错，只能为数字哦，并且要大于0"}),
    PrintedName());

// The number is matched trimmed; an empty stock cell and an unlisted number both give 0.
TEST(ListedStock, ReadsTheListedRowOrZero) {
    const std::vector<GiftItem> listed{kA, {"D4", "无库存数", "10", ""}};
    EXPECT_EQ(listedStock(listed, QStringLiteral(" A1")), 3);
    EXPECT_EQ(listedStock(listed, QStringLiteral("D4")), 0);
    EXPECT_EQ(listedStock(listed, QStringLiteral("ZZ")), 0);
}

TEST(RedemptionChecks, RefuseInTheirOrderAndAskOnlyWhatTheyNeed) {
    int pointsAsked = 0;
    int cardAsked = 0;
    // Each factory returns a callback that counts its calls and returns the given value; the
    // counters are captured by reference.
    auto points = [&](qint64 value) {
        return [&, value] {
            ++pointsAsked;
            return value;
        };
    };
    auto usable = [&](bool value) {
        return [&, value] {
            ++cardAsked;
            return value;
        };
    };
    // An empty basket and a blank card are refused before either lookup. Points of 100 below a
    // total of 110 are refused before the card state is asked. 120 points with an unusable card is
    // refused on the card, and exactly 110 with a usable card passes.
    EXPECT_EQ(redemptionRefusal(0, QStringLiteral("1001"), points(100), usable(true)),
              "您还没有选定任何要兑换的礼品哦");
    EXPECT_EQ(redemptionRefusal(110, QStringLiteral(" "), points(100), usable(true)),
              "还没有输入要兑换的会员卡号哦");
    EXPECT_EQ(pointsAsked + cardAsked, 0);
    EXPECT_EQ(redemptionRefusal(110, QStringLiteral("1001"), points(100), usable(false)),
              "该用户的可用积分小于要兑换商品所需的积分数量哦，无法完成兑换");
    EXPECT_EQ(cardAsked, 0);
    EXPECT_EQ(redemptionRefusal(110, QStringLiteral("1001"), points(120), usable(false)),
              "该会员卡处于非正常状态，已无法使用");
    EXPECT_EQ(redemptionRefusal(110, QStringLiteral("1001"), points(110), usable(true)), "");
}

// --- the catalogue reads, on both backends ---------------------------------

class CounterCatalogueTest : public DbTest {
protected:
    // Rows go in by plain SQL, so a null price can be stored.
    void product(const QString& code, const QString& name, const QVariant& price,
                 const QString& remark = {}) {
        dm->exec(QStringLiteral("INSERT INTO myproduce (bm, pname, price, dem) VALUES (?, ?, ?, ?)"),
                 {code, name, price, remark});
    }
    // Redeemed is 0 and the total is 10; the stock may be null.
    void gift(const QString& sid, const QString& name, double points, const QVariant& stock) {
        dm->exec(QStringLiteral("INSERT INTO huliping (sid, name, jifen, outhave, nowhave, tnum) "
                                "VALUES (?, ?, ?, 0, ?, 10)"),
                 {sid, name, points, stock});
    }
};

VD_ON_BOTH_BACKENDS(CounterCatalogueTest);

// Lookup trims the typed code but is otherwise exact. Case matters ("p01") and a prefix ("P0")
// finds nothing. The price comes back as text, "28.5".
TEST_P(CounterCatalogueTest, FindsAProductByItsExactCode) {
    product(QStringLiteral("P01"), QStringLiteral("洗发水"), 28.5, QStringLiteral("500ml"));
    product(QStringLiteral("P011"), QStringLiteral("护发素"), 30);
    CounterCatalogue catalogue(*dm);
    const auto found = catalogue.productByCode(QStringLiteral(" P01 "));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "洗发水");
    EXPECT_EQ(found->price, "28.5");
    EXPECT_EQ(found->remark, "500ml");
    EXPECT_FALSE(catalogue.productByCode(QStringLiteral("p01")));
    EXPECT_FALSE(catalogue.productByCode(QStringLiteral("P0")));
    EXPECT_FALSE(catalogue.productByCode(QStringLiteral("  ")));
}

// Results follow insertion order. "x" takes both x-initial names, and P3's null price shows as
// empty. In "?f" the "?" stood for any first initial, so both names whose second initial is f
// match. The nameless P4 never appears.
TEST_P(CounterCatalogueTest, FindsProductsByPinyinInitialsInStoredOrder) {
    product(QStringLiteral("P1"), QStringLiteral("洗发水"), 28);
    product(QStringLiteral("P2"), QStringLiteral("理发"), 20);
    product(QStringLiteral("P3"), QStringLiteral("洗车"), QVariant());
    product(QStringLiteral("P4"), QString(), 1);
    CounterCatalogue catalogue(*dm);
    auto codes = [&](const QString& typed) {
        QStringList found;
        for (const ProductItem& p : catalogue.productsByInitials(typed))
            found << p.code + u'=' + p.price;
        return found.join(u' ');
    };
    EXPECT_EQ(codes(QStringLiteral("x")), "P1=28 P3=");
    EXPECT_EQ(codes(QStringLiteral("XF")), "P1=28");
    EXPECT_EQ(codes(QStringLiteral("?f")), "P1=28 P2=20");
    EXPECT_EQ(codes(QStringLiteral(" ")), "");
}

TEST_P(CounterCatalogueTest, ListsGiftsWithinThePointsWhateverTheirStock) {
    gift(QStringLiteral("G1"), QStringLiteral("保温杯"), 30, 3);
    gift(QStringLiteral("G2"), QStringLiteral("雨伞"), 120, 0);
    gift(QStringLiteral("G3"), QStringLiteral("电饭煲"), 500, QVariant());
    dm->insert(QStringLiteral("member"), QVariantMap{{QStringLiteral("cardnum"), QStringLiteral("1001")},
                                                     {QStringLiteral("jifen"), 120.7}});
    CounterCatalogue catalogue(*dm);
    auto listed = [](const std::vector<GiftItem>& gifts) {
        QStringList text;
        for (const GiftItem& g : gifts)
            text << QStringList{g.gift, g.name, g.points, g.stock}.join(u'|');
        return text.join(u' ');
    };
    EXPECT_EQ(listed(catalogue.allGifts()), "G1|保温杯|30|3 G2|雨伞|120|0 G3|电饭煲|500|");
    const qint64 points = catalogue.memberPoints(QStringLiteral(" 1001"));
    EXPECT_EQ(points, 120);
    EXPECT_EQ(listed(catalogue.giftsWithin(points)), "G1|保温杯|30|3 G2|雨伞|120|0");
    EXPECT_EQ(catalogue.memberPoints(QStringLiteral("nobody")), 0);
}

} // namespace
} // namespace vd::test
