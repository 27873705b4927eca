/*
 * Tests the spreadsheet export: the file name the user types, the messages the export shows, and
 * the files it writes or refuses to write. Each test answers the save dialog through a
 * ScriptedPrompter, calls exportGrid, exportRows or writeWorkbook, then reads the written file
 * back with the readers of readers.h and compares it with asRead of the grid. ExportTest gives
 * every test its own temporary folder, and files() lists that folder, so a test can show that a
 * refused or failed export leaves no file and keeps an earlier one. WorkbookContent runs the same
 * contents once as .xls and once as .xlsx.
 */
#include "reports/spreadsheet_export.h"

#include "data/db_error.h"
#include "readers.h"
#include "reports/grid_table.h"
#include "reports/row_stream.h"
#include "support/case_names.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using vd::GridTable;

// The save dialog's caption, and the start of the message shown after a successful export, which
// ends with the saved path in native separators; tests compare against both exactly.
const QString kCaption = QStringLiteral("请输入您要保存的EXCEL文件名");
const QString kDone = QStringLiteral("导出完毕，导出文件保存在");

// A small member list as a screen shows it: running numbers, Chinese names, a
// totals row with empty cells.
GridTable memberGrid() {
    // The totals row has empty cells in its middle, not at its end, so they come back as empty
    // texts and asRead keeps them.
    return {{"序号", "会员卡号", "姓名", "余额"},
            {{"1", "0001", "王小明", "100.5"}, {"2", "0002", "李四", "0"}, {"合计", "", "", "100.5"}}};
}

// Every cell read back, as the grid's text: the headings, then the rows.
QList<QStringList> asRead(const GridTable& table) {
    // The headings are kept as they are, and only the rows are trimmed; every heading in these
    // tests is non-empty.
    QList<QStringList> rows{table.headings};
    // Each row is taken as a copy because it is trimmed here: a reader drops the trailing empty
    // cells, so {"2", "", "tab\there"} keeps its middle cell, while {"", "", ""} becomes an empty
    // row.
    for (QStringList row : table.rows) {
        while (!row.isEmpty() && row.back().isEmpty())
            row.removeLast();
        rows << row;
    }
    // Trailing empty rows are dropped too: the empty GridTable gives {{}} above, which this loop
    // turns into an empty list, the same as a reader finding no cells.
    while (!rows.isEmpty() && rows.back().isEmpty())
        rows.removeLast();
    return rows;
}

// The temporary folder lives only as long as the fixture, so every test starts with an empty
// folder.
class ExportTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Only files are listed, without "." and "..", so the list shows any partly written or
    // temporary file a writer leaves behind.
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::NoDotAndDotDot); }

    QTemporaryDir dir_;
    vd::test::ScriptedPrompter prompter_;
};

// The name typed into the save dialog, and the name the export must save under.
struct NameCase {
    const char* chosen;
    const char* saved;
};

// Lets gtest print a failing case as "chosen -> saved" rather than as raw bytes.
void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.chosen << " -> " << c.saved;
}

class ExcelFileName : public ::testing::TestWithParam<NameCase> {};

// The cases show the rule: .xls is added to a bare name and after an unknown extension
// ("sales.txt" becomes "sales.txt.xls"), but .xls, .xlsx and .xml are kept, and a dot in a folder
// name ("v1.2") does not count as an extension.
TEST_P(ExcelFileName, AppendsXlsOnlyWithoutDotX) {
    EXPECT_EQ(vd::excelFileName(QString::fromUtf8(GetParam().chosen)), QString::fromUtf8(GetParam().saved));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ExcelFileName,
    ::testing::Values(NameCase{"sales", "sales.xls"}, NameCase{"会员", "会员.xls"},
                      NameCase{"sales.txt", "sales.txt.xls"}, NameCase{"sales.xls", "sales.xls"},
                      NameCase{"sales.xlsx", "sales.xlsx"}, NameCase{"sales.xml", "sales.xml"},
                      NameCase{"/tmp/v1.2/sales", "/tmp/v1.2/sales.xls"}),
    [](const auto& info) { return vd::test::caseName(QString::fromUtf8(info.param.chosen)); });

// A bare name gets .xls appended. The dialog caption is shown first, and the success message with
// the native path is shown last, under the caption "信息提示".
TEST_F(ExportTest, NameWithoutExtensionWritesXlsWithHeadingsFirst) {
    prompter_.answer(path("会员"));
    ASSERT_TRUE(vd::exportGrid(memberGrid(), prompter_));

    const QString saved = path("会员.xls");
    EXPECT_EQ(files(), QStringList{"会员.xls"});
    EXPECT_EQ(prompter_.shown().front().caption, kCaption);
    EXPECT_EQ(prompter_.last(), kDone + QDir::toNativeSeparators(saved));
    EXPECT_EQ(prompter_.shown().back().caption, "信息提示");

    // Reading the file back checks that it is one sheet of text cells holding the headings first
    // and then the rows.
    const vd::test::SheetContent read = vd::test::readSpreadsheet(saved);
    ASSERT_EQ(read.error, QString());
    EXPECT_EQ(read.sheets, 1);
    EXPECT_EQ(read.cells, asRead(memberGrid()));
    EXPECT_TRUE(read.allText);
}

