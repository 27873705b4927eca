#include "support/scripted_prompter.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

TEST(ScriptedPrompter, AnswersInOrderAndRecordsEveryText) {
    vd::test::ScriptedPrompter p;
    p.yes().answer("42").no();
    p.info("保存成功");
    EXPECT_TRUE(p.confirm("信息确认", "确定吗?"));
    EXPECT_EQ(p.input("输入", "数量", {}, false), QString("42"));
    EXPECT_FALSE(p.confirm("删除确认", "删除吗?"));
    EXPECT_EQ(p.texts(), QStringList({"保存成功", "确定吗?", "数量", "删除吗?"}));
    EXPECT_EQ(p.shown().front().caption, "信息提示");
    EXPECT_EQ(p.unused(), 0u);
}

TEST(ScriptedPrompter, CancelledInputAndDialogs) {
    vd::test::ScriptedPrompter p;
    p.cancel().cancel().answer("/tmp/a.xls");
    EXPECT_FALSE(p.input("输入", "数量", {}, false).has_value());
    EXPECT_EQ(p.folder("选择目录", {}), QString());
    EXPECT_EQ(p.saveFile("导出", {}, {}), QString("/tmp/a.xls"));
}

// A script and the questions asked must match both ways: a question without an
// answer fails the test, and so does an answer no question took.
TEST(ScriptedPrompter, ScriptThatDoesNotMatchTheQuestionsFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            vd::test::ScriptedPrompter p;
            p.confirm("删除确认", "删除吗?");
        },
        "unscripted question");
    EXPECT_NONFATAL_FAILURE(
        {
            vd::test::ScriptedPrompter p;
            p.yes().answer("/tmp/a.xls");
            p.confirm("删除确认", "删除吗?");
        },
        "1 scripted answer(s) never asked for");
}

} // namespace
