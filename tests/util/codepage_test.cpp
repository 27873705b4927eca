#include "util/codepage.h"

#include <gtest/gtest.h>

namespace {

TEST(Codepage, ChineseTextRoundTripsThroughCodePage936) {
    const QByteArray ansi = vd::toAnsi(QStringLiteral("王小明 VIP会员"));
    EXPECT_EQ(ansi, QByteArray("\xCD\xF5\xD0\xA1\xC3\xF7 VIP\xBB\xE1\xD4\xB1"));
    EXPECT_EQ(vd::fromAnsi(ansi), QStringLiteral("王小明 VIP会员"));
}

TEST(Codepage, KnownDoubleByteCodes) {
    EXPECT_EQ(vd::toAnsi(QStringLiteral("寻")), QByteArray("\xD1\xB0"));
    EXPECT_EQ(vd::toAnsi(QStringLiteral("哦")), QByteArray("\xC5\xB6"));
}

TEST(Codepage, UnmappableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(vd::toAnsi(QStringLiteral("a😀b")), QByteArray("a?b"));
    // Tag characters, which the system converter would drop silently.
    EXPECT_EQ(vd::toAnsi(QString::fromUcs4(U"a\U000E0000\U00020000\U000E007Fb")), QByteArray("a???b"));
    EXPECT_EQ(vd::toAnsi(QString()), QByteArray());
    EXPECT_EQ(vd::fromAnsi(QByteArray("ok\xFF")), QStringLiteral("ok\uFFFD"));
}

// Files come in code page 936 or in UTF-8 with or without a byte order mark.
// Bytes valid in both are code page 936 when the UTF-8 reading holds characters
// code page 936 has not and the code page 936 reading is clean: "一" saved in
// code page 936 is D2 BB, UTF-8 for the Cyrillic "һ".
TEST(Codepage, FileTextInEitherEncoding) {
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
        bool ansi;
    } cases[] = {
        {"code page 936 that is also UTF-8", QByteArray("title=\xD2\xBB\r\n"), QStringLiteral("title=一\r\n"),
         true},
        {"code page 936, not UTF-8", vd::toAnsi(QStringLiteral("消费清单")), QStringLiteral("消费清单"),
         true},
        {"UTF-8", QStringLiteral("消费清单一").toUtf8(), QStringLiteral("消费清单一"), false},
        {"UTF-8 with byte order mark", "\xEF\xBB\xBF" + QStringLiteral("一").toUtf8(), QStringLiteral("一"),
         false},
        {"UTF-16 with byte order mark", QByteArray("\xFF\xFE\x00\x4E", 4), QStringLiteral("一"), false},
        // Code page 936 cannot hold the won sign, and the bytes are no clean
        // code page 936 either: UTF-8 it stays.
        {"UTF-8 beyond code page 936", QStringLiteral("价格₩5").toUtf8(), QStringLiteral("价格₩5"), false},
        {"plain ASCII", QByteArray("left=3"), QStringLiteral("left=3"), false},
        {"empty", QByteArray(), QString(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vd::decodeText(c.bytes), c.text) << c.name;
        EXPECT_EQ(vd::isAnsiText(c.bytes), c.ansi) << c.name;
    }
    EXPECT_TRUE(vd::fitsAnsi(QStringLiteral("王小明 VIP")));
    EXPECT_FALSE(vd::fitsAnsi(QStringLiteral("һ")));
    EXPECT_FALSE(vd::fitsAnsi(QString::fromUcs4(U"a\U000E0001")));
}

} // namespace
