#include "sales/receipt_text.h"

#include "util/codepage.h"

#include <gtest/gtest.h>

namespace vd::test {
namespace {

TEST(ReceiptText, LineNumberColumn) {
    const struct {
        int number;
        const char* column;
    } cases[] = {{1, " 1  "}, {12, " 12 "}, {123, " 123"}, {999, " 999"}, {1234, "1234"}, {12345, "12345"}};
    for (const auto& c : cases)
        EXPECT_EQ(lineNumberColumn(c.number), QByteArray(c.column)) << c.number;
}

TEST(ReceiptText, TitleIsCentredInThirtyTwoBytes) {
    const struct {
        QString title;
        int blanks;
    } cases[] = {
        {QStringLiteral("消费清单"), 12},
        {QStringLiteral("abc"), 14},
        {QString(32, u'x'), 0},
        {QStringLiteral("一二三四五六七八九十一二三四五六七"), 0}, // 34 bytes: no blanks, not cut
    };
    for (const auto& c : cases) {
        ReceiptText text;
        text.centred(c.title);
        EXPECT_EQ(text.bytes(), QByteArray(c.blanks, ' ') + toAnsi(c.title) + "\r\n")
            << c.title.toStdString();
    }
}

TEST(ReceiptText, PaddingCountsBytesAndNeverCuts) {
    ReceiptText text;
    text.padded(QStringLiteral("护发素"), 8);
    text.padded(QStringLiteral("1288.505"), 7);
    text.padded(QStringLiteral("2"), 4);
    text.endLine();
    EXPECT_EQ(text.bytes(), toAnsi(QStringLiteral("护发素  1288.5052   \r\n")));
}

// Names are cut into pieces of 16 bytes, 17 where the 16th byte begins a
// Chinese character; every piece decodes on its own.
TEST(ReceiptText, NamePieces) {
    const struct {
        QString name;
        QStringList pieces;
    } cases[] = {
        {QStringLiteral("洗剪吹"), {QStringLiteral("洗剪吹")}},
        {QStringLiteral("一二三四五六七八"), {QStringLiteral("一二三四五六七八")}},
        {QStringLiteral("abcdefghijklmnopq"), {QStringLiteral("abcdefghijklmnop"), QStringLiteral("q")}},
        {QStringLiteral("进口天然植物精华深层滋养修护洗发露套装盒"),
         {QStringLiteral("进口天然植物精华"), QStringLiteral("深层滋养修护洗发"),
          QStringLiteral("露套装盒")}},
        {QStringLiteral("5号精油全身按摩六十分钟加足疗"),
         {QStringLiteral("5号精油全身按摩六"), QStringLiteral("十分钟加足疗")}},
        // 17 bytes that end with a whole character: nothing is left over.
        {QStringLiteral("A一二三四五六七八"), {QStringLiteral("A一二三四五六七八")}},
        // The 16th byte ends a character: a plain 16-byte cut.
        {QStringLiteral("一二三四五六七八B"), {QStringLiteral("一二三四五六七八"), QStringLiteral("B")}},
        // After a 17-byte piece the counting starts again at a character.
        {QStringLiteral("A一二三四五六七八九十一二三四五六七八九"),
         {QStringLiteral("A一二三四五六七八"), QStringLiteral("九十一二三四五六"), QStringLiteral("七八九")}},
        // Characters whose second byte looks like a first byte (0x81..0xFE).
        {QStringLiteral("aa鲍鲍鲍鲍鲍鲍鲍鲍鲍"),
         {QStringLiteral("aa鲍鲍鲍鲍鲍鲍鲍"), QStringLiteral("鲍鲍")}},
    };
    for (const auto& c : cases) {
        QStringList pieces;
        for (const QByteArray& piece : nameLines(toAnsi(c.name)))
            pieces << fromAnsi(piece);
        EXPECT_EQ(pieces, c.pieces) << c.name.toStdString();
    }
}

} // namespace
} // namespace vd::test
