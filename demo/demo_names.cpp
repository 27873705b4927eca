/*
 * Builds random Chinese personal names for demo members. A surname is drawn from one fixed table
 * and one or two given-name characters from another, and the name's pinyin initials are stored
 * with it. The caller's generator is the only source of randomness, so a generator seeded the same
 * way yields the same names in the same order.
 */
#include "demo/demo_names.h"

#include "util/pinyin.h"

#include <array>

namespace vd {

namespace {

struct Char {
    const char* text;
};

constexpr std::array<Char, 30> kSurnames{{
    {"王"}, {"李"}, {"张"}, {"刘"}, {"陈"}, {"杨"}, {"黄"}, {"赵"}, {"吴"}, {"周"},
    {"徐"}, {"孙"}, {"马"}, {"朱"}, {"胡"}, {"郭"}, {"何"}, {"高"}, {"林"}, {"罗"},
    {"郑"}, {"梁"}, {"谢"}, {"宋"}, {"唐"}, {"许"}, {"韩"}, {"冯"}, {"邓"}, {"曹"},
}};

constexpr std::array<Char, 40> kGiven{{
    {"伟"}, {"芳"}, {"娜"}, {"敏"}, {"静"}, {"丽"}, {"强"}, {"磊"}, {"军"}, {"洋"},
    {"勇"}, {"艳"}, {"杰"}, {"娟"}, {"涛"}, {"明"}, {"超"}, {"秀"}, {"霞"}, {"平"},
    {"刚"}, {"桂"}, {"英"}, {"华"}, {"玉"}, {"兰"}, {"红"}, {"建"}, {"文"}, {"辉"},
    {"鹏"}, {"婷"}, {"宇"}, {"欣"}, {"晨"}, {"浩"}, {"雪"}, {"琳"}, {"俊"}, {"佳"},
}};

// Draws an index uniformly from 0 to N - 1, so every entry of the table is equally likely.
template <std::size_t N> const Char& pick(const std::array<Char, N>& table, std::mt19937& random) {
    return table[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

} // namespace

DemoName randomName(std::mt19937& random) {
    DemoName result;
    const Char& surname = pick(kSurnames, random);
    result.name = QString::fromUtf8(surname.text);
    // A draw from 1 to 3 gives one given-name character only on 1 and two otherwise, so about a
    // third of names have two characters and the rest three.
    const int given = std::uniform_int_distribution<int>(1, 3)(random) == 1 ? 1 : 2;
    for (int i = 0; i < given; ++i) {
        const Char& c = pick(kGiven, random);
        result.name += QString::fromUtf8(c.text);
    }
    // The same initials the member form stores.
    result.py = pinyinInitials(result.name);
    return result;
}

} // namespace vd
