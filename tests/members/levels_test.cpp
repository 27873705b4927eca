/*
 * Tests the level lookups over memdenji and LevelEditor. getjibie picks a level from points,
 * getbili and getdiscount read a level's ratio and discount, and levelNames lists the levels. The
 * editor must run listall before it selects or removes by row. selectForChange fills a LevelInput
 * and remembers the selected name, and save() either adds a level or renames the remembered one.
 * save() returns a LevelOutcome with passed, message and focusName. Most suites run on both
 * backends.
 */
#include "members/level_rules.h"
#include "members/levels.h"

#include "data/db_fixture.h"
#include "member_rows.h"

namespace vd::test {
namespace {

using LevelLookup = DbTest;
VD_ON_BOTH_BACKENDS(LevelLookup);

// Thresholds are inclusive: with 0, 1000 and 5000, 999 points give 普通 and 1000 give 银卡. Points
// below every threshold, or no levels at all, give an empty name.
TEST_P(LevelLookup, PointsGiveTheHighestLevelReached) {
    struct Case {
        std::vector<std::pair<QString, double>> levels;
        double points;
        QString expected;
    };
    const std::vector<Case> cases = {
        {{{"普通", 0}, {"银卡", 1000}, {"金卡", 5000}}, 999, "普通"},
        {{{"普通", 0}, {"银卡", 1000}, {"金卡", 5000}}, 1000, "银卡"},
        {{{"普通", 0}, {"银卡", 1000}, {"金卡", 5000}}, 6000, "金卡"},
        // Stored order does not matter, only the thresholds.
        {{{"金卡", 5000}, {"普通", 0}, {"银卡", 1000}}, 4999, "银卡"},
        // Thresholds may carry decimals.
        {{{"A", 99.5}, {"B", 100.5}}, 100, "A"},
        {{{"低", 100}, {"高", 500}}, 50, ""},
        {{}, 50, ""},
    };
    for (const Case& c : cases) {
        setLevels(*dm, c.levels);
        EXPECT_EQ(getjibie(*dm, c.points), c.expected) << c.points;
    }
}

TEST_P(LevelLookup, DiscountAndRatioOfALevel) {
    // A damaged discount (empty, 0, negative) must never sell for nothing: no
    // discount. A damaged ratio earns no points (the sale cannot divide by it);
    // only a level that does not exist gives the neutral ratio 1, not the
    // editor's default 10.
    struct Case {
        QString name;
        QVariant n2, n3;
        double ratio, discount;
    };
    // In the 空 row, QVariant() inserts NULL for both n2 and n3.
    const std::vector<Case> cases = {
        {"银卡", 8, 0.95, 8, 0.95},
        {"空", QVariant(), QVariant(), 0, 1},
        {"零", 0, 0, 0, 1},
        {"负", -3, -0.5, 0, 1},
    };
    // Clears the seeded levels so only these four rows exist.
    dm->exec("DELETE FROM memdenji");
    for (const Case& c : cases)
        dm->exec("INSERT INTO memdenji (jibie, n1, n2, n3) VALUES (?, 0, ?, ?)", {c.name, c.n2, c.n3});

    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(getbili(*dm, c.name), c.ratio) << c.name.toStdString();
        EXPECT_DOUBLE_EQ(getdiscount(*dm, c.name), c.discount) << c.name.toStdString();
    }
    // Names are trimmed before lookup, and an unknown or empty name gives 1 for both values.
    EXPECT_DOUBLE_EQ(getdiscount(*dm, " 银卡 "), 0.95);
    EXPECT_DOUBLE_EQ(getbili(*dm, " 银卡 "), 8);
    EXPECT_DOUBLE_EQ(getdiscount(*dm, "铜卡"), 1);
    EXPECT_DOUBLE_EQ(getbili(*dm, "铜卡"), 1);
    EXPECT_DOUBLE_EQ(getdiscount(*dm, ""), 1);
    EXPECT_DOUBLE_EQ(getbili(*dm, ""), 1);
}

// Names come back in stored order, not sorted by threshold.
TEST_P(LevelLookup, NamesInStoredOrder) {
    setLevels(*dm, {{"金卡", 5000}, {"普通", 0}, {"银卡", 1000}});
    EXPECT_EQ(levelNames(*dm), QStringList({"金卡", "普通", "银卡"}));
}

class LevelRename : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Stops early when the base setup skipped this backend or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        setLevels(*dm, {{"普通", 0}, {"银卡", 1000}});
        addMember(*dm, "1", {{"memdeji", "银卡"}});
        addMember(*dm, "2", {{"memdeji", "普通"}});
        addMember(*dm, "3", {{"memdeji", "银卡"}});
        editor = std::make_unique<LevelEditor>(*dm);
        editor->listall();
        // Row 1 is 银卡; this fills input with it and makes 银卡 the name the editor will change.
        ASSERT_TRUE(editor->selectForChange(1, input).passed);
    }

    std::unique_ptr<LevelEditor> editor;
    LevelInput input;
};
VD_ON_BOTH_BACKENDS(LevelRename);

