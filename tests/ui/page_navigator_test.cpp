/*
 * Drives a PageNavigator bound to a PagedList over a SQLite fixture and a three-column
 * QTableWidget, finding its controls by object name. Tests change pages as a user would, by
 * clicking the buttons or by typing into edtPageNO and emitting returnPressed. Messages meant for
 * the user go to a ScriptedPrompter, whose recorded texts and captions the tests compare.
 */
#include "ui/page_navigator.h"

#include "data/db_fixture.h"
#include "data/paged_members.h"
#include "support/scripted_prompter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace vd::test {
namespace {

class PageNavigatorTest : public DbFixture {
protected:
    // The list reads from the database that open() prepares, and the navigator takes the list,
    // grid and prompter, so they must be built in this order.
    void SetUp() override {
        open(Backend::Sqlite);
        grid.setColumnCount(3);
        list = std::make_unique<PagedList>(*dm);
        navigator = std::make_unique<PageNavigator>(*list, grid, prompter);
    }
    // The navigator goes first, then the list it works on, and both before the fixture's own
    // teardown runs.
    void TearDown() override {
        navigator.reset();
        list.reset();
        DbFixture::TearDown();
    }
    // When no widget has that name, a failure naming it is recorded in the output.
    template <typename T> T* child(const char* name) {
        T* w = navigator->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void enterPage(const QString& text) {
        auto* field = child<QLineEdit>("edtPageNO");
        field->setText(text);
        emit field->returnPressed();
    }

    std::unique_ptr<PagedList> list;
    QTableWidget grid;
    ScriptedPrompter prompter;
    std::unique_ptr<PageNavigator> navigator;
};

TEST_F(PageNavigatorTest, PanelHasItsControlsAndPreparedCaptions) {
    EXPECT_EQ(navigator->objectName(), QStringLiteral("pnl"));
    EXPECT_EQ(child<QPushButton>("btnFirst")->text(), QStringLiteral("<< 首页"));
    EXPECT_EQ(child<QPushButton>("btnPrior")->text(), QStringLiteral("< 上一页"));
    EXPECT_EQ(child<QPushButton>("btnNext")->text(), QStringLiteral("下一页 >"));
    EXPECT_EQ(child<QPushButton>("btnLast")->text(), QStringLiteral("末页 >>"));
    EXPECT_EQ(child<QLabel>("tip")->text(), QStringLiteral("共 0 页"));
    EXPECT_EQ(child<QLabel>("Label4")->text(), QStringLiteral("共有记录数:0"));
}

TEST_F(PageNavigatorTest, PagesThroughTheGridWithRunningNumbers) {
    // 60 rows at 25 a page give pages of 25, 25 and 10 rows, hence three pages and a full first
    // page.
    addMembers(*dm, 60);
    navigator->start(members());
    EXPECT_EQ(child<QLabel>("tip")->text(), QStringLiteral("共有 3 页"));
    EXPECT_EQ(child<QLabel>("Label4")->text(), QStringLiteral("共有记录数：60"));
    EXPECT_EQ(child<QLineEdit>("edtPageNO")->text(), QStringLiteral("1"));
    EXPECT_EQ(grid.rowCount(), 25);

    // A page past the end is clamped to the last page: 99 becomes 3, which holds rows 51 to 60.
    enterPage(QStringLiteral("99"));
    EXPECT_EQ(child<QLineEdit>("edtPageNO")->text(), QStringLiteral("3"));
    ASSERT_EQ(grid.rowCount(), 10);
    // Column 0 numbers the rows across pages, so the first row of page 3 reads 2 × 25 + 1 = 51.
    EXPECT_EQ(grid.item(0, 0)->text(), QStringLiteral("51"));
    EXPECT_EQ(grid.item(9, 0)->text(), QStringLiteral("60"));
    EXPECT_EQ(grid.item(9, 1)->text(), QStringLiteral("60"));
    EXPECT_EQ(grid.item(9, 2)->text(), QStringLiteral("会员60"));

    child<QPushButton>("btnPrior")->click();
    EXPECT_EQ(child<QLineEdit>("edtPageNO")->text(), QStringLiteral("2"));
    EXPECT_EQ(grid.item(0, 0)->text(), QStringLiteral("26"));

    // Text that is not an integer is reported through the prompter, and the grid stays on page 2.
    enterPage(QStringLiteral("x2"));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("'x2'不是有效的整数值")});
    EXPECT_EQ(grid.item(0, 0)->text(), QStringLiteral("26"));
}

TEST_F(PageNavigatorTest, PagingAfterAnUnpagedSearchIsRefused) {
    addMembers(*dm, 30);
    navigator->start(members());
    // listUnpaged shows all 30 rows at once: row 0 has running number 1, but its column 1 reads
    // 30.
    navigator->listUnpaged(members(true));
    EXPECT_EQ(grid.rowCount(), 30);
    EXPECT_EQ(grid.item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(grid.item(0, 1)->text(), QStringLiteral("30"));
    // Four button clicks plus the typed page make five refusals, all with the same text, and the
    // grid keeps all 30 rows.
    for (const char* name : {"btnFirst", "btnPrior", "btnNext", "btnLast"})
        child<QPushButton>(name)->click();
    enterPage(QStringLiteral("2"));
    EXPECT_EQ(prompter.texts(), QStringList(5, PagedList::refusalText()));
    EXPECT_EQ(prompter.shown().front().caption, QStringLiteral("信息提示"));
    EXPECT_EQ(grid.rowCount(), 30);
}

} // namespace
} // namespace vd::test