// The .xlsx extension alone chooses the Office Open XML writer, and the name is kept as typed.
TEST_F(ExportTest, XlsxNameWritesOfficeOpenXml) {
    prompter_.answer(path("会员.xlsx"));
    ASSERT_TRUE(vd::exportGrid(memberGrid(), prompter_));

    EXPECT_EQ(files(), QStringList{"会员.xlsx"});
    EXPECT_EQ(prompter_.last(), kDone + QDir::toNativeSeparators(path("会员.xlsx")));
    const vd::test::SheetContent read = vd::test::readSpreadsheet(path("会员.xlsx"));
    ASSERT_EQ(read.error, QString());
    EXPECT_EQ(read.sheets, 1);
    EXPECT_EQ(read.cells, asRead(memberGrid()));
    EXPECT_TRUE(read.allText);
}

// A cancelled dialog returns false without a file, and the dialog's caption is the only text the
// prompter recorded, so no message followed it.
TEST_F(ExportTest, CancelledDialogWritesNothingAndSaysNothing) {
    prompter_.cancel();
    EXPECT_FALSE(vd::exportGrid(memberGrid(), prompter_));
    EXPECT_EQ(files(), QStringList());
    EXPECT_EQ(prompter_.texts(), QStringList{kCaption});
}

// The folder does not exist, so the file cannot be created. Exactly two prompts appear, the dialog
// and one critical message, and that message names the path with .xls already appended.
TEST_F(ExportTest, UnwritableFileShowsTheFailureOnly) {
    prompter_.answer(path("missing/folder/会员"));
    EXPECT_FALSE(vd::exportGrid(memberGrid(), prompter_));
    ASSERT_EQ(prompter_.shown().size(), 2u);
    EXPECT_EQ(prompter_.shown().back().icon, vd::Prompter::Icon::Critical);
    EXPECT_TRUE(prompter_.last().startsWith("无法保存文件 " +
                                            QDir::toNativeSeparators(path("missing/folder/会员.xls"))))
        << prompter_.last().toStdString();
}

// The 257 columns come from the headings alone, one more than the 256 an .xls sheet allows. The
// refusal comes before the target is opened, so the old bytes and the single file stay.
TEST_F(ExportTest, RefusedExportKeepsTheOldFile) {
    QFile old(path("old.xls"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier export");
    old.close();

    GridTable tooWide{QStringList(257, "列"), {}};
    prompter_.answer(path("old.xls"));
    EXPECT_FALSE(vd::exportGrid(tooWide, prompter_));
    EXPECT_EQ(prompter_.last(),
              "要导出的数据共有 257 列，超出了 .xls 文件最多 256 列的限制，请把文件名的扩展名改为 "
              ".xlsx 后重新导出");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "earlier export");
    EXPECT_EQ(files(), QStringList{"old.xls"});
}

// 32768 is one character more than the 32767 both formats allow per cell. writeWorkbook picks the
// writer by extension, both writers return the same refusal, and neither leaves a file.
TEST_F(ExportTest, OverlongCellIsRefusedInBothFormats) {
    const GridTable table{{"备注"}, {{QString(32768, u'字')}}};
    for (const QString name : {"long.xls", "long.xlsx"}) {
        EXPECT_EQ(vd::writeWorkbook(path(name), table),
                  "有单元格的内容超过 32767 个字符，EXCEL 文件的单元格无法容纳");
    }
    EXPECT_EQ(files(), QStringList());
}

// The same contents through both formats.
class WorkbookContent : public ExportTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The parameter is the extension, giving "grid.xls" or "grid.xlsx" inside the test's folder.
    QString file() const { return path(QStringLiteral("grid.") + GetParam()); }

    // writeWorkbook returns an empty text on success. The sizes are compared first, and the whole
    // lists are compared with == inside EXPECT_TRUE, so a failure on thousands of rows does not
    // print both lists in full.
    void expectRoundTrip(const GridTable& table) {
        ASSERT_EQ(vd::writeWorkbook(file(), table), QString());
        const vd::test::SheetContent read = vd::test::readSpreadsheet(file());
        ASSERT_EQ(read.error, QString());
        EXPECT_EQ(read.sheets, 1);
        EXPECT_TRUE(read.allText);
        ASSERT_EQ(read.cells.size(), asRead(table).size());
        EXPECT_TRUE(read.cells == asRead(table));
    }
};

