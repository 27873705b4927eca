#include "sales/receipt_printing.h"

#include "receipt_fixture.h"
#include "reports/readers.h"
#include "sales/receipt_builder.h"
#include "support/program_folder_fixture.h"
#include "support/scripted_prompter.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace vd::test {
namespace {

// The columns of a receipt are counted in bytes: they only line up on paper when
// every single-byte character is exactly half as wide as a Chinese one.
TEST(ReceiptFont, LettersAreHalfAsWideAsChineseCharacters) {
    const QFont font = receiptFont(8);
    const QString family = QFontInfo(font).family();
    EXPECT_TRUE(family.contains(QStringLiteral("CJK")) || family.contains(QStringLiteral("Ming")) ||
                family.contains(QStringLiteral("SimSun")))
        << family.toStdString();

    // Measured as the PDF writer lays it out at the printers' resolution.
    QTemporaryDir dir;
    QPdfWriter device(dir.filePath(QStringLiteral("m.pdf")));
    device.setResolution(1200);
    const QFontMetricsF metrics(font, &device);
    const qreal wide = metrics.horizontalAdvance(QStringLiteral("中"));
    ASSERT_GT(wide, 0);
    for (char16_t c = 0x20; c < 0x7F; ++c)
        EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QChar(c)) * 2, wide) << char(c);
    for (const QString& text : {QStringLiteral("会员卡号："), QStringLiteral("谢谢惠顾，欢迎再次光临！")})
        EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(text), wide * text.size()) << text.toStdString();
}

class ReceiptPageTest : public ProgramFolderTest {};

TEST_F(ReceiptPageTest, MarginsAndFontSizeFromMyposIni) {
    const struct {
        const char* file; // nullptr: no mypos.ini
        int left, top, points;
    } cases[] = {
        {nullptr, 3, 5, 8},
        {"[Mypos]\ntitle=x\n", 3, 5, 8},
        {"[Mypos]\nleft=10\ntop= 2 \nfontsize=12\n", 10, 2, 12},
        {"[Mypos]\nleft=abc\ntop=1.5\nfontsize=8.5\n", 3, 5, 8},
        {"[Mypos]\nleft=0\ntop=0\nfontsize=0\n", 0, 0, 8},
    };
    for (const auto& c : cases) {
        QFile::remove(path(QStringLiteral("mypos.ini")));
        if (c.file) {
            QFile file(path(QStringLiteral("mypos.ini")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.file);
        }
        const ReceiptPage page = ReceiptPage::fromSettings();
        EXPECT_EQ(page.leftMm, c.left) << (c.file ? c.file : "no file");
        EXPECT_EQ(page.topMm, c.top) << (c.file ? c.file : "no file");
        EXPECT_EQ(page.fontPoints, c.points) << (c.file ? c.file : "no file");
    }
}

// One page as wide as the roll that grows with the text, never a second page.
TEST(ReceiptDocumentTest, PageGrowsWithTheText) {
    const ReceiptPage page{4, 6, 8};
    const auto height = [&](int lines) {
        return ReceiptDocument(QStringList(lines, QStringLiteral("x")), page)
            .pageLayout()
            .fullRect(QPageLayout::Millimeter)
            .height();
    };
    const QPageLayout layout = ReceiptDocument(QStringList(10, QStringLiteral("x")), page).pageLayout();
    EXPECT_NEAR(layout.fullRect(QPageLayout::Millimeter).width(), 101.6, 0.01);
    EXPECT_EQ(layout.margins(QPageLayout::Millimeter), QMarginsF(4, 6, 1, 5));

    // Each line adds one line height of an 8-point font (8 pt is 2.82 mm).
    const qreal perLine = (height(200) - height(10)) / 190;
    EXPECT_GT(perLine, 2.82);
    EXPECT_LT(perLine, 2.82 * 1.6);
    EXPECT_NEAR(height(110) - height(10), 100 * perLine, 0.01);
    EXPECT_GE(ReceiptDocument(QStringList(200, QStringLiteral("x")), page)
                  .pageLayout()
                  .paintRect(QPageLayout::Millimeter)
                  .height(),
              200 * perLine);
}

class ReceiptPdfTest : public ReceiptFixture {
protected:
    void SetUp() override {
        openShop(Backend::Sqlite);
        fillShop();
    }
};

// Every line of the receipt file is in the PDF's text, on one page of roll width.
TEST_F(ReceiptPdfTest, PdfHoldsEveryLineOfTheReceipt) {
    for (const auto& [kind, serial] :
         {std::pair{ReceiptKind::Sale, "20240305BH1"}, std::pair{ReceiptKind::Recharge, "20240305CZ1"},
          std::pair{ReceiptKind::Redemption, "20240305LP1"}}) {
        const QByteArray content =
            *ReceiptBuilder(*dm, clock)
                 .build(kind, ReceiptOccasion::Counter, QStringLiteral("8001"), QString::fromLatin1(serial));
        const ReceiptDocument receipt = ReceiptDocument::fromFile(content, ReceiptPage{});
        const QString pdf = path(QStringLiteral("receipt.pdf"));
        ASSERT_EQ(writeReceiptPdf(receipt, pdf), QString());
        EXPECT_EQ(pdfPages(pdf), 1);

        QStringList pdfLines;
        for (const QString& line : pdfText(pdf, 0, true).split(u'\n'))
            pdfLines << line.simplified();
        for (const QString& line : receipt.lines()) {
            if (!line.simplified().isEmpty()) {
                EXPECT_TRUE(pdfLines.contains(line.simplified())) << serial << ": " << line.toStdString();
            }
        }
    }
}

// The preview shows the receipt on one page and saves it as a PDF file.
TEST_F(ReceiptPdfTest, PreviewShowsOnePageAndSavesPdf) {
    const ReceiptDocument receipt({QStringLiteral("            消费清单"), QString(36, u'-')}, ReceiptPage{});
    ScriptedPrompter prompter;
    prompter.answer(path(QStringLiteral("copy")));
    PrinterOutput output(nullptr, prompter);
    int pages = -1;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (auto* view = dialog->findChild<QPrintPreviewWidget*>()) {
            view->updatePreview();
            pages = view->pageCount();
        }
        if (auto* save = dialog->findChild<QAction*>(QStringLiteral("savePdf")))
            save->trigger();
        dialog->reject();
    });
    output.preview(receipt);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请输入您要保存的PDF文件名")});
    EXPECT_TRUE(pdfText(path(QStringLiteral("copy.pdf"))).contains(QStringLiteral("消费清单")));
}

TEST(PrinterOutputTest, SaysSoWhenNoPrinterIsInstalled) {
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this computer has a printer";
    ScriptedPrompter prompter;
    PrinterOutput output(nullptr, prompter);
    output.print(ReceiptDocument({QStringLiteral("x")}, ReceiptPage{}));
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_TRUE(prompter.last().contains(QStringLiteral("没有安装打印机"))) << prompter.last().toStdString();
}

} // namespace
} // namespace vd::test
