/*
 * Renders GridReport tables to PDF and to a print preview, then reads the output back through the
 * readers helpers to check text, page count and page breaks. writePdf returns an empty string on
 * success. pageStarts, measured on a QPdfWriter prepared by setReportPage, gives the first row
 * index of each page. The tests compare those indexes with where rows actually appear in the
 * extracted text. Files go into a temporary folder for each test.
 */
#include "reports/grid_report.h"

#include "readers.h"
#include "reports/pdf_output.h"
#include "reports/preview_sink.h"
#include "support/scripted_prompter.h"

#include <QAction>
#include <QApplication>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using vd::GridTable;

// Rows enough to need two A4 pages.
GridTable twoPageGrid() {
    // Sixty rows with card numbers padded to four digits make each card string unique, so counting
    // a card in the page text finds exactly its row.
    GridTable table{{"序号", "会员卡号", "姓名"}, {}};
    for (int r = 1; r <= 60; ++r)
        table.rows << QStringList{QString::number(r), QStringLiteral("NO%1").arg(r, 4, 10, QChar(u'0')),
                                  r == 1 ? QStringLiteral("王小明") : QStringLiteral("会员%1").arg(r)};
    return table;
}

class GridReportTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(GridReportTest, TableFollowsTheGridHeadingFirst) {
    const vd::GridReport report(
        "会员交易记录",
        {{"序号", "日期", "备注"}, {{"1", "2024-01-02", "第一行\n第二行"}, {"2", "2024-01-03"}, {"合计"}}});
    ASSERT_EQ(vd::writePdf(report, path("rows.pdf")), QString());

    // Layout mode keeps the cells of a row on one line. Simplifying and dropping empty lines
    // leaves one entry per printed line, so the cell with an embedded newline shows up as two
    // lines.
    QStringList lines = vd::test::pdfText(path("rows.pdf"), 0, true).split(u'\n');
    for (QString& line : lines)
        line = line.simplified();
    lines.removeAll(QString());
    EXPECT_EQ(lines, QStringList({"会员交易记录", "序号 日期 备注", "1 2024-01-02 第一行", "第二行",
                                  "2 2024-01-03", "合计", "第 1 页/共 1 页"}));
}

TEST_F(GridReportTest, PdfHasTitleTableAndPageFooterOnEveryPage) {
    const vd::GridReport report("会员列表", twoPageGrid());
    ASSERT_EQ(vd::writePdf(report, path("会员列表.pdf")), QString());

    ASSERT_EQ(vd::test::pdfPages(path("会员列表.pdf")), 2);
    const QString first = vd::test::pdfText(path("会员列表.pdf"), 1);
    for (const QString expected :
         {"会员列表", "序号", "会员卡号", "姓名", "王小明", "NO0001", "第 1 页/共 2 页"})
        EXPECT_TRUE(first.contains(expected)) << expected.toStdString() << " missing from\n"
                                              << first.toStdString();
    // The last card must not be on page one, which shows that the table really broke across pages.
    EXPECT_FALSE(first.contains("NO0060"));

    // The title only on the first page; the heading row again on the next.
    const QString second = vd::test::pdfText(path("会员列表.pdf"), 2);
    for (const QString expected : {"会员卡号", "NO0060", "会员60", "第 2 页/共 2 页"})
        EXPECT_TRUE(second.contains(expected)) << expected.toStdString() << " missing from\n"
                                               << second.toStdString();
    EXPECT_FALSE(second.contains("会员列表"));

    // Every row once, on the page it was laid out for.
    QPdfWriter device(path("measure.pdf"));
    vd::setReportPage(device);
    // Each row must appear exactly once over both pages, and on the second page exactly when its
    // index is at or past that page's first row.
    const QList<int> starts = report.pageStarts(device);
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts[0], 0);
    for (int r = 0; r < 60; ++r) {
        const QString card = QStringLiteral("NO%1").arg(r + 1, 4, 10, QChar(u'0'));
        EXPECT_EQ(first.count(card) + second.count(card), 1) << card.toStdString();
        EXPECT_EQ(second.contains(card), r >= starts[1]) << card.toStdString();
    }
}

TEST_F(GridReportTest, APageFrameRepeatsItsHeaderAndNumbersItsFooterOnEveryPage) {
    vd::GridReport::PageFrame frame;
    frame.header = {QString(), QStringLiteral("即将过生日会员列表"), QString()};
    // The footer's page placeholder is expected to become the page number on each page. Its
    // leading spaces vanish through simplified() before the comparison.
    frame.footer = QStringLiteral(" 制表日期：2024-12-31 09:05:07    第&[Page]页");
    const vd::GridReport report("即将过生日会员列表", twoPageGrid(), frame);
    ASSERT_EQ(vd::writePdf(report, path("framed.pdf")), QString());

    ASSERT_EQ(vd::test::pdfPages(path("framed.pdf")), 2);
    for (int page = 1; page <= 2; ++page) {
        QStringList lines = vd::test::pdfText(path("framed.pdf"), page, true).split(u'\n');
        for (QString& line : lines)
            line = line.simplified();
        lines.removeAll(QString());
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines.front(), QStringLiteral("即将过生日会员列表")) << page; // once: no title besides
        EXPECT_EQ(lines[1], QStringLiteral("序号 会员卡号 姓名"));
        EXPECT_EQ(lines.back(), QStringLiteral("制表日期：2024-12-31 09:05:07 第%1页").arg(page));
        // The header text equals the title, so finding it once per page shows that the title is
        // not printed again above the header.
        EXPECT_EQ(lines.count(QStringLiteral("即将过生日会员列表")), 1);
    }
    // The header takes its room on every page, so a later page holds fewer rows
    // than one without it.
    GridTable tall = twoPageGrid();
    // Doubling twice gives 240 rows, enough for at least three pages. The gap between the second
    // and third page starts is then the number of rows the second page holds, with and without the
    // frame.
    tall.rows += tall.rows;
    tall.rows += tall.rows;
    QPdfWriter device(path("measure-framed.pdf"));
    vd::setReportPage(device);
    const QList<int> framed = vd::GridReport("", tall, frame).pageStarts(device);
    const QList<int> plain = vd::GridReport("", tall).pageStarts(device);
    ASSERT_GE(framed.size(), 3);
    ASSERT_GE(plain.size(), 3);
    EXPECT_LT(framed[2] - framed[1], plain[2] - plain[1]);
}