// Line breaks in a heading and in cells, characters outside the Basic Multilingual Plane (two
// UTF-16 units each), a tab, a row shorter than the headings, and an all-empty row in the middle,
// which reads back as an empty row.
TEST_P(WorkbookContent, KeepsLineBreaksAndAnyCharacters) {
    expectRoundTrip({{"序号", "地址\n(住址)", "备注"},
                     {{"1", "北京市\n朝阳区", "生日 🎂 𠀀"},
                      {"2", "", "tab\there"},
                      {"3", "only two"},
                      {"", "", ""},
                      {"4", "ASCII only", "混合 mixed ü"}}});
}

// Texts a writer must not cut or let a reader decode into something else: a
// zero character, control characters, and text that looks like the .xlsx
// escape of a character.
TEST_P(WorkbookContent, KeepsZeroAndControlCharactersAndEscapeLookAlikes) {
    // "_x0041_" is the form .xlsx uses to write one character by its code, so it must come back as
    // these seven literal characters, not as a single letter.
    expectRoundTrip({{"备注"},
                     {{QStringLiteral("before") + QChar(u'\0') + QStringLiteral("after")},
                      {QStringLiteral("\x01\x07\x1b\r end")},
                      {"_x0041_"},
                      {"_x005F_x0041_ and _X00 and __x1234_"}}});
}

TEST_P(WorkbookContent, LongAndManyStrings) {
    // Strings longer than a record, and more strings than one record holds, so the
    // string table continues; splits fall on both kinds of characters, and on a
    // surrogate pair.
    GridTable table{{"A", "B", "C"}, {}};
    // QString counts UTF-16 units, so the emoji cell holds 12000 units in 6000 surrogate pairs,
    // and a split can fall in the middle of a pair.
    table.rows << QStringList{QString(5000, u'会'), QString(9000, u'x'), QStringLiteral("😀").repeated(6000)};
    // 3000 rows of distinct texts fill the string table beyond one record; the repeated "王小明"
    // appears in every row.
    for (int i = 0; i < 3000; ++i)
        table.rows << QStringList{QString::number(i), QStringLiteral("会员%1").arg(i),
                                  QStringLiteral("王小明")};
    expectRoundTrip(table);
}

// With headings only, the sheet holds one row. With an empty grid, asRead gives no rows at all,
// yet the reader must still find exactly one sheet.
TEST_P(WorkbookContent, HeadingsOnlyAndEmptyGrid) {
    expectRoundTrip({{"序号", "姓名"}, {}});
    expectRoundTrip({});
}

// A list read from the database fails half way: the export goes no further,
// the failure reaches the caller, and neither a half-written file nor the
// writer's temporary files are left; an earlier file of that name stays.
TEST_P(WorkbookContent, FailingRowsLeaveTheOldFileAlone) {
    // An earlier file under the same name, which the failed export must leave untouched.
    QFile old(file());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier export");
    old.close();

    // The callback serves rows 1 to 50 and throws on the 51st call, the way a broken database
    // connection would fail half way through a list.
    int served = 0;
    vd::RowStream rows{{"序号", "姓名"}, [&served](QStringList& cells) {
                           if (++served > 50)
                               throw vd::DbError(QStringLiteral("数据库已断开"));
                           cells = QStringList{QString::number(served), QStringLiteral("会员")};
                           return true;
                       }};
    prompter_.answer(file());
    // exportRows lets DbError through to the caller. Afterwards the folder holds only the old
    // file, and the dialog caption is the only text shown, so no success or failure message was
    // displayed.
    EXPECT_THROW(vd::exportRows(rows, prompter_), vd::DbError);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "earlier export");
    EXPECT_EQ(files(), QStringList{QFileInfo(file()).fileName()});
    EXPECT_EQ(prompter_.texts(), QStringList{kCaption});
}

INSTANTIATE_TEST_SUITE_P(Formats, WorkbookContent, ::testing::Values("xls", "xlsx"),
                         [](const auto& info) { return std::string(info.param); });

// Rows handed over one at a time: numbered members, never held as a table.
vd::RowStream numberedRows(int count) {
    // The mutable lambda counts the rows it has served and returns false once it reaches count,
    // which ends the stream. Row 42, for example, gives cells {"42", "NO000042"}.
    return {
        {"序号", "会员卡号"}, [count, row = 0](QStringList& cells) mutable {
            if (row == count)
                return false;
            ++row;
            cells = QStringList{QString::number(row), "NO" + QString::number(row).rightJustified(6, u'0')};
            return true;
        }};
}

