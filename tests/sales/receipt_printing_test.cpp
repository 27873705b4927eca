#include "sales/receipt_printing.h"

#include "golden.h"
#include "receipt_fixture.h"
#include "reports/readers.h"
#include "sales/receipt_builder.h"
#include "sales/receipts.h"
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
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <optional>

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
        openBoth(Backend::Sqlite);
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

        // Blanks aside: the character spacing sets Chinese characters apart far
        // enough for pdftotext to take each for a word of its own.
        const auto solid = [](QString line) {
            return line.remove(QRegularExpression(QStringLiteral("\\s")));
        };
        QStringList pdfLines;
        for (const QString& line : pdfText(pdf, 0, true).split(u'\n'))
            pdfLines << solid(line);
        for (const QString& line : receipt.lines()) {
            if (!solid(line).isEmpty()) {
                EXPECT_TRUE(pdfLines.contains(solid(line))) << serial << ": " << line.toStdString();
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

// With an ESC/POS printer chosen, the preview shows the receipt as that printer
// prints it: paper 58 mm wide with 48 mm printed, 32 characters a line, lines
// broken exactly where the printer breaks them.
TEST_F(ReceiptPdfTest, PreviewOnThermalPaperMatchesThePrinter) {
    QFile ini(path(QStringLiteral("mypos.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Mypos]\ntop=2\nfontsize=12\nprtway=1\nprtaddr=/dev/usb/lp0\npaper=58\n");
    ini.close();
    const ReceiptPage page = ReceiptPage::fromSettings();
    EXPECT_EQ(page.columns, 32);
    EXPECT_DOUBLE_EQ(page.widthMm(), 58);
    EXPECT_DOUBLE_EQ(page.blockMm(), 48);
    EXPECT_NEAR(page.cellPoints() * 32 * 25.4 / 72, 48, 1e-9);

    const ReceiptDocument receipt = ReceiptDocument::fromFile(golden(QStringLiteral("sale.txt")), page);
    // The lines of the printer's stream, between its start and its feed.
    const QByteArray stream = golden(QStringLiteral("escpos/sale-58.bin"));
    const QByteArray text = stream.mid(4, stream.lastIndexOf(QByteArrayLiteral("\x1B\x64\x04")) - 4);
    QStringList printed;
    for (const QByteArray& line : text.split('\n'))
        printed << fromAnsi(line);
    printed.removeLast(); // after the last line feed
    EXPECT_EQ(receipt.printedLines(), printed);
    EXPECT_NEAR(receipt.pageLayout().fullRect(QPageLayout::Millimeter).width(), 58, 0.01);

    const QString pdf = path(QStringLiteral("thermal.pdf"));
    ASSERT_EQ(writeReceiptPdf(receipt, pdf), QString());
    EXPECT_EQ(pdfPages(pdf), 1);
    EXPECT_TRUE(pdfText(pdf, 0, true).contains(QStringLiteral("8001")))
        << pdfText(pdf, 0, true).toStdString();

    ScriptedPrompter prompter;
    PrinterOutput output(nullptr, prompter);
    int pages = -1;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->resize(1366, 768);
        if (auto* view = dialog->findChild<QPrintPreviewWidget*>()) {
            view->updatePreview();
            view->fitInView();
            pages = view->pageCount();
        }
        // A picture of it for the eye, when asked for.
        if (const QString folder = qEnvironmentVariable("VIPDESK_SHOT_DIR"); !folder.isEmpty())
            dialog->grab().save(folder + QStringLiteral("/receipt-preview-58mm.png"));
        dialog->reject();
    });
    output.preview(receipt);
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// A line wider than the text block breaks after its last blank that fits, or
// else after its last character that fits; a Chinese character, two cells
// wide, is never cut.
TEST(ReceiptWrap, LinesBreakInsideTheBlock) {
    const struct {
        const char* line;
        int cells;
        QStringList pieces;
    } cases[] = {
        {"0123456789", 10, {"0123456789"}},
        {"01234567890", 10, {"0123456789", "0"}},
        {"一二三四五六", 10, {"一二三四五", "六"}},
        {"一二三四五六", 9, {"一二三四", "五六"}},
        {"a一二三四", 4, {"a一", "二三", "四"}},
        {"ab cd efgh", 6, {"ab cd", "efgh"}},
        {"ab    cdefgh", 6, {"ab", "cdefgh"}},
        {"会员卡号:8001         顾客姓名:张三", 24, {"会员卡号:8001", "顾客姓名:张三"}},
        {"abc      ", 5, {"abc"}},
        {"     abcdefgh", 8, {"     abc", "defgh"}},
        {"", 8, {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wrapReceiptLine(QString::fromUtf8(c.line), c.cells), c.pieces)
            << c.line << " in " << c.cells;
}

// Renders the receipt as a PDF file and checks, with pdftotext's word boxes, that
// it is one page, that no text lies beyond the margins (the page growing with
// the wrapped lines), and that every character of the receipt is there.
void expectPrintedWhole(const ReceiptDocument& receipt, const QString& pdf) {
    ASSERT_EQ(writeReceiptPdf(receipt, pdf), QString());
    EXPECT_EQ(pdfPages(pdf), 1);
    const PdfLayout layout = pdfWords(pdf);
    ASSERT_TRUE(layout.error.isEmpty()) << layout.error.toStdString();
    constexpr double kPointsPerMm = 72 / 25.4;
    constexpr double kSlack = 0.3;
    EXPECT_NEAR(layout.page.width(), ReceiptPage::kWidthMm * kPointsPerMm, 0.5);
    const double left = receipt.page().leftMm * kPointsPerMm;
    const double right = layout.page.width() - ReceiptPage::kRightMm * kPointsPerMm;
    const double bottom = layout.page.height() - ReceiptPage::kBottomMm * kPointsPerMm;
    QString found;
    for (const PdfWord& word : layout.words) {
        EXPECT_LE(word.box.right(), right + kSlack) << word.text.toStdString();
        EXPECT_GE(word.box.left(), left - kSlack) << word.text.toStdString();
        EXPECT_LE(word.box.bottom(), bottom + kSlack) << word.text.toStdString();
        found += word.text;
    }
    QString expected = receipt.lines().join(QString());
    expected.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_EQ(found.toStdString(), expected.toStdString());
}

const QString kLongRemark = QString(40, QChar(u'充'));
const QString kLongFooter = QStringLiteral(
    "本店地址：杭州市西湖区文三路一百二十八号金都大厦一楼 Open daily 9:00-21:00 电话0571-88886666");

TEST(ReceiptWrapPdf, LongLinesStayInsideTheMargins) {
    const QStringList lines = {
        QStringLiteral("            充值凭据"),
        QString(36, u'-'),
        QStringLiteral("会员卡号:8001                 顾客姓名:张三丰                  "),
        QStringLiteral("备注:"),
        kLongRemark,
        kLongFooter,
        QStringLiteral("x") + QString(120, u' ') + QStringLiteral("y"),
    };
    const ReceiptPage pages[] = {{3, 5, 8}, {3, 5, 12}, {0, 5, 20}, {1, 2, 5}, {30, 5, 8}, {50, 5, 12}};
    QTemporaryDir dir;
    for (const ReceiptPage& page : pages) {
        SCOPED_TRACE(::testing::Message() << "left " << page.leftMm << " mm, " << page.fontPoints << " pt");
        const ReceiptDocument receipt(lines, page);
        EXPECT_GT(receipt.printedLines().size(), lines.size());
        expectPrintedWhole(receipt, dir.filePath(QStringLiteral("r.pdf")));
    }
}

// Every character is followed by the character spacing, a Chinese one by
// twice that, so that the byte-counted columns stay in line.
TEST(ReceiptWrapPdf, CharacterSpacing) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    const QString rule(36, u'-');
    const QString chinese = QStringLiteral("一二三四五六七八九十一二三四五六七十");
    ASSERT_EQ(writeReceiptPdf(ReceiptDocument({rule, chinese}, ReceiptPage{3, 5, 8}), pdf), QString());
    const PdfLayout layout = pdfWords(pdf);
    ASSERT_TRUE(layout.error.isEmpty()) << layout.error.toStdString();
    // From the first character's left edge to the last one's right edge, per line.
    std::map<int, std::pair<double, double>> extent;
    for (const PdfWord& word : layout.words) {
        auto [it, added] = extent.try_emplace(qRound(word.box.top()), word.box.left(), word.box.right());
        it->second = {std::min(it->second.first, word.box.left()),
                      std::max(it->second.second, word.box.right())};
    }
    ASSERT_EQ(extent.size(), 2u);
    // 8 points: a letter is 4 points wide and a Chinese character 8, each cell
    // followed by 0.75 points of spacing.
    EXPECT_NEAR(extent.begin()->second.second - extent.begin()->second.first, 35 * 4.75 + 4, 0.3);
    EXPECT_NEAR(extent.rbegin()->second.second - extent.rbegin()->second.first, 17 * 9.5 + 8, 0.3);
    EXPECT_NEAR(extent.begin()->second.first, extent.rbegin()->second.first, 0.1);
}

class ReceiptWrapPdfFromShop : public ReceiptFixture, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override {
        openBoth(GetParam());
        if (!IsSkipped() && !HasFatalFailure())
            fillShop();
    }
};

// Keeps the last receipt handed over for printing.
class KeptReceipt final : public ReceiptOutput {
public:
    void print(const ReceiptDocument& receipt) override { kept.emplace(receipt); }
    void preview(const ReceiptDocument& receipt) override { kept.emplace(receipt); }
    std::optional<ReceiptDocument> kept;
};

// A recharge remark of 40 Chinese characters, long footer lines and the member
// line at 12 points: printed whole, inside the paper.
TEST_P(ReceiptWrapPdfFromShop, RechargeReceiptWithLongLines) {
    dm->insert(QStringLiteral("inpay"), {{QStringLiteral("lsh"), QStringLiteral("20240305CZ2")},
                                         {QStringLiteral("cardnum"), QStringLiteral("8001")},
                                         {QStringLiteral("pay"), 100.0},
                                         {QStringLiteral("oldhave"), 0.0},
                                         {QStringLiteral("nowhave"), 100.0},
                                         {QStringLiteral("mytime"), at(9, 5, 7)},
                                         {QStringLiteral("per"), QStringLiteral("admin")},
                                         {QStringLiteral("dem"), kLongRemark}});
    writeFile(QStringLiteral("posdem.txt"), toAnsi(kLongFooter + QStringLiteral("\r\n") + kLongFooter));
    for (const char* mypos : {"[Mypos]\nfontsize=8\n", "[Mypos]\nfontsize=12\nleft=3\n"}) {
        SCOPED_TRACE(mypos);
        writeFile(QStringLiteral("mypos.ini"), mypos);
        KeptReceipt output;
        ASSERT_TRUE(Receipts(*dm, clock, output)
                        .issue(ReceiptKind::Recharge, ReceiptOccasion::Counter, QStringLiteral("8001"),
                               QStringLiteral("20240305CZ2")));
        ASSERT_TRUE(output.kept);
        EXPECT_TRUE(output.kept->lines().contains(kLongRemark));
        EXPECT_TRUE(output.kept->lines().contains(QStringLiteral("充值时间:2024-03-05 9:05:07")));
        expectPrintedWhole(*output.kept, path(QStringLiteral("receipt.pdf")));
    }
}

VD_ON_BOTH_BACKENDS(ReceiptWrapPdfFromShop);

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
