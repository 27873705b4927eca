/*
 * Checks the receipt settings dialog against the files it reads and writes in the fixture's
 * program folder. Each test opens a dialog with open(), drives its children by object name with
 * text, keys or clicks, and then checks one of three things: what the Button1 save leaves in
 * posdem.txt and in settings::ReceiptLayout or settings::ReceiptPrinter, what
 * receipt_footer::printedLines() now gives, or what the scripted prompter was asked to show. The
 * prompter records messages instead of showing boxes, so confirmations and errors are checked as
 * text. Further tests cover the byte limit on the title, the test page sent to a loopback printer,
 * and creation through the screen registry.
 */
#include "sales/receipt_settings_dialog.h"

#include "data/settings.h"
#include "loopback_printer.h"
#include "sales/escpos_writer.h"
#include "sales/receipt_files.h"
#include "sales/sales_screens.h"
#include "support/program_folder_fixture.h"
#include "support/scripted_prompter.h"
#include "ui/screen_registry.h"
#include "util/codepage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace vd::test {
namespace {

// path() and programFolder() come from ProgramFolderTest, so mypos.ini and posdem.txt written or
// removed here are the same files the dialog and the receipt code read.
class ReceiptSettingsDialogTest : public ProgramFolderTest {
protected:
    // Construction and readbase() are paired so that every dialog a test inspects already holds
    // what the files, or the defaults, give.
    std::unique_ptr<ReceiptSettingsDialog> open() {
        auto dialog = std::make_unique<ReceiptSettingsDialog>(prompter);
        dialog->readbase();
        return dialog;
    }
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void; a missing name is reported with that name and nullptr comes back to the caller.
    template <typename T> static T* child(const QDialog& dialog, const char* name) {
        T* widget = dialog.findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // These accessors fix the object names the tests rely on: Edit1 is the title, Memo1 the
    // footer, Edit2 and Edit3 the left and top offsets, SpinEdit1 the font size and Button1 the
    // save button; renaming a widget breaks every test that goes through them.
    static QString title(const QDialog& d) { return child<QLineEdit>(d, "Edit1")->text(); }
    static QString footer(const QDialog& d) { return child<QPlainTextEdit>(d, "Memo1")->toPlainText(); }
    static int left(const QDialog& d) { return child<QSpinBox>(d, "Edit2")->value(); }
    static int top(const QDialog& d) { return child<QSpinBox>(d, "Edit3")->value(); }
    static int fontsize(const QDialog& d) { return child<QSpinBox>(d, "SpinEdit1")->value(); }
    // click() emits the signal directly with no mouse event; the tests that want the real mouse
    // path use QTest::mouseClick instead.
    static void save(const QDialog& d) { child<QPushButton>(d, "Button1")->click(); }

    // Truncate makes a shorter file replace a longer one completely, and the size check catches a
    // partial write.
    void writeFile(const QString& relative, const QByteArray& bytes) const {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // A missing file and an empty file both read as an empty array, so tests that must tell them
    // apart also check QFile::exists.
    QByteArray readFile(const QString& relative) const {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // One prompter serves every dialog a test opens, so texts() and shown() build up until clear()
    // is called.
    ScriptedPrompter prompter;
};

// Nothing is written before open(), so every value here is a built-in default.
TEST_F(ReceiptSettingsDialogTest, BeforeTheFirstSaveOffersTheDefaults) {
    const auto dialog = open();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("Tposform"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("POS小票设定"));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(title(*dialog), QStringLiteral("消费清单"));
    // The defaults are joined with '\n' because toPlainText() separates lines that way.
    EXPECT_EQ(footer(*dialog), receipt_footer::defaultLines().join(u'\n'));
    EXPECT_EQ(left(*dialog), 5);
    EXPECT_EQ(top(*dialog), 5);
    EXPECT_EQ(fontsize(*dialog), 8);
    // The font size box accepts 5 to 20; QSpinBox clamps anything outside that range.
    EXPECT_EQ(child<QSpinBox>(*dialog, "SpinEdit1")->minimum(), 5);
    EXPECT_EQ(child<QSpinBox>(*dialog, "SpinEdit1")->maximum(), 20);
    EXPECT_NE(child<QStatusBar>(*dialog, "StatusBar1"), nullptr);
}

// What the dialog shows is what every receipt prints, saved or not: the
// default footer while neither mypos.ini nor posdem.txt exists, else the lines
// of posdem.txt in whatever encoding it was saved.
TEST_F(ReceiptSettingsDialogTest, ShowsTheFooterReceiptsPrint) {
    // Decodes each printed line from the code page and joins the lines as the memo shows them, so
    // the shown and the printed footer compare as one string.
    const auto printed = [] {
        QStringList lines;
        for (const QByteArray& line : receipt_footer::printedLines())
            lines << fromAnsi(line);
        return lines.join(u'\n');
    };
    const QString lines = QStringLiteral("欢迎光临一店\n电话：0571-88886666");
    // mypos null means the case writes no mypos.ini, and a null posdem means no posdem.txt; an
    // empty but non-null array would write an empty file instead.
    const struct {
        const char* name;
        const char* mypos; // nullptr: none
        QByteArray posdem; // null: none
        QString shown;
    } cases[] = {
        {"nothing saved", nullptr, QByteArray(), receipt_footer::defaultLines().join(u'\n')},
        {"footer without layout", nullptr, toAnsi(lines), lines},
        {"layout without footer", "[Mypos]\ntitle=x\n", QByteArray(), QString()},
        {"UTF-8 footer", "[Mypos]\n", lines.toUtf8(), lines},
        {"UTF-8 footer with byte order mark", "[Mypos]\n", "\xEF\xBB\xBF" + lines.toUtf8(), lines},
        {"code page 936 that is valid UTF-8", "[Mypos]\n", QByteArray("\xD2\xBB\r\n"), QStringLiteral("一")},
    };
    // Both files are removed first so one case cannot leak into the next; removing a file that
    // does not exist only returns false.
    for (const auto& c : cases) {
        QFile::remove(path(QStringLiteral("mypos.ini")));
        QFile::remove(path(QStringLiteral("posdem.txt")));
        if (c.mypos)
            writeFile(QStringLiteral("mypos.ini"), c.mypos);
        if (!c.posdem.isNull())
            writeFile(QStringLiteral("posdem.txt"), c.posdem);
        // The memo and the printed lines must agree in every case, including the one where
        // mypos.ini exists without posdem.txt and both come back empty instead of using the
        // defaults.
        const auto dialog = open();
        EXPECT_EQ(footer(*dialog), c.shown) << c.name;
        EXPECT_EQ(printed(), c.shown) << c.name;
    }
}

// Typed and saved with the mouse, the footer is what the next receipt prints.
TEST_F(ReceiptSettingsDialogTest, TypedFooterPrints) {
    const auto dialog = open();
    auto* memo = child<QPlainTextEdit>(*dialog, "Memo1");
    memo->setFocus();
    // Ctrl+End puts the cursor at the end of the document, so Return and the typed text add a new
    // line after the default footer.
    QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, QStringLiteral("Open 9:00-21:00"));
    // A real mouse click, unlike save(), also passes through the button's press and release
    // handling.
    QTest::mouseClick(child<QPushButton>(*dialog, "Button1"), Qt::LeftButton);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存完毕，请关闭窗口")});
    // printedLines() returns raw code-page bytes, so the expected defaults are encoded with toAnsi
    // while the typed ASCII line is the same in either form.
    QList<QByteArray> expected;
    for (const QString& line : receipt_footer::defaultLines())
        expected << toAnsi(line);
    expected << "Open 9:00-21:00";
    EXPECT_EQ(receipt_footer::printedLines(), expected);
}

// The dialog is built in an inner scope and destroyed before the stored values are read, so
// nothing is read back from a live dialog.
TEST_F(ReceiptSettingsDialogTest, SavedValuesComeBack) {
    {
        const auto dialog = open();
        child<QLineEdit>(*dialog, "Edit1")->setText(QStringLiteral("  美发沙龙 "));
        child<QPlainTextEdit>(*dialog, "Memo1")
            ->setPlainText(QStringLiteral("谢谢惠顾\n\n电话：0571-88886666\n"));
        child<QSpinBox>(*dialog, "Edit2")->setValue(2);
        child<QSpinBox>(*dialog, "Edit3")->setValue(7);
        child<QSpinBox>(*dialog, "SpinEdit1")->setValue(10);
        save(*dialog);
        // Exactly one message is shown, the save confirmation; its caption is checked on the next
        // line.
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存完毕，请关闭窗口")});
        EXPECT_EQ(prompter.shown().back().caption, QStringLiteral("信息提示"));
    }
    // The footer is written in the code page with CRLF line ends, and the trailing line break
    // typed in the memo is kept in the file.
    EXPECT_EQ(readFile(QStringLiteral("posdem.txt")),
              toAnsi(QStringLiteral("谢谢惠顾\r\n\r\n电话：0571-88886666\r\n")));
    // Surrounding spaces are trimmed from the title before it is stored.
    const settings::ReceiptLayout::Values stored = settings::ReceiptLayout::read();
    EXPECT_EQ(stored.title, QStringLiteral("美发沙龙"));
    EXPECT_EQ(settings::ReceiptLayout::left(), 2);
    EXPECT_EQ(settings::ReceiptLayout::top(), 7);
    EXPECT_EQ(settings::ReceiptLayout::fontsize(), 10);

    // Reopening shows the trimmed title and the footer without its final line break, while the
    // empty middle line survives.
    const auto again = open();
    EXPECT_EQ(title(*again), QStringLiteral("美发沙龙"));
    EXPECT_EQ(footer(*again), QStringLiteral("谢谢惠顾\n\n电话：0571-88886666"));
    EXPECT_EQ(left(*again), 2);
    EXPECT_EQ(top(*again), 7);
    EXPECT_EQ(fontsize(*again), 10);
}

// A blank title is stored as the default title, and an empty memo still writes posdem.txt, with
// zero bytes.
TEST_F(ReceiptSettingsDialogTest, BlankTitleAndEmptyFooter) {
    const auto dialog = open();
    child<QLineEdit>(*dialog, "Edit1")->setText(QStringLiteral("   "));
    child<QPlainTextEdit>(*dialog, "Memo1")->clear();
    save(*dialog);
    EXPECT_EQ(settings::ReceiptLayout::title(), QStringLiteral("消费清单"));
    // The existence check is needed because readFile() also returns empty bytes for a missing
    // file.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("posdem.txt"))));
    EXPECT_EQ(readFile(QStringLiteral("posdem.txt")), QByteArray());
    // Saved once, the layout no longer falls back to the default footer.
    EXPECT_EQ(footer(*open()), QString());
}

// Typing, one committed character at a time as an input method does, stops at
// ten Chinese characters or twenty letters.
TEST_F(ReceiptSettingsDialogTest, TitleTakesTwentyBytes) {
    // Each character is sent as its own committed QInputMethodEvent, so the limit has to hold on
    // every single insert, not only on setText.
    const auto dialog = open();
    auto* edit = child<QLineEdit>(*dialog, "Edit1");
    const auto type = [edit](const QString& text) {
        edit->clear();
        for (const QChar c : text) {
            QInputMethodEvent event;
            event.setCommitString(c);
            QApplication::sendEvent(edit, &event);
        }
        return edit->text();
    };
    // Twelve two-byte characters are typed: ten fill the 20 bytes and the last two are dropped.
    EXPECT_EQ(type(QStringLiteral("一二三四五六七八九十十一")), QStringLiteral("一二三四五六七八九十"));
    // Here A takes 1 byte, the Chinese character 2 and B through R 17, which makes 20 bytes; S and
    // everything after it are dropped.
    EXPECT_EQ(type(QStringLiteral("A一BCDEFGHIJKLMNOPQRSTUVWXYZ")), QStringLiteral("A一BCDEFGHIJKLMNOPQR"));
}

// A directory named posdem.txt cannot be opened as a file for writing, so the save must fail.
TEST_F(ReceiptSettingsDialogTest, FailedSaveIsReportedNotConfirmed) {
    ASSERT_TRUE(QDir(programFolder()).mkdir(QStringLiteral("posdem.txt")));
    const auto dialog = open();
    save(*dialog);
    // Exactly one message appears; it names the file and is not the save confirmation.
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_TRUE(prompter.last().contains(QStringLiteral("posdem.txt"))) << prompter.last().toStdString();
    EXPECT_NE(prompter.last(), QStringLiteral("保存完毕，请关闭窗口"));
}

// The printer is chosen, typed and ticked with keys and clicks; until an
// ESC/POS way is chosen, the printer boxes stay off and receipts keep going to
// the system printer.
TEST_F(ReceiptSettingsDialogTest, PrinterSettingsTypedAndSaved) {
    using settings::ReceiptPrinter;
    {
        // The dialog is shown, so the combo box, line edit and check boxes are driven as visible
        // widgets.
        const auto dialog = open();
        dialog->show();
        auto* way = child<QComboBox>(*dialog, "prtway");
        auto* address = child<QLineEdit>(*dialog, "prtaddr");
        auto* paper = child<QComboBox>(*dialog, "paper");
        auto* cut = child<QCheckBox>(*dialog, "prtcut");
        auto* drawer = child<QCheckBox>(*dialog, "drawer");
        // Way 0 is the starting choice, and while it stands the address, paper, cut, drawer and
        // test page controls are disabled.
        EXPECT_EQ(way->currentIndex(), 0);
        for (QWidget* w : std::initializer_list<QWidget*>{address, paper, cut, drawer,
                                                          child<QPushButton>(*dialog, "testPage")})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(cut->isChecked());
        EXPECT_FALSE(drawer->isChecked());

        way->setFocus();
        // Two Down presses move the way from index 0 to index 2, which is stored as Way::Network
        // and reopens at index 2.
        QTest::keyClick(way, Qt::Key_Down);
        QTest::keyClick(way, Qt::Key_Down);
        EXPECT_TRUE(address->isEnabled());
        EXPECT_EQ(address->placeholderText(), QStringLiteral("192.168.1.100:9100"));
        address->setFocus();
        QTest::keyClicks(address, QStringLiteral("192.168.1.87:9100"));
        paper->setFocus();
        // One Down press moves paper to index 1, which is stored as 80.
        QTest::keyClick(paper, Qt::Key_Down);
        // Clicked near the left edge at half height, where the check indicator is; this untickes
        // cut and ticks drawer.
        QTest::mouseClick(cut, Qt::LeftButton, {}, QPoint(6, cut->height() / 2));
        QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(6, drawer->height() / 2));
        QTest::mouseClick(child<QPushButton>(*dialog, "Button1"), Qt::LeftButton);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存完毕，请关闭窗口")});
    }
    // The values are read only after the dialog's scope has ended.
    const ReceiptPrinter::Values stored = ReceiptPrinter::read();
    EXPECT_EQ(stored.way, ReceiptPrinter::Way::Network);
    EXPECT_EQ(stored.address, QStringLiteral("192.168.1.87:9100"));
    EXPECT_EQ(stored.paper, 80);
    EXPECT_FALSE(stored.cut);
    EXPECT_TRUE(stored.drawer);
    // The layout is still there beside it.
    EXPECT_EQ(settings::ReceiptLayout::title(), QStringLiteral("消费清单"));

    // Reopening restores every printer control from what was stored.
    const auto again = open();
    EXPECT_EQ(child<QComboBox>(*again, "prtway")->currentIndex(), 2);
    EXPECT_EQ(child<QLineEdit>(*again, "prtaddr")->text(), QStringLiteral("192.168.1.87:9100"));
    EXPECT_EQ(child<QComboBox>(*again, "paper")->currentIndex(), 1);
    EXPECT_FALSE(child<QCheckBox>(*again, "prtcut")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(*again, "drawer")->isChecked());
}

// The test page goes out as the boxes stand, saved or not; a printer that
// cannot take it is named with what happened.
TEST_F(ReceiptSettingsDialogTest, TestPageGoesToThePrinterShown) {
    // received() returns the bytes the printer accepted, and address() is what the dialog connects
    // to.
    LoopbackPrinter printer(0x12);
    const auto dialog = open();
    // The way and address are set but never saved, which shows the test page uses the controls as
    // they stand.
    child<QComboBox>(*dialog, "prtway")->setCurrentIndex(2);
    child<QLineEdit>(*dialog, "prtaddr")->setText(printer.address());
    QTest::mouseClick(child<QPushButton>(*dialog, "testPage"), Qt::LeftButton);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("测试页已发送到小票打印机，请查看打印效果")});
    // The paper status query comes first, then the receipt built from the untouched paper, cut and
    // drawer controls.
    EXPECT_EQ(printer.received(), escpos::kPaperStatusQuery +
                                      escPosReceipt(escPosTestPageText(ReceiptPaper::Mm58), 32, true, false));
    // No layout file exists afterwards, so sending a test page saves nothing.
    EXPECT_FALSE(QFile::exists(settings::ReceiptLayout::filePath())) << "the test page saved the settings";

