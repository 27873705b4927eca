/*
 * Checks that readGrid copies only visible columns, in on-screen order, and only visible rows,
 * with a missing cell read as empty text. It also checks how columnWidths measures characters per
 * column.
 */
#include "reports/grid_table.h"

#include <QHeaderView>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

TEST(ReadGrid, TakesVisibleColumnsInShownOrderAndVisibleRows) {
    QTableWidget grid(3, 4);
    grid.setHorizontalHeaderLabels({"序号", "卡号", "内部", "姓名"});
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            grid.setItem(r, c, new QTableWidgetItem(QStringLiteral("%1-%2").arg(r).arg(c)));
    grid.item(1, 3)->setText("王小明\n李四");
    delete grid.takeItem(2, 1); // an empty cell
    grid.setColumnHidden(2, true);
    grid.horizontalHeader()->moveSection(3, 1); // 姓名 dragged before 卡号
    grid.setRowHidden(0, true);

    const vd::GridTable table = vd::readGrid(grid);
    EXPECT_EQ(table.headings, QStringList({"序号", "姓名", "卡号"}));
    ASSERT_EQ(table.rows.size(), 2);
    EXPECT_EQ(table.rows[0], QStringList({"1-0", "王小明\n李四", "1-1"}));
    EXPECT_EQ(table.rows[1], QStringList({"2-0", "2-3", ""}));
}

TEST(ColumnWidths, WideCharactersCountTwiceAndLinesSeparately) {
    const vd::GridTable table{{"序号", "姓名"}, {{"1", "王小明王小明王小明\nab"}, {"123456789012345"}}};
    // Each width is the column's longest line plus one. Fifteen digits give 16, and nine wide
    // characters count 18, giving 19. With 8 and 12 passed, both widths come out at 12.
    EXPECT_EQ(vd::columnWidths(table), QList<int>({16, 19}));
    EXPECT_EQ(vd::columnWidths(table, 8, 12), QList<int>({12, 12}));
}

} // namespace
