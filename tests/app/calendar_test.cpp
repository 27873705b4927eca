#include "app/lunar.h"

#include <gtest/gtest.h>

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

} // namespace
