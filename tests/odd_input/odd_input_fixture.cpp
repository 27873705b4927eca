/*
 * Seeds the shop every odd-input test starts from. It creates an administrator, one member level,
 * fourteen members, two products and two gifts. For two of the members it also posts a sale, a
 * recharge and a redemption. seedMembers keeps the members' texts in one function-local static, so
 * the seeding and the tests' expected results read the same values. SetUp runs seedShop before
 * taking its first snapshot, so these rows count as starting data rather than as writes by the
 * action under test.
 */
#include "odd_input_fixture.h"

#include "app/sign_in.h"
#include "sales/recharge_posting.h"
#include "sales/redemption_posting.h"
#include "sales/sale_posting.h"

namespace vd::test {

// Each entry is card, name, telephone and initials. Neighbours are placed so that a search
// treating % or _ as wildcards, or losing a quote or a backslash, would also match another member.
// For example "100%-200" sits beside "1000", and "a_b" beside "axb". Other entries hold direction
// marks, replacement characters and statement-like text.
const std::vector<OddInputTest::SeedMember>& OddInputTest::seedMembers() {
    static const std::vector<SeedMember> members{
        {QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("13800000001"), QStringLiteral("zs")},
        {QStringLiteral("1002"), QStringLiteral("充值100%返现"), QStringLiteral("100%-200"),
         QStringLiteral("100%fx")},
        {QStringLiteral("1003"), QStringLiteral("一百100元"), QStringLiteral("1000"), QStringLiteral("100y")},
        {QStringLiteral("1004"), QStringLiteral("下划线a_b"), QStringLiteral("a_b"), QStringLiteral("a_b")},
        {QStringLiteral("1005"), QStringLiteral("对照axb"), QStringLiteral("axb"), QStringLiteral("axb")},
        {QStringLiteral("1006"), QStringLiteral("O'Brien say \"hi\""), QStringLiteral("0'1"),
         QStringLiteral("o'b")},
        {QStringLiteral("1007"), QStringLiteral("路径C:\\x\\"), QStringLiteral("C:\\x\\"),
         QStringLiteral("c:\\x")},
        {QStringLiteral("1008"), QStringLiteral("标记!%!_\\%"), QStringLiteral("!%!_\\%"),
         QStringLiteral("!%!_")},
        {QStringLiteral("1009"), QStringLiteral("标记!x!y\\z"), QStringLiteral("!x!y\\z"),
         QStringLiteral("!x!y")},
        {QStringLiteral("1010"), QStringLiteral("甲\u200F1001\u202E\u200E乙"), QStringLiteral("\u200F1001"),
         QStringLiteral("j1001y")},
        {QStringLiteral("1011"), QStringLiteral("\u202Eزبون\u202C"), QStringLiteral("\u202E5"),
         QStringLiteral("\u202E")},
        {QStringLiteral("1012"), QStringLiteral("\uFFFD\uFFFD\uFFFD坏"), QStringLiteral("\uFFFD"),
         QStringLiteral("\uFFFD")},
        {QStringLiteral("1013"), QStringLiteral("'; drop table member; --"), QStringLiteral("--"),
         QStringLiteral("'; d")},
        {QStringLiteral("1014"), QStringLiteral("%%%满"), QStringLiteral("___"), QStringLiteral("%%%")},
    };
    return members;
}

void OddInputTest::seedShop() {
    ASSERT_TRUE(createFirstAdministrator(*dm, QStringLiteral("boss"), QStringLiteral("root1")));
    // Every seeded member below refers to this level by its jibie text.
    dm->exec(QStringLiteral("INSERT INTO memdenji (jibie, n1, n2, n3) VALUES ('金卡', 100, 10, 0.9)"));
    // Every member starts from the same known values: balance 500, 300 points, nothing paid, statu
    // and isen 0.
    for (const SeedMember& m : seedMembers())
        dm->insert(QStringLiteral("member"), QVariantMap{{QStringLiteral("cardnum"), m.card},
                                                         {QStringLiteral("name"), m.name},
                                                         {QStringLiteral("tel"), m.tel},
                                                         {QStringLiteral("py"), m.initials},
                                                         {QStringLiteral("memdeji"), QStringLiteral("金卡")},
                                                         {QStringLiteral("statu"), 0},
                                                         {QStringLiteral("isen"), 0},
                                                         {QStringLiteral("yuer"), 500.0},
                                                         {QStringLiteral("paycount"), 0.0},
                                                         {QStringLiteral("jifen"), 300.0}});
    // A second product and a second gift carry % and _ in both code and name, beside the plain P1
    // and A.
    dm->exec(QStringLiteral("INSERT INTO myproduce (bm, pname, price, dem) VALUES "
                            "('P1', '洗发水', 28.5, '500ml'), ('P%_1', '折扣%_卡', 10, '')"));
    dm->exec(QStringLiteral("INSERT INTO huliping (sid, name, jifen, outhave, nowhave, tnum, dem) VALUES "
                            "('A', '保温杯', 30, 0, 3, 3, ''), ('G_%', '礼品%券', 20, 0, 5, 5, '')"));

    // A sale, a recharge and a redemption of two members, for the history
    // screens and the statistics to list.
    const ParameterSource parameters = [] { return PostingParameters{}; };
    // Only cards 1001 and 1004 get postings. The history and statistics screens therefore hold
    // records of exactly these two cards, and the member picker's recent orders list has two
    // lines.
    for (const QString& card : {QStringLiteral("1001"), QStringLiteral("1004")}) {
        SaleRequest sale;
        sale.card = card;
        // Total, paid and points are all 50, paid from the card balance, for one P1 line.
        sale.total = sale.paid = sale.points = 50;
        sale.payment = PaymentMethod::CardBalance;
        sale.lines.push_back({QStringLiteral("P1"),
                              QStringLiteral("洗发水"),
                              QStringLiteral("28.5"),
                              QStringLiteral("1"),
                              {}});
        // Each posting uses the fixture's fixed clock, so the stored times are known. A failed
        // posting returns from seedShop at once and fails the test.
        ASSERT_TRUE(SalePosting(*dm, parameters).post(sale, clock).done);
        ASSERT_TRUE(RechargePosting(*dm)
                        .post({card, 100, 10, QStringLiteral("充值"), QStringLiteral("boss")}, clock)
                        .done);
        // Redeems a gift entry with the same code, name and points as the seeded gift A, recorded
        // under boss.
        RedemptionRequest redemption{
            card, {{QStringLiteral("A"), QStringLiteral("保温杯"), 30, 1}}, QStringLiteral("boss")};
        ASSERT_TRUE(RedemptionPosting(*dm, parameters).post(redemption, clock).done);
    }
}

} // namespace vd::test
