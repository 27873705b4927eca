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

} // namespace
