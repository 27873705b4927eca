/*
 * Drives ListModel over a SQLite fixture. A whole selection is read one batch at a time as a
 * scrolled view or a direct fetchMore asks for more, and everyRow reads the list afresh without
 * growing the grid. A trailer row follows the rows, and a failed read shows one error and stops
 * further fetching. Ticks live in column 0.
 */
#include "ui/list_model.h"

#include "data/db_fixture.h"
#include "data/paged_members.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QTableView>

namespace vd::test {
namespace {

class ListModelTest : public DbFixture {
protected:
    void SetUp() override {
        open(Backend::Sqlite);
        // The model reports errors through the fixture's prompter, so tests can read back anything
        // it showed.
        model = std::make_unique<ListModel>(*dm, prompter);
        model->setHeadings({"序号", "卡号", "姓名"});
    }
    void TearDown() override {
        // The model is reset first, so it is gone before the fixture tears down the database it
        // was built on.
        model.reset();
        DbFixture::TearDown();
    }

    QStringList row(int r) const { return {model->text(r, 0), model->text(r, 1), model->text(r, 2)}; }
    // Calls next until it returns false, collecting each row it fills in.
    static QList<QStringList> drain(const NextRow& next) {
        QList<QStringList> rows;
        QStringList cells;
        while (next(cells))
            rows << cells;
        return rows;
    }

    ScriptedPrompter prompter;
    std::unique_ptr<ListModel> model;
};

TEST_F(ListModelTest, WholeSelectionIsReadAsTheViewScrollsToIt) {
    addMembers(*dm, 450, true);
    model->showWhole(members());
    ASSERT_EQ(model->rowCount(), ListModel::kBatch);
    EXPECT_EQ(row(0), QStringList({"1", "1", "会员1"}));
    EXPECT_TRUE(model->canFetchMore({}));

    QTableView view;
    view.setModel(model.get());
    view.resize(400, 300);
    view.show();
    view.scrollToBottom(); // reaching the end of the rows read asks for more
    QApplication::processEvents();
    // One scroll to the bottom triggers exactly one more batch.
    EXPECT_EQ(model->rowCount(), 2 * ListModel::kBatch);

    // Fetching until canFetchMore turns false reads every remaining member.
    while (model->canFetchMore({}))
        model->fetchMore({});
    ASSERT_EQ(model->rowCount(), 450);
    EXPECT_EQ(row(449), QStringList({"450", "450", "会员450"}));
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// An export reads the list afresh, all of it, however far the grid got, and
// keeps nothing; a page hands over just its rows, numbered as shown.
TEST_F(ListModelTest, EveryRowIsTheWholeListWithoutGrowingTheGrid) {
    addMembers(*dm, 450);
    model->showWhole(members(true));
    const QList<QStringList> all = drain(model->everyRow());
    ASSERT_EQ(all.size(), 450);
    // With members(true) the first row is card 450 numbered 1, so the numbering follows the order
    // read and not the card.
    EXPECT_EQ(all.front(), QStringList({"1", "450", "会员450"}));
    EXPECT_EQ(all.back(), QStringList({"450", "1", "会员1"}));
    EXPECT_EQ(model->rowCount(), ListModel::kBatch);

    PagedList pages(*dm);
    pages.start(members());
    pages.move(PagedList::Move::Next);
    // Moving Next from the start shows the second page, and its numbering starts at firstNumber(),
    // here 26.
    model->showRows(pages.rows(), pages.columns(), pages.firstNumber());
    const QList<QStringList> page = drain(model->everyRow());
    ASSERT_EQ(page.size(), 25);
    EXPECT_EQ(page.front(), QStringList({"26", "26", "会员26"}));
}

// A totals row stays after the rows, however many a whole selection has
// fetched so far, goes to the export last, and goes with the next rows shown.
TEST_F(ListModelTest, TrailerFollowsTheRowsIntoTheExport) {
    addMembers(*dm, 250);
    model->showWhole(members());
    model->setTrailer({"合计", "", "250"});
    // After the first batch the trailer already counts in rowCount, as one row past the data.
    ASSERT_EQ(model->rowCount(), ListModel::kBatch + 1);
    EXPECT_EQ(row(ListModel::kBatch), QStringList({"合计", "", "250"}));
    model->fetchMore({});
    // One more fetchMore reads the rest: 250 members, with the trailer moved down to row 250.
    ASSERT_EQ(model->rowCount(), 251);
    EXPECT_EQ(row(249), QStringList({"250", "250", "会员250"}));
    EXPECT_EQ(row(250), QStringList({"合计", "", "250"}));
    const QList<QStringList> all = drain(model->everyRow());
    ASSERT_EQ(all.size(), 251);
    EXPECT_EQ(all.back(), QStringList({"合计", "", "250"}));

    PagedList pages(*dm);
    pages.start(members());
    model->showRows(pages.rows(), pages.columns(), pages.firstNumber());
    model->setTrailer({"本页合计"});
    // A one-cell trailer is padded with empty cells to the three headings.
    EXPECT_EQ(drain(model->everyRow()).back(), QStringList({"本页合计", "", ""}));
    model->showRows(pages.rows(), pages.columns(), pages.firstNumber());
    // Showing rows again drops the trailer, leaving just the page's 25 rows.
    EXPECT_EQ(model->rowCount(), 25);
}

TEST_F(ListModelTest, FailedReadWhileScrollingIsShownOnceAndEndsTheList) {
    addMembers(*dm, 450);
    model->showWhole(members());
    // Renaming the table makes the next batch's query fail while the first batch stays shown.
    dm->exec(QStringLiteral("ALTER TABLE member RENAME TO member_gone"));
    model->fetchMore({});
    EXPECT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown().front().caption, QStringLiteral("错误"));
    // After the failure canFetchMore is false, so no view asks again and the error is not
    // repeated.
    EXPECT_FALSE(model->canFetchMore({}));
    EXPECT_EQ(model->rowCount(), ListModel::kBatch);
}

TEST_F(ListModelTest, TicksAreSetClearedAndInverted) {
    addMembers(*dm, 5);
    model->showWhole(members());
    model->setCheckable(true);
    EXPECT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable);
    // Only column 0 carries a check box.
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsUserCheckable);
    for (const int r : {0, 2, 4})
        ASSERT_TRUE(model->setData(model->index(r, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(model->checkedRows(), std::vector<int>({0, 2, 4}));
    model->invertChecks();
    EXPECT_EQ(model->checkedRows(), std::vector<int>({1, 3}));
    EXPECT_EQ(model->data(model->index(1, 0), Qt::CheckStateRole), Qt::Checked);
    model->setAllChecked(true);
    EXPECT_EQ(model->checkedRows().size(), 5u);
    model->setAllChecked(false);
    EXPECT_TRUE(model->checkedRows().empty());
}

} // namespace
} // namespace vd::test
