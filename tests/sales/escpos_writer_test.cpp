#include "sales/escpos_writer.h"

#include "golden.h"
#include "util/codepage.h"

#include <gtest/gtest.h>

namespace vd::test {
namespace {

struct EscPosCase {
    const char* receipt; // a receipt file in golden/
    ReceiptPaper paper;
    bool drawer;
};

// The printer gets the receipt file's bytes as built, one line feed per line,
// every line inside the paper, then feed, cut and (for cash) the drawer pulse.
// The golden streams were read through once by hand: the rule lines of 36
// hyphens go on for 4 more on 58 mm paper, the member line breaks before a
// Chinese character rather than through it.
TEST(EscPosWriterTest, ReceiptStreamsMatchTheGoldenFiles) {
    const EscPosCase cases[] = {
        {"sale", ReceiptPaper::Mm58, true},        {"sale", ReceiptPaper::Mm80, true},
        {"recharge", ReceiptPaper::Mm58, true},    {"recharge", ReceiptPaper::Mm80, true},
        {"redemption", ReceiptPaper::Mm58, false}, {"redemption", ReceiptPaper::Mm80, false},
    };
    for (const EscPosCase& c : cases) {
        const QString name = QString::fromLatin1(c.receipt);
        SCOPED_TRACE(name.toStdString() + " " + std::to_string(int(c.paper)));
        const QByteArray file = golden(name + QStringLiteral(".txt"));
        ASSERT_FALSE(file.isEmpty());
        const QByteArray stream = escPosReceipt(file, paperColumns(c.paper), true, c.drawer);
        EXPECT_TRUE(matchesGolden(stream, QStringLiteral("escpos/%1-%2.bin").arg(name).arg(int(c.paper))));

        // Whatever the golden file says: the text is the file's, unbroken.
        ASSERT_TRUE(stream.startsWith(escpos::kInitialise + escpos::kChineseMode));
        const qsizetype textEnd = stream.lastIndexOf(escpos::kFeedToCutter);
        QByteArray text = stream.mid(4, textEnd - 4);
        for (const QByteArray& line : text.split('\n')) {
            EXPECT_LE(line.size(), paperColumns(c.paper)) << readable(line);
            EXPECT_EQ(toAnsi(fromAnsi(line)), line) << "a character was cut: " << readable(line);
        }
        EXPECT_EQ(stream.endsWith(escpos::kCut + escpos::kDrawerPulse), c.drawer);
        EXPECT_EQ(stream.endsWith(escpos::kFeedToCutter + escpos::kCut), !c.drawer);
    }
}

TEST(EscPosWriterTest, WideLinesBreakBetweenCharacters) {
    const struct {
        QString line;
        int columns;
        QStringList pieces;
    } cases[] = {
        {QString(), 32, {QString()}},
        {QStringLiteral("12345678"), 8, {QStringLiteral("12345678")}},
        {QStringLiteral("123456789"), 8, {QStringLiteral("12345678"), QStringLiteral("9")}},
        // The fourth character would take bytes 8 and 9: it starts the next line.
        {QStringLiteral("1会员卡号"), 8, {QStringLiteral("1会员卡"), QStringLiteral("号")}},
        {QStringLiteral("会员卡号ab"), 8, {QStringLiteral("会员卡号"), QStringLiteral("ab")}},
        {QStringLiteral("a谢谢惠顾欢迎光临"),
         5,
         {QStringLiteral("a谢谢"), QStringLiteral("惠顾"), QStringLiteral("欢迎"), QStringLiteral("光临")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        QStringList pieces;
        for (const QByteArray& piece : EscPosWriter::wrap(toAnsi(c.line), c.columns))
            pieces << fromAnsi(piece);
        EXPECT_EQ(pieces, c.pieces);
    }
    // A character of four bytes (GB18030) stays whole too.
    const QByteArray four = QByteArrayLiteral("ab\x95\x32\x82\x36");
    EXPECT_EQ(EscPosWriter::wrap(four, 4), (QList<QByteArray>{"ab", "\x95\x32\x82\x36"}));
}

TEST(EscPosWriterTest, TestPageFillsOneLineOfThePaper) {
    for (const ReceiptPaper paper : {ReceiptPaper::Mm58, ReceiptPaper::Mm80}) {
        const QByteArray stream = escPosReceipt(escPosTestPageText(paper), paperColumns(paper), false, false);
        const QByteArray ruler = paper == ReceiptPaper::Mm58
                                     ? QByteArray("12345678901234567890123456789012\n")
                                     : QByteArray("123456789012345678901234567890"
                                                  "123456789012345678\n");
        EXPECT_TRUE(stream.contains(ruler)) << int(paper);
        EXPECT_TRUE(stream.endsWith(escpos::kFeedToCutter));
    }
}

} // namespace
} // namespace vd::test
