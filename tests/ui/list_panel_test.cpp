/*
 * Drives ListPanel with an output that records what it is sent. The show-all check box switches
 * selections between paged and whole display and hides the paging bar. Export and print send the
 * headings and then every row that the output pulls through NextRow.
 */
#include "ui/list_panel.h"

#include "data/db_fixture.h"
#include "data/paged_members.h"
#include "support/scripted_prompter.h"
#include "ui/list_model.h"

#include <QCheckBox>
#include <QTableView>

namespace vd::test {
namespace {

// Keeps what the panel sends to export and print.
class RecordingOutput final : public ListOutput {
public:
    void exportRows(const QStringList& headings, const NextRow& next) override {
        // Each call starts a fresh list with the headings row, so only the latest export or print
        // is kept.
        exported = {headings};
        QStringList cells;
        while (next(cells))
            exported << cells;
    }
    void printRows(const QString& title, const QStringList& headings, const NextRow& next) override {
        printedTitle = title;
        // Print records its rows through exportRows, so tests check exported in both cases.
        exportRows(headings, next);
    }

    QList<QStringList> exported; // headings first
    QString printedTitle;
};

class ListPanelTest : public DbFixture {
protected:
    void SetUp() override {
        open(Backend::Sqlite);
        ListPanel::Options options;
        // The test finds the show-all box by the object name given here.
        options.showAllName = QStringLiteral("CheckBox1");
        panel = std::make_unique<ListPanel>(*dm, prompter, output, options);
        panel->setColumns({{"序号", 60}, {"卡号"}, {"姓名", 80}});
    }
    void TearDown() override {
        panel.reset();
        DbFixture::TearDown();
    }
    // "pnl" is the object name of the paging bar inside the panel.
    QWidget* pagingPanel() const { return panel->findChild<QWidget*>(QStringLiteral("pnl")); }

    ScriptedPrompter prompter;
    RecordingOutput output;
    std::unique_ptr<ListPanel> panel;
};

TEST_F(ListPanelTest, ShowAllListsSelectionsWholeAndHidesThePaging) {
    addMembers(*dm, 30);
    panel->showSelection(members(), 1, QStringLiteral("普通会员"));
    EXPECT_EQ(panel->pages().mytotal(), 30);
    // Thirty members in pages of 25 show 25 rows, with a paging total of 30.
    EXPECT_EQ(panel->model().rowCount(), 25);
    EXPECT_FALSE(pagingPanel()->isHidden());

    panel->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
    // Ticking the box hides the paging bar at once, before any new selection is shown.
    EXPECT_TRUE(pagingPanel()->isHidden());
    panel->showSelection(members(), 1, QStringLiteral("普通会员"));
    EXPECT_TRUE(panel->model().showsWhole());
    EXPECT_EQ(panel->model().rowCount(), 30);
    // A whole list leaves the paging total at 0 but keeps the key passed with the selection.
    EXPECT_EQ(panel->pages().mytotal(), 0);
    EXPECT_EQ(panel->pages().nowkey(), QStringLiteral("普通会员"));

    panel->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(false);
    EXPECT_FALSE(pagingPanel()->isHidden());
}

// A whole list goes out in full, read again from the database, though the grid
// has only read its first rows; a page goes out as shown.
TEST_F(ListPanelTest, ExportAndPrintSendTheWholeListNotJustTheRowsRead) {
    addMembers(*dm, 450);
    panel->showWhole(members());
    // The grid has read only part of the 450 rows when the export runs.
    ASSERT_LT(panel->model().rowCount(), 450);
    panel->exportList();
    // 451 lines: the headings and all 450 members, read again from the database.
    ASSERT_EQ(output.exported.size(), 451);
    EXPECT_EQ(output.exported.front(), QStringList({"序号", "卡号", "姓名"}));
    EXPECT_EQ(output.exported.back(), QStringList({"450", "450", "会员450"}));

    panel->showPaged(members());
    panel->printList(QStringLiteral("会员列表"));
    EXPECT_EQ(output.printedTitle, QStringLiteral("会员列表"));
    // The printed page holds the headings and its 25 rows.
    ASSERT_EQ(output.exported.size(), 26);
    EXPECT_EQ(output.exported.back(), QStringList({"25", "25", "会员25"}));
    EXPECT_TRUE(prompter.texts().isEmpty());
}

} // namespace
} // namespace vd::test
