#include "sales/receipt_settings_dialog.h"

#include "data/settings.h"
#include "sales/receipt_files.h"
#include "sales/sales_screens.h"
#include "support/program_folder_fixture.h"
#include "support/scripted_prompter.h"
#include "ui/screen_registry.h"
#include "util/codepage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <gtest/gtest.h>
#include <memory>

namespace vd::test {
namespace {

class ReceiptSettingsDialogTest : public ProgramFolderTest {
protected:
    std::unique_ptr<ReceiptSettingsDialog> open() {
        auto dialog = std::make_unique<ReceiptSettingsDialog>(prompter);
        dialog->readbase();
        return dialog;
    }
    template <typename T> static T* child(const QDialog& dialog, const char* name) {
        T* widget = dialog.findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static QString title(const QDialog& d) { return child<QLineEdit>(d, "Edit1")->text(); }
    static QString footer(const QDialog& d) { return child<QPlainTextEdit>(d, "Memo1")->toPlainText(); }
    static int left(const QDialog& d) { return child<QSpinBox>(d, "Edit2")->value(); }
    static int top(const QDialog& d) { return child<QSpinBox>(d, "Edit3")->value(); }
    static int fontsize(const QDialog& d) { return child<QSpinBox>(d, "SpinEdit1")->value(); }
    static void save(const QDialog& d) { child<QPushButton>(d, "Button1")->click(); }

    QByteArray readFile(const QString& relative) const {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ScriptedPrompter prompter;
};

TEST_F(ReceiptSettingsDialogTest, BeforeTheFirstSaveOffersTheDefaults) {
    const auto dialog = open();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("Tposform"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("POS小票设定"));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(title(*dialog), QStringLiteral("消费清单"));
    EXPECT_EQ(footer(*dialog), receipt_footer::defaultLines().join(u'\n'));
    EXPECT_EQ(left(*dialog), 5);
    EXPECT_EQ(top(*dialog), 5);
    EXPECT_EQ(fontsize(*dialog), 8);
    EXPECT_EQ(child<QSpinBox>(*dialog, "SpinEdit1")->minimum(), 5);
    EXPECT_EQ(child<QSpinBox>(*dialog, "SpinEdit1")->maximum(), 20);
    EXPECT_NE(child<QStatusBar>(*dialog, "StatusBar1"), nullptr);
}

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
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存完毕，请关闭窗口")});
        EXPECT_EQ(prompter.shown().back().caption, QStringLiteral("信息提示"));
    }
    EXPECT_EQ(readFile(QStringLiteral("posdem.txt")),
              toAnsi(QStringLiteral("谢谢惠顾\r\n\r\n电话：0571-88886666\r\n")));
    const settings::ReceiptLayout::Values stored = settings::ReceiptLayout::read();
    EXPECT_EQ(stored.title, QStringLiteral("美发沙龙"));
    EXPECT_EQ(settings::ReceiptLayout::left(), 2);
    EXPECT_EQ(settings::ReceiptLayout::top(), 7);
    EXPECT_EQ(settings::ReceiptLayout::fontsize(), 10);

    const auto again = open();
    EXPECT_EQ(title(*again), QStringLiteral("美发沙龙"));
    EXPECT_EQ(footer(*again), QStringLiteral("谢谢惠顾\n\n电话：0571-88886666"));
    EXPECT_EQ(left(*again), 2);
    EXPECT_EQ(top(*again), 7);
    EXPECT_EQ(fontsize(*again), 10);
}

TEST_F(ReceiptSettingsDialogTest, BlankTitleAndEmptyFooter) {
    const auto dialog = open();
    child<QLineEdit>(*dialog, "Edit1")->setText(QStringLiteral("   "));
    child<QPlainTextEdit>(*dialog, "Memo1")->clear();
    save(*dialog);
    EXPECT_EQ(settings::ReceiptLayout::title(), QStringLiteral("消费清单"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("posdem.txt"))));
    EXPECT_EQ(readFile(QStringLiteral("posdem.txt")), QByteArray());
    // Saved once, the layout no longer falls back to the default footer.
    EXPECT_EQ(footer(*open()), QString());
}

// Typing, one committed character at a time as an input method does, stops at
// ten Chinese characters or twenty letters.
TEST_F(ReceiptSettingsDialogTest, TitleTakesTwentyBytes) {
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
    EXPECT_EQ(type(QStringLiteral("一二三四五六七八九十十一")), QStringLiteral("一二三四五六七八九十"));
    EXPECT_EQ(type(QStringLiteral("A一BCDEFGHIJKLMNOPQRSTUVWXYZ")), QStringLiteral("A一BCDEFGHIJKLMNOPQR"));
}

TEST_F(ReceiptSettingsDialogTest, FailedSaveIsReportedNotConfirmed) {
    ASSERT_TRUE(QDir(getpath()).mkdir(QStringLiteral("posdem.txt")));
    const auto dialog = open();
    save(*dialog);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_TRUE(prompter.last().contains(QStringLiteral("posdem.txt"))) << prompter.last().toStdString();
    EXPECT_NE(prompter.last(), QStringLiteral("保存完毕，请关闭窗口"));
}

TEST_F(ReceiptSettingsDialogTest, RegisteredWithTheShell) {
    ScreenRegistry registry;
    registerSalesScreens(registry);
    ScreenContext context;
    context.prompter = &prompter;
    context.modal = true;
    std::unique_ptr<QWidget> screen(
        registry.make(ScreenId::ReceiptSettings, QStringLiteral("POS小票设置"), nullptr, context));
    ASSERT_NE(qobject_cast<ReceiptSettingsDialog*>(screen.get()), nullptr);
    EXPECT_EQ(title(*static_cast<QDialog*>(screen.get())), QStringLiteral("消费清单"));
}

} // namespace
} // namespace vd::test
