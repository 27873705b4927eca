#include "app/lunar.h"

#include <clocale>
#include <gtest/gtest.h>
#include <malloc.h>
#include <string>

namespace {

struct LunarCase {
    QDate date;
    const char* day;
    const char* festival;
};

TEST(Lunar, FestivalsAndSolarTerms) {
    const LunarCase cases[] = {
        {QDate(2024, 2, 10), "初一", "春节"},  {QDate(2024, 9, 17), "十五", "中秋"},
        {QDate(2024, 6, 10), "初五", "端午"},  {QDate(2024, 4, 4), "廿六", "清明"},
        {QDate(2024, 12, 21), "廿一", "冬至"}, {QDate(2026, 12, 16), "初八", ""},
    };
    for (const LunarCase& c : cases) {
        const vd::LunarDay d = vd::lunarDay(c.date);
        ASSERT_TRUE(d.valid) << c.date.toString().toStdString();
        EXPECT_EQ(d.day, QString::fromUtf8(c.day)) << c.date.toString().toStdString();
        EXPECT_TRUE(d.festival.contains(QString::fromUtf8(c.festival))) << d.festival.toStdString();
    }
    EXPECT_EQ(vd::lunarDay(QDate(2024, 2, 10)).year, "甲辰龙年");
    EXPECT_EQ(vd::lunarDay(QDate(2024, 2, 10)).cellText(), "春节");
    EXPECT_EQ(vd::lunarDay(QDate(2026, 12, 16)).cellText(), "初八");
}

// A machine without a locale (LANG unset) runs with the "C" character type;
// the names must still come out in Chinese rather than as "?".
TEST(Lunar, ChineseNamesWithoutALocale) {
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C");
    const vd::LunarDay d = vd::lunarDay(QDate(2024, 3, 10));
    std::setlocale(LC_CTYPE, saved.c_str());
    EXPECT_EQ(d.year, "甲辰龙年");
    EXPECT_EQ(d.month, "二月");
    EXPECT_EQ(d.day, "初一");
}

// The calendar looks up every cell it paints, so nothing may stay behind.
TEST(Lunar, LookupsLeaveNothingAllocated) {
    const auto lookups = [](int count) {
        for (int i = 0; i < count; ++i)
            vd::lunarDay(QDate(2024, 1, 1).addDays(i % 400));
    };
    lookups(400); // the library's own tables and caches
    const std::size_t before = mallinfo2().uordblks;
    lookups(2000);
    const std::size_t after = mallinfo2().uordblks;
    EXPECT_LT(after > before ? after - before : 0, std::size_t{100'000});
}

} // namespace
