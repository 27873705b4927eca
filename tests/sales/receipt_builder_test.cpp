#include "sales/receipt_builder.h"

#include "golden.h"
#include "receipt_fixture.h"

#include <gtest/gtest.h>

namespace vd::test {
namespace {

class ReceiptBuilderTest : public ReceiptFixture, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override {
        openShop(GetParam());
        if (!IsSkipped() && !HasFatalFailure())
            fillShop();
    }

    QByteArray build(ReceiptKind kind, ReceiptOccasion occasion, const QString& card, const QString& serial) {
        return ReceiptBuilder(*dm, clock).build(kind, occasion, card, serial).value_or("(nothing)");
    }
};

TEST_P(ReceiptBuilderTest, SaleReceipt) {
    EXPECT_TRUE(matchesGolden(build(ReceiptKind::Sale, ReceiptOccasion::Counter, QStringLiteral(" 8001 "),
                                    QStringLiteral("20240305BH1")),
                              QStringLiteral("sale.txt")));
}

TEST_P(ReceiptBuilderTest, SaleReprintSaysWhenItWasPrintedAgain) {
    QByteArray expected = golden(QStringLiteral("sale.txt"));
    ASSERT_EQ(expected.count(toAnsi(QStringLiteral("打印时间："))), 1);
    expected.replace(toAnsi(QStringLiteral("打印时间：")), toAnsi(QStringLiteral("重打时间：")));
    EXPECT_EQ(build(ReceiptKind::Sale, ReceiptOccasion::History, QStringLiteral("8001"),
                    QStringLiteral("20240305BH1")),
              expected);
}

// An unknown card, a serial without its order row, a title of its own and no
// footer file: the receipt still closes with its rule lines.
TEST_P(ReceiptBuilderTest, SaleWithoutOrderMemberOrFooter) {
    writeFile(QStringLiteral("mypos.ini"), "[Mypos]\ntitle=小王超市收银小票清单\n");
    QFile::remove(path(QStringLiteral("posdem.txt")));
    addSaleLine(QStringLiteral("20240305BH2"), QStringLiteral("A01"), QStringLiteral("洗剪吹"),
                QStringLiteral("38"), QStringLiteral("1"));
    EXPECT_TRUE(matchesGolden(build(ReceiptKind::Sale, ReceiptOccasion::Counter, QStringLiteral("9999"),
                                    QStringLiteral("20240305BH2")),
                              QStringLiteral("sale-orphan.txt")));
}

TEST_P(ReceiptBuilderTest, RechargeReceipt) {
    const QByteArray receipt = build(ReceiptKind::Recharge, ReceiptOccasion::Counter, QStringLiteral("8001"),
                                     QStringLiteral("20240305CZ1"));
    EXPECT_TRUE(matchesGolden(receipt, QStringLiteral("recharge.txt")));
    EXPECT_EQ(build(ReceiptKind::Recharge, ReceiptOccasion::History, QStringLiteral("8001"),
                    QStringLiteral("20240305CZ1")),
              receipt);
}

TEST_P(ReceiptBuilderTest, RechargeReceiptNeedsACardNumber) {
    EXPECT_FALSE(ReceiptBuilder(*dm, clock).recharge(QStringLiteral("  "), QStringLiteral("20240305CZ1")));
}

TEST_P(ReceiptBuilderTest, RedemptionReceipt) {
    const QByteArray receipt = build(ReceiptKind::Redemption, ReceiptOccasion::Counter,
                                     QStringLiteral("8001"), QStringLiteral("20240305LP1"));
    EXPECT_TRUE(matchesGolden(receipt, QStringLiteral("redemption.txt")));
    EXPECT_EQ(build(ReceiptKind::Redemption, ReceiptOccasion::History, QStringLiteral("8001"),
                    QStringLiteral("20240305LP1")),
              receipt);
}

// The member discount is a difference of stored amounts: binary noise stays off
// the paper.
TEST_P(ReceiptBuilderTest, MemberDiscountIsPrintedAsAnAmount) {
    dm->insert(QStringLiteral("dindang"), {{QStringLiteral("lsh"), QStringLiteral("20240305BH3")},
                                           {QStringLiteral("willpay"), 99.9},
                                           {QStringLiteral("youhuiquan"), 10.0},
                                           {QStringLiteral("dopay"), 80.5}});
    const QString receipt = fromAnsi(build(ReceiptKind::Sale, ReceiptOccasion::Counter,
                                           QStringLiteral("8001"), QStringLiteral("20240305BH3")));
    EXPECT_TRUE(receipt.contains(QStringLiteral("总金额：99.9            优惠券抵用：10\r\n"
                                                "会员优惠：9.4\r\n实付：80.5\r\n")))
        << receipt.toStdString();
}

// A reprint shows the member as the shop knows them now.
TEST_P(ReceiptBuilderTest, ReprintShowsTheMemberAsTheyAreNow) {
    dm->exec(QStringLiteral("UPDATE member SET name = ?, jifen = ?, memdeji = ? WHERE cardnum = ?"),
             {QStringLiteral("张三"), 950.5, QStringLiteral("银卡会员"), QStringLiteral("8001")});
    const QString receipt = fromAnsi(build(ReceiptKind::Sale, ReceiptOccasion::History,
                                           QStringLiteral("8001"), QStringLiteral("20240305BH1")));
    EXPECT_TRUE(
        receipt.contains(QStringLiteral("会员卡号:8001                 顾客姓名:张三                    \r\n"
                                        "积分:950.5             会员级别:银卡会员\r\n")))
        << receipt.toStdString();
}

VD_ON_BOTH_BACKENDS(ReceiptBuilderTest);

} // namespace
} // namespace vd::test
