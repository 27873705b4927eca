#include "util/input_text.h"

#include <gtest/gtest.h>

namespace {

QString units(std::initializer_list<char16_t> codes) {
    QString text;
    for (const char16_t code : codes)
        text += QChar(code);
    return text;
}

TEST(WellFormedText, NulAndLoneSurrogatesAreNotWellFormed) {
    const struct {
        QString text;
        bool wellFormed;
    } cases[] = {
        {QString(), true},
        {QStringLiteral("张三 O'Brien %_\\\\"), true},
        {QStringLiteral("😀"), true},                  // a surrogate pair
        {QStringLiteral("\uFFFD\u200F\u202E"), true}, // odd, but characters
        {units({u'a', 0, u'b'}), false},              // NUL inside
        {units({0}), false},                          // NUL alone
        {units({0xD83D}), false},                     // high surrogate at the end
        {units({0xD83D, u'a'}), false},               // high surrogate before a letter
        {units({0xDE00, 0xD83D}), false},             // the pair the wrong way round
        {units({u'a', 0xDE00}), false},               // low surrogate alone
        {units({0xD83D, 0xDE00, 0xDE00}), false},     // a pair and a stray low half
    };
    for (const auto& c : cases)
        EXPECT_EQ(vd::isWellFormedText(c.text), c.wellFormed) << c.text.toStdU32String().size();
}

} // namespace