// 70000 rows plus the heading row are 70001, above the 65536 rows of an .xls sheet. The stream is
// read to its end so the refusal can give the full count, and no file remains.
TEST_F(ExportTest, StreamedRowsBeyondAnXlsSheetAreCountedInTheRefusal) {
    vd::RowStream rows = numberedRows(70000);
    prompter_.answer(path("large"));
    EXPECT_FALSE(vd::exportRows(rows, prompter_));
    EXPECT_EQ(prompter_.last(), "要导出的数据共有 70001 行（含标题行），超出了 .xls 文件最多 65536 行的限制，"
                                "请把文件名的扩展名改为 .xlsx 后重新导出");
    EXPECT_EQ(files(), QStringList());
}

// The streamed .xlsx learns its column widths only after the last row; they
// must still reach the file.
TEST_F(ExportTest, StreamedXlsxKeepsTheColumnWidths) {
    // One long and one short address, so the two columns get different widths.
    const GridTable table{{"序号", "地址"}, {{"1", "北京市朝阳区幸福路100号"}, {"2", "短"}}};
    ASSERT_EQ(vd::writeWorkbook(path("w.xlsx"), table), QString());
    const vd::test::SheetContent read = vd::test::readSpreadsheet(path("w.xlsx"));
    ASSERT_EQ(read.error, QString());
    // columnWidths gives whole characters, while the reader returns the stored widths as doubles;
    // each stored width must lie in [expected, expected + 1).
    const QList<int> expected = vd::columnWidths(table);
    ASSERT_EQ(read.widths.size(), expected.size());
    for (int c = 0; c < expected.size(); ++c) {
        // The file stores the width plus the cell padding of less than a character.
        EXPECT_GE(read.widths.at(c), expected.at(c)) << c;
        EXPECT_LT(read.widths.at(c), expected.at(c) + 1) << c;
    }
}

// Large grids of unique texts, up to six columns.
GridTable largeGrid(int rows, int columns) {
    // first(columns) cuts the headings and every row to the same width, and each cell includes the
    // row number r, so no two rows share a text.
    GridTable table{QStringList{"序号", "会员卡号", "姓名", "电话", "地址", "备注"}.first(columns), {}};
    table.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        const QString n = QString::number(r);
        table.rows << QStringList{n,
                                  "NO" + n.rightJustified(10, u'0'),
                                  "会员" + n,
                                  "139" + n.rightJustified(8, u'0'),
                                  "北京市朝阳区幸福路" + n + "号",
                                  "第 " + n + " 位会员的备注"}
                          .first(columns);
    }
    return table;
}

// The fullest .xls sheet: 65536 rows; the file needs more FAT sectors than the
// compound file header lists, so a DIFAT sector too.
TEST_F(ExportTest, LargestXlsSheet) {
    // 65535 rows plus the heading fill the .xls row limit of 65536 exactly. The header lists 109
    // FAT sectors, each of 512 bytes holding 128 sector numbers, which covers at most 109 × 128 ×
    // 512 = 7143424 bytes; a larger file needs a DIFAT sector.
    const GridTable table = largeGrid(65535, 6);
    prompter_.answer(path("large"));
    ASSERT_TRUE(vd::exportGrid(table, prompter_));
    EXPECT_GT(QFileInfo(path("large.xls")).size(), 109 * 128 * 512)
        << "expected a file beyond 109 FAT sectors";
    const vd::test::SheetContent read = vd::test::readSpreadsheet(path("large.xls"));
    ASSERT_EQ(read.error, QString());
    EXPECT_TRUE(read.cells == asRead(table));
}

TEST_F(ExportTest, TooManyRowsForXlsAsksForXlsx) {
    // 100000 rows plus the heading are 100001. The .xls attempt is refused without a file, and
    // then the same table exported under an .xlsx name is written in full.
    const GridTable table = largeGrid(100000, 2);
    prompter_.answer(path("large"));
    EXPECT_FALSE(vd::exportGrid(table, prompter_));
    EXPECT_EQ(prompter_.last(),
              "要导出的数据共有 100001 行（含标题行），超出了 .xls 文件最多 65536 行的限制，"
              "请把文件名的扩展名改为 .xlsx 后重新导出");
    EXPECT_EQ(files(), QStringList());

    // A new answer is queued for the second export's dialog.
    prompter_.answer(path("large.xlsx"));
    ASSERT_TRUE(vd::exportGrid(table, prompter_));
    const vd::test::SheetContent read = vd::test::readSpreadsheet(path("large.xlsx"));
    ASSERT_EQ(read.error, QString());
    EXPECT_TRUE(read.cells == asRead(table));
}

} // namespace