// The padded new name is trimmed. Members 1 and 3 follow the rename while member 2, at 普通, does
// not.
TEST_P(LevelRename, MovesOnlyThatLevelsMembers) {
    EXPECT_EQ(input.name, "银卡");
    EXPECT_EQ(input.n1, 1000);
    input.name = " 白金卡 ";
    input.n3 = 0.8;
    const LevelOutcome outcome = editor->save(input);
    EXPECT_TRUE(outcome.passed);
    EXPECT_EQ(outcome.message, "修改完毕");

    EXPECT_EQ(levelNames(*dm), QStringList({"普通", "白金卡"}));
    EXPECT_DOUBLE_EQ(getdiscount(*dm, "白金卡"), 0.8);
    EXPECT_EQ(memberLevel(*dm, "1"), "白金卡");
    EXPECT_EQ(memberLevel(*dm, "2"), "普通");
    EXPECT_EQ(memberLevel(*dm, "3"), "白金卡");

    // The editor still remembers the old name: a second save finds nothing to change.
    input.n3 = 0.7;
    EXPECT_EQ(editor->save(input).message, "无法修改，数据库中找不到原记录");
    EXPECT_DOUBLE_EQ(getdiscount(*dm, "白金卡"), 0.8);
}

TEST_P(LevelRename, KeepingTheNameChangesTheNumbers) {
    input.n2 = 5;
    EXPECT_EQ(editor->save(input).message, "修改完毕");
    EXPECT_DOUBLE_EQ(getbili(*dm, "银卡"), 5);
    EXPECT_EQ(memberLevel(*dm, "1"), "银卡");
}

// After row 0 is deleted, saving the unchanged name is not treated as a clash.
TEST_P(LevelRename, DeletingAnotherLevelMeanwhileDoesNotMakeItsOwnNameADuplicate) {
    editor->remove(0);
    EXPECT_EQ(editor->save(input).message, "修改完毕");
}

// A trigger makes every member update fail, using SQLite or plpgsql syntax to suit the backend.
// The save throws and the level keeps its old name, so the rename and the member update succeed or
// fail together.
TEST_P(LevelRename, FailedMemberUpdateLeavesTheLevelAsItWas) {
    if (isSqlite()) {
        dm->exec("CREATE TRIGGER refuse BEFORE UPDATE ON member BEGIN SELECT RAISE(ABORT, 'refused'); END");
    } else {
        dm->exec("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
                 "LANGUAGE plpgsql");
        dm->exec("CREATE TRIGGER refuse BEFORE UPDATE ON member FOR EACH ROW EXECUTE FUNCTION refuse()");
    }
    input.name = "白金卡";
    EXPECT_THROW(editor->save(input), DbError);
    EXPECT_EQ(levelNames(*dm), QStringList({"普通", "银卡"}));
    EXPECT_EQ(memberLevel(*dm, "1"), "银卡");
}

class LevelChecks : public DbFixture {
protected:
    void SetUp() override { open(Backend::Sqlite); }
};

// Ratios must be above 0. Discounts must lie between 0.01 and 1 inclusive; 1.01 and 0 are refused.
// A blank name asks for focus on the name field. No refused input changes the stored levels.
TEST_F(LevelChecks, RefusesNumbersASaleCannotUse) {
    LevelEditor editor(*dm);
    editor.listall();
    const QStringList before = levelNames(*dm);
    const auto refusal = [&](LevelInput input) { return editor.save(input).message; };
    EXPECT_EQ(refusal({" ", 0, 10, 1}), "会员等级不能为空");
    EXPECT_TRUE(editor.save({"", 0, 10, 1}).focusName);
    EXPECT_EQ(refusal({"A", 0, 10, 1.01}), "折扣比率不能>1,1表示不打折");
    EXPECT_EQ(refusal({"A", 0, 10, 0}), "折扣比率不能小于0.01");
    EXPECT_EQ(refusal({"A", 0, 0, 1}), "积分兑换比例必须大于0");
    EXPECT_EQ(refusal({"A", 0, -2, 1}), "积分兑换比例必须大于0");
    EXPECT_EQ(levelNames(*dm), before);
}

} // namespace
} // namespace vd::test
