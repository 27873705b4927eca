/*
 * Checks the bytes ReceiptBuilder produces for sale, recharge and redemption receipts, on each
 * database backend. Every test starts from the shop that fillShop stores. It then may change rows,
 * mypos.ini or the posdem.txt footer, and builds one receipt. The result is compared byte for byte
 * with a golden file, or decoded with fromAnsi and searched for a fragment. Receipts are code page
 * 936 bytes with CRLF line ends, so expected text goes through toAnsi before it is compared.
 */
#include "sales/receipt_builder.h"

#include "golden.h"
#include "receipt_fixture.h"
#include "sales/receipt_files.h"

#include <gtest/gtest.h>

namespace vd::test {
namespace {

// Each test runs once per Backend value; GetParam picks the database the fixture opens.
class ReceiptBuilderTest : public ReceiptFixture, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override {
        // The shop is filled only when opening neither skipped the test nor failed fatally, so
        // inserts never run against a database that did not open.
        openBoth(GetParam());
        if (!IsSkipped() && !HasFatalFailure())
            fillShop();
    }

    QByteArray build(ReceiptKind kind, ReceiptOccasion occasion, const QString& card, const QString& serial) {
        // An empty optional becomes the text "(nothing)". A failed build then shows up as a golden
        // mismatch instead of a dereference of an empty value.
        return ReceiptBuilder(*dm, clock).build(kind, occasion, card, serial).value_or("(nothing)");
    }
};

TEST_P(ReceiptBuilderTest, SaleReceipt) {
    // The card number carries surrounding blanks here, and the output must still match sale.txt
    // exactly.
    EXPECT_TRUE(matchesGolden(build(ReceiptKind::Sale, ReceiptOccasion::Counter, QStringLiteral(" 8001 "),
                                    QStringLiteral("20240305BH1")),
                              QStringLiteral("sale.txt")));
}

TEST_P(ReceiptBuilderTest, SaleReprintSaysWhenItWasPrintedAgain) {
    QByteArray expected = golden(QStringLiteral("sale.txt"));
    // Requiring exactly one print-time label means the replacement changes the golden. Otherwise a
    // reprint that printed the counter label would still pass.
    ASSERT_EQ(expected.count(toAnsi(QStringLiteral("打印时间："))), 1);
    expected.replace(toAnsi(QStringLiteral("打印时间：")), toAnsi(QStringLiteral("重打时间：")));
    EXPECT_EQ(build(ReceiptKind::Sale, ReceiptOccasion::History, QStringLiteral("8001"),
                    QStringLiteral("20240305BH1")),
              expected);
}

// An unknown card, a serial without its order row, a title of its own and no
// footer file: the receipt still closes with its rule lines.
TEST_P(ReceiptBuilderTest, SaleWithoutOrderMemberOrFooter) {
    // The title comes from a mypos.ini with LF line ends. Its section and key are the ones the
    // other tests write.
    writeFile(QStringLiteral("mypos.ini"), "[Mypos]\ntitle=小王超市收银小票清单\n");
    QFile::remove(path(QStringLiteral("posdem.txt")));
    // BH2 gets a sale line but no dindang row, and card 9999 is not in the member table.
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
    // For recharges, a History build must give the same bytes as a Counter build; no label changes
    // on reprint.
    EXPECT_EQ(build(ReceiptKind::Recharge, ReceiptOccasion::History, QStringLiteral("8001"),
                    QStringLiteral("20240305CZ1")),
              receipt);
}

TEST_P(ReceiptBuilderTest, RechargeReceiptNeedsACardNumber) {
    // A card number of blanks alone makes recharge return an empty or false result.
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
    // This row has no cardnum, yet the receipt is built with card 8001. In doubles, 99.9 - 10.0 -
    // 80.5 is not exactly 9.4, and the paper must still show "9.4".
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
    // The member row is changed after the sale was stored. The reprint must show 张三, 950.5 points
    // and the new level rather than fillShop's values.
    dm->exec(QStringLiteral("UPDATE member SET name = ?, jifen = ?, memdeji = ? WHERE cardnum = ?"),
             {QStringLiteral("张三"), 950.5, QStringLiteral("银卡会员"), QStringLiteral("8001")});
    const QString receipt = fromAnsi(build(ReceiptKind::Sale, ReceiptOccasion::History,
                                           QStringLiteral("8001"), QStringLiteral("20240305BH1")));
    EXPECT_TRUE(
        receipt.contains(QStringLiteral("会员卡号:8001                 顾客姓名:张三                    \r\n"
                                        "积分:950.5             会员级别:银卡会员\r\n")))
        << receipt.toStdString();
}

// A footer saved in UTF-8, with or without a byte order mark, or in UTF-16,
// prints in code page 936 like one saved in code page 936.
TEST_P(ReceiptBuilderTest, FooterSavedInUnicodePrintsInCodePage936) {
    const QString footer = QStringLiteral("谢谢惠顾，欢迎再次光临！\r\n电话：0571-88886666\r\n");
    // The UTF-16 bytes are built by hand: a little-endian byte order mark, then each character's
    // low byte followed by its high byte.
    QByteArray utf16("\xFF\xFE");
    for (const QChar c : footer)
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    const std::pair<const char*, QByteArray> files[] = {
        {"UTF-8", footer.toUtf8()},
        {"UTF-8 with byte order mark", "\xEF\xBB\xBF" + footer.toUtf8()},
        {"UTF-8 with LF line ends", QString(footer).remove(u'\r').toUtf8()},
        {"UTF-16", utf16},
    };
    for (const auto& [name, bytes] : files) {
        // Each variant overwrites the same footer file. Every one must give the same bytes as the
        // code page 936 footer in recharge.txt.
        writeFile(QStringLiteral("posdem.txt"), bytes);
        EXPECT_TRUE(matchesGolden(build(ReceiptKind::Recharge, ReceiptOccasion::Counter,
                                        QStringLiteral("8001"), QStringLiteral("20240305CZ1")),
                                  QStringLiteral("recharge.txt")))
            << name;
    }
}

// Settings and footer in code page 936 whose bytes are valid UTF-8 as well:
// "一" is D2 BB, UTF-8 for "һ", which code page 936 cannot hold.
TEST_P(ReceiptBuilderTest, CodePage936FilesThatLookLikeUtf8) {
    writeFile(QStringLiteral("mypos.ini"), "[Mypos]\r\ntitle=\xD2\xBB\r\n");
    writeFile(QStringLiteral("posdem.txt"), "\xD2\xBB\r\n");
    const QByteArray receipt = build(ReceiptKind::Sale, ReceiptOccasion::Counter, QStringLiteral("8001"),
                                     QStringLiteral("20240305BH1"));
    // The title line is 15 blanks and then the two bytes unchanged. The receipt ends with the
    // footer bytes and a rule of 36 dashes, so nothing was decoded as UTF-8 and encoded again.
    EXPECT_TRUE(receipt.startsWith(QByteArray(15, ' ') + "\xD2\xBB\r\n")) << readable(receipt);
    EXPECT_TRUE(receipt.endsWith("\r\n\xD2\xBB\r\n" + QByteArray(36, '-') + "\r\n")) << readable(receipt);
}

// What the receipt settings dialog shows is what prints: before the shop has
// saved a layout or a footer, the default footer; once the layout is saved,
// posdem.txt alone.
TEST_P(ReceiptBuilderTest, FooterBeforeAnythingIsSaved) {
    QFile::remove(path(QStringLiteral("posdem.txt")));
    QByteArray footer;
    // The expected default footer is each default line in code page 936 with CRLF, placed between
    // the payment line and the closing rule.
    for (const QString& line : receipt_footer::defaultLines())
        footer += toAnsi(line) + "\r\n";
    const QByteArray rule = QByteArray(36, '-') + "\r\n";
    const QByteArray sale = build(ReceiptKind::Sale, ReceiptOccasion::Counter, QStringLiteral("8001"),
                                  QStringLiteral("20240305BH1"));
    EXPECT_TRUE(sale.endsWith(toAnsi(QStringLiteral("支付方式：卡内余额支付\r\n")) + footer + rule))
        << readable(sale);

    writeFile(QStringLiteral("mypos.ini"), "[Mypos]\ntitle=消费清单\n");
    const QByteArray saved = build(ReceiptKind::Sale, ReceiptOccasion::Counter, QStringLiteral("8001"),
                                   QStringLiteral("20240305BH1"));
    // Once mypos.ini exists and posdem.txt is still missing, the payment line is followed directly
    // by the rule.
    EXPECT_TRUE(saved.endsWith(toAnsi(QStringLiteral("支付方式：卡内余额支付\r\n")) + rule))
        << readable(saved);
}

// Instantiates every ReceiptBuilderTest case for each backend.
VD_ON_BOTH_BACKENDS(ReceiptBuilderTest);

} // namespace
} // namespace vd::test
