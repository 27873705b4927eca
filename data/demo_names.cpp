/*
 * Builds random Chinese names for demo data by drawing a surname and one or two given-name
 * characters from fixed tables. Each character is paired with its pinyin initial, so the name and
 * its initials grow together. The caller's generator supplies every random draw, so a fixed seed
 * repeats the same names.
 */
#include "data/demo_names.h"

#include <array>

namespace vd {

namespace {

// One UTF-8 character and its upper-case pinyin initial.
struct Char {
    const char* text;
    char initial;
};

constexpr std::array<Char, 30> kSurnames{{
    {"王", 'W'}, {"李", 'L'}, {"张", 'Z'}, {"刘", 'L'}, {"陈", 'C'}, {"杨", 'Y'}, {"黄", 'H'}, {"赵", 'Z'},
    {"吴", 'W'}, {"周", 'Z'}, {"徐", 'X'}, {"孙", 'S'}, {"马", 'M'}, {"朱", 'Z'}, {"胡", 'H'}, {"郭", 'G'},
    {"何", 'H'}, {"高", 'G'}, {"林", 'L'}, {"罗", 'L'}, {"郑", 'Z'}, {"梁", 'L'}, {"谢", 'X'}, {"宋", 'S'},
    {"唐", 'T'}, {"许", 'X'}, {"韩", 'H'}, {"冯", 'F'}, {"邓", 'D'}, {"曹", 'C'},
}};

constexpr std::array<Char, 40> kGiven{{
    {"伟", 'W'}, {"芳", 'F'}, {"娜", 'N'}, {"敏", 'M'}, {"静", 'J'}, {"丽", 'L'}, {"强", 'Q'}, {"磊", 'L'},
    {"军", 'J'}, {"洋", 'Y'}, {"勇", 'Y'}, {"艳", 'Y'}, {"杰", 'J'}, {"娟", 'J'}, {"涛", 'T'}, {"明", 'M'},
    {"超", 'C'}, {"秀", 'X'}, {"霞", 'X'}, {"平", 'P'}, {"刚", 'G'}, {"桂", 'G'}, {"英", 'Y'}, {"华", 'H'},
    {"玉", 'Y'}, {"兰", 'L'}, {"红", 'H'}, {"建", 'J'}, {"文", 'W'}, {"辉", 'H'}, {"鹏", 'P'}, {"婷", 'T'},
    {"宇", 'Y'}, {"欣", 'X'}, {"晨", 'C'}, {"浩", 'H'}, {"雪", 'X'}, {"琳", 'L'}, {"俊", 'J'}, {"佳", 'J'},
}};

// Uniform over all N entries, indices 0 to N-1.
template <std::size_t N> const Char& pick(const std::array<Char, N>& table, std::mt19937& random) {
    return table[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

} // namespace

DemoName randomName(std::mt19937& random) {
    DemoName result;
    const Char& surname = pick(kSurnames, random);
    result.name = QString::fromUtf8(surname.text);
    result.py = QChar::fromLatin1(surname.initial);
    // A draw of 1 out of 1–3 gives one given character one time in three, two otherwise; e.g. "李"
    // with "芳" and "明" gives "李芳明" and "LFM".
    const int given = std::uniform_int_distribution<int>(1, 3)(random) == 1 ? 1 : 2;
    for (int i = 0; i < given; ++i) {
        const Char& c = pick(kGiven, random);
        result.name += QString::fromUtf8(c.text);
        result.py += QChar::fromLatin1(c.initial);
    }
    return result;
}

} // namespace vd