TEST_F(GridReportTest, RowTallerThanAPageGetsAPageOfItsOwn) {
    const vd::GridReport report(
        "会员列表", {{"序号", "备注"}, {{"1", "a"}, {"2", QString("行\n").repeated(200)}, {"3", "b"}}});
    QPdfWriter device(path("tall.pdf"));
    vd::setReportPage(device);
    // The 200-line cell cannot share a page, so rows 0, 1 and 2 each start a page.
    EXPECT_EQ(report.pageStarts(device), QList<int>({0, 1, 2}));
}

// A grid wider than the page keeps every character: the widest columns share
// the room left and their text wraps.
TEST_F(GridReportTest, WideGridWrapsInsteadOfCutting) {
    QString address;
    for (int i = 0; i < 12; ++i)
        address += QStringLiteral("北京市朝阳区幸福路%1号").arg(i);
    // arg replaces every %1, so the remark is the same word thirty times, far wider than its
    // column's share.
    const QString remark = QStringLiteral("remark-%1 ").repeated(30).arg(7).trimmed();
    const vd::GridReport report("会员列表", {{"序号", "地址", "备注"}, {{"1", address, remark}}});
    ASSERT_EQ(vd::writePdf(report, path("wide.pdf")), QString());

    QString text = vd::test::pdfText(path("wide.pdf"));
    // Whitespace is stripped because wrapping puts line breaks inside cells. What remains must
    // still contain the whole address and remark.
    text.remove(QRegularExpression("\\s"));
    EXPECT_TRUE(text.contains(address)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString(remark).remove(u' ')));
}

TEST_F(GridReportTest, EmptyGridPrintsTitleOnOnePage) {
    const vd::GridReport report("会员列表", {});
    ASSERT_EQ(vd::writePdf(report, path("empty.pdf")), QString());
    const QString text = vd::test::pdfText(path("empty.pdf"));
    EXPECT_TRUE(text.contains("会员列表"));
    EXPECT_TRUE(text.contains("第 1 页/共 1 页"));
}

TEST_F(GridReportTest, PdfSinkWritesEachReportAndReportsFailure) {
    vd::PdfSink sink(path("shown.pdf"));
    sink.show(vd::GridReport("会员交易记录", {{"序号"}, {{"1"}}}));
    EXPECT_EQ(sink.shownCount(), 1);
    EXPECT_EQ(sink.lastTitle(), "会员交易记录");
    EXPECT_EQ(sink.error(), QString());
    EXPECT_TRUE(vd::test::pdfText(path("shown.pdf")).contains("会员交易记录"));

    vd::PdfSink nowhere(path("missing/shown.pdf"));
    nowhere.show(vd::GridReport("会员列表", {}));
    EXPECT_TRUE(nowhere.error().startsWith("无法保存文件")) << nowhere.error().toStdString();
}

// The preview window is modal; the checks run inside its event loop and close it.
TEST_F(GridReportTest, PreviewShowsThePagesAndSavesPdf) {
    vd::test::ScriptedPrompter prompter;
    // The answer has no extension, and the saved file is expected with .pdf added.
    prompter.answer(path("saved"));
    vd::PreviewSink sink(nullptr, prompter);
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        // ASSERT_NE inside the lambda returns from the lambda only, so a failure leaves checked
        // false for the check after show.
        ASSERT_NE(preview, nullptr);
        preview->reject(); // whatever happens below, the loop ends
        EXPECT_EQ(preview->windowTitle(), "会员列表");
        auto* pages = preview->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(pages, nullptr);
        // The pages are laid out now, so that pageCount reflects the report.
        pages->updatePreview();
        EXPECT_EQ(pages->pageCount(), 2);
        auto* save = preview->findChild<QAction*>("savePdf");
        ASSERT_NE(save, nullptr);
        save->trigger();
        checked = true;
    });
    sink.show(vd::GridReport("会员列表", twoPageGrid()));
    EXPECT_TRUE(checked);
    EXPECT_EQ(prompter.texts(), QStringList{"请输入您要保存的PDF文件名"});
    EXPECT_EQ(vd::test::pdfPages(path("saved.pdf")), 2);
}

} // namespace
