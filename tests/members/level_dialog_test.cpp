/*
 * Drives LevelDialog through its child widgets, found by object name. A ScriptedPrompter records
 * every message and answers questions from a queue. SetUp seeds the levels 普通 and VIP and a member
 * at VIP. It then calls startNewLevel before reloadLevels, so the editor shows its defaults and
 * the grid ag1 lists the levels. The tests fill Edit1 and re1–re3, click ToolButton2 to add,
 * ToolButton3 to load the selected row, sb1 to save a change and ToolButton1 to delete. They then
 * check the prompts, the grid and the database.
 */
#include "members/level_dialog.h"

#include "data/db_fixture.h"
#include "member_rows.h"
#include "members/levels.h"
#include "support/case_names.h"
#include "support/scripted_prompter.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTableWidget>

namespace vd::test {
namespace {

class LevelDialogTest : public DbFixture {
protected:
    void SetUp() override {
        open(Backend::Sqlite);
        setLevels(*dm, {{"普通", 0}, {"VIP", 1000}});
        addMember(*dm, "1", {{"memdeji", "VIP"}});
        dialog = std::make_unique<vd::LevelDialog>(*dm, prompter);
        dialog->startNewLevel();
        dialog->reloadLevels();
    }

    template <typename T> T* child(const QString& name) const {
        T* widget = dialog->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    void fill(const QString& name, double n1, double n2, double n3) const {
        child<QLineEdit>("Edit1")->setText(name);
        child<QDoubleSpinBox>("re1")->setValue(n1);
        child<QDoubleSpinBox>("re2")->setValue(n2);
        child<QDoubleSpinBox>("re3")->setValue(n3);
    }
    void click(const QString& name) const { child<QAbstractButton>(name)->click(); }
    void selectRow(int row) const { child<QTableWidget>("ag1")->setCurrentCell(row, 1); }
    // Column 1 of the grid holds the level name. A cell with no item reads as an empty string.
    QStringList gridNames() const {
        const auto* grid = child<QTableWidget>("ag1");
        QStringList names;
        for (int row = 0; row < grid->rowCount(); ++row)
            names << (grid->item(row, 1) ? grid->item(row, 1)->text() : QString());
        return names;
    }
    bool sb1Shown() const { return !child<QAbstractButton>("sb1")->isHidden(); }

    ScriptedPrompter prompter;
    std::unique_ptr<vd::LevelDialog> dialog;
};

struct Refusal {
    const char* why;
    const char* name;
    double n1, n2, n3;
    const char* text;
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.why;
}

class LevelDialogRefusal : public LevelDialogTest, public ::testing::WithParamInterface<Refusal> {};

// A refused add shows exactly one message and leaves the stored levels as they were.
TEST_P(LevelDialogRefusal, WritesNothing) {
    const Refusal& r = GetParam();
    fill(QString::fromUtf8(r.name), r.n1, r.n2, r.n3);
    click("ToolButton2");
    EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(r.text)});
    EXPECT_EQ(levelNames(*dm), QStringList({"普通", "VIP"}));
}

// " VIP " is trimmed and equals the existing VIP, so it is refused. An entry that differs only in
// letter case is accepted, as the next test shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelDialogRefusal,
    ::testing::Values(Refusal{"BlankName", "  ", 0, 10, 1, "会员等级不能为空"},
                      Refusal{"RateAboveOne", "金卡", 0, 10, 1.5, "折扣比率不能>1,1表示不打折"},
                      Refusal{"NoMoneyPerPoint", "金卡", 0, 0, 1, "积分兑换比例必须大于0"},
                      Refusal{"ExistingName", " VIP ", 0, 10, 1, "该会员等级已存在，请换名"}),
    [](const auto& info) { return std::string(info.param.why); });

// sb1 stays hidden until a row is loaded for change. The new row shows "3" in column 0 and 0.88 in
// column 4. With thresholds 0, 1000 and 3000, 3000 points now reach vip. The editor then resets to
// an empty name, 10 and 1.
TEST_F(LevelDialogTest, AddsALevelThatDiffersOnlyInCaseAndStartsAfresh) {
    EXPECT_TRUE(child<QAbstractButton>("sb1")->isHidden());
    fill(" vip ", 3000, 4, 0.88);
    click("ToolButton2");
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(gridNames(), QStringList({"普通", "VIP", "vip"}));
    EXPECT_EQ(child<QTableWidget>("ag1")->item(2, 0)->text(), "3");
    EXPECT_EQ(child<QTableWidget>("ag1")->item(2, 4)->text(), "0.88");
    EXPECT_DOUBLE_EQ(levelDiscount(*dm, "vip"), 0.88);
    EXPECT_EQ(levelForPoints(*dm, 3000), "vip");
    // The editor is ready for the next level.
    EXPECT_EQ(child<QLineEdit>("Edit1")->text(), "");
    EXPECT_EQ(child<QDoubleSpinBox>("re2")->value(), 10);
    EXPECT_EQ(child<QDoubleSpinBox>("re3")->value(), 1);
}

// Loading row 1 fills the editor with VIP and 1000 and shows sb1. A duplicate name is refused and
// sb1 stays shown. A valid rename hides sb1 and moves member 1 to the new name.
TEST_F(LevelDialogTest, RenameWithSb1MovesTheMembersAndHidesTheButton) {
    selectRow(1);
    click("ToolButton3");
    EXPECT_EQ(child<QLineEdit>("Edit1")->text(), "VIP");
    EXPECT_EQ(child<QDoubleSpinBox>("re1")->value(), 1000);
    EXPECT_TRUE(sb1Shown());

    child<QLineEdit>("Edit1")->setText("普通");
    click("sb1");
    EXPECT_EQ(prompter.last(), "该会员等级已存在，请换名");
    EXPECT_TRUE(sb1Shown());

    child<QLineEdit>("Edit1")->setText("钻石");
    click("sb1");
    EXPECT_EQ(prompter.last(), "修改完毕");
    EXPECT_FALSE(sb1Shown());
    EXPECT_EQ(gridNames(), QStringList({"普通", "钻石"}));
    EXPECT_EQ(memberLevel(*dm, "1"), "钻石");
}

TEST_F(LevelDialogTest, BlankRowCannotBeChangedOrDeleted) {
    // With no levels the grid shows a single blank row, and both change and delete refuse it.
    setLevels(*dm, {});
    dialog->reloadLevels();
    EXPECT_EQ(gridNames(), QStringList({""}));
    selectRow(0);
    click("ToolButton3");
    click("ToolButton1");
    EXPECT_EQ(prompter.texts(), QStringList({"选定行数据为空，无法修改", "选定行数据为空，无法删除"}));
    EXPECT_FALSE(sb1Shown());
}

TEST_F(LevelDialogTest, DeleteAsksFirstAndLeavesTheMembersLevelText) {
    selectRow(1);
    // Answers are queued: the first delete is declined and the second confirmed. Deleting does not
    // touch the level text stored on members.
    prompter.no().yes();
    click("ToolButton1");
    EXPECT_EQ(levelNames(*dm), QStringList({"普通", "VIP"}));
    click("ToolButton1");
    EXPECT_EQ(levelNames(*dm), QStringList({"普通"}));
    EXPECT_EQ(gridNames(), QStringList({"普通"}));
    ASSERT_EQ(prompter.shown().size(), 2u);
    EXPECT_EQ(prompter.shown().front().caption, "信息确认");
    EXPECT_EQ(prompter.shown().front().text, "确定要删除选中行的数据信息吗?");
    EXPECT_EQ(memberLevel(*dm, "1"), "VIP");
}

} // namespace
} // namespace vd::test