    // Clearing the prompter makes the next size check count only the failure message.
    prompter.clear();
    QString closed;
    {
        // The printer is created and destroyed in this scope, so its address no longer accepts
        // connections.
        LoopbackPrinter gone(LoopbackPrinter::kSilent);
        closed = gone.address();
    }
    child<QLineEdit>(*dialog, "prtaddr")->setText(closed);
    QTest::mouseClick(child<QPushButton>(*dialog, "testPage"), Qt::LeftButton);
    ASSERT_EQ(prompter.shown().size(), 1u);
    // The message has to include the connection-refused reason, not just say that printing failed.
    EXPECT_TRUE(prompter.last().contains(QStringLiteral("拒绝连接"))) << prompter.last().toStdString();
}

// The shell creates the screen through the registry with only a prompter in the context.
TEST_F(ReceiptSettingsDialogTest, RegisteredWithTheShell) {
    ScreenRegistry registry;
    registerSalesScreens(registry);
    ScreenContext context;
    context.prompter = &prompter;
    // The parent is nullptr, so the unique_ptr owns the created widget.
    std::unique_ptr<QWidget> screen(
        registry.make(ScreenId::ReceiptSettings, QStringLiteral("POS小票设置"), nullptr, context));
    // The registry returns a QWidget; qobject_cast confirms it is the receipt settings dialog
    // before it is treated as one.
    ASSERT_NE(qobject_cast<ReceiptSettingsDialog*>(screen.get()), nullptr);
    EXPECT_EQ(title(*static_cast<QDialog*>(screen.get())), QStringLiteral("消费清单"));
}

} // namespace
} // namespace vd::test
