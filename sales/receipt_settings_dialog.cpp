/*
 * Edits and saves the receipt title, margins, font size, footer and receipt printer in one dialog.
 * The constructor builds and connects the widgets; readbase() fills them from mypos.ini, the
 * printer settings and posdem.txt, and until it runs they hold the widgets' own defaults. Saving
 * writes the layout, then the footer, then the printer settings. The test page button sends a page
 * built from the current, unsaved fields straight to the chosen printer.
 */
#include "sales/receipt_settings_dialog.h"

#include "data/settings.h"
#include "sales/escpos_port.h"
#include "sales/escpos_writer.h"
#include "sales/receipt_files.h"
#include "sales/receipts.h"
#include "ui/action_guard.h"
#include "ui/busy_cursor.h"
#include "util/codepage.h"
#include "util/prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QValidator>

namespace vd {
namespace {

// Ten Chinese characters or twenty letters: the width the title is centred in.
constexpr int kTitleBytes = 20;
constexpr int kMaxMarginMm = 50;

// Refuses typing beyond a number of bytes in code page 936.
class ByteLengthValidator final : public QValidator {
public:
    ByteLengthValidator(int bytes, QObject* parent) : QValidator(parent), bytes_(bytes) {}
    // Answering Invalid rather than Intermediate refuses the keystroke or paste outright: with 20
    // bytes, ten Chinese characters of two bytes each fill the title, and an eleventh is refused,
    // as is a twenty-first letter.
    State validate(QString& input, int&) const override {
        return toAnsi(input).size() <= bytes_ ? Acceptable : Invalid;
    }

private:
    int bytes_;
};

QSpinBox* spinBox(const char* name, int minimum, int maximum, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(minimum, maximum);
    box->setMinimumWidth(80);
    return box;
}

using Way = settings::ReceiptPrinter::Way;

// What the address box asks for, per way.
QString addressHint(Way way) {
    // System printing needs no address, so its placeholder is empty; the other texts are
    // placeholders only and are never stored.
    switch (way) {
    case Way::Device:
        return QStringLiteral("/dev/usb/lp0");
    case Way::Network:
        return QStringLiteral("192.168.1.100:9100");
    case Way::Queue:
        return QStringLiteral("打印队列名称");
    case Way::System:
        break;
    }
    return {};
}

} // namespace

ReceiptSettingsDialog::ReceiptSettingsDialog(Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("Tposform"));
    setWindowTitle(QStringLiteral("POS小票设定"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The validator is parented to the line edit, which owns and deletes it.
    Edit1->setValidator(new ByteLengthValidator(kTitleBytes, Edit1));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // No soft wrapping, so each line seen in the editor is one footer line as it will print.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setMinimumSize(380, 160);

    Edit2 = spinBox("Edit2", 0, kMaxMarginMm, this);
    Edit3 = spinBox("Edit3", 0, kMaxMarginMm, this);
    // Font size in points, 5 to 20; both margins in millimetres, 0 to kMaxMarginMm.
    SpinEdit1 = spinBox("SpinEdit1", 5, 20, this);

    auto* printer = new QGroupBox(QStringLiteral("小票打印机"), this);
    printer->setObjectName(QStringLiteral("printerGroup"));
    prtway_ = new QComboBox(printer);
    prtway_->setObjectName(QStringLiteral("prtway"));
    // Each way's enum value is the item data; readbase() and printerValues() go through findData
    // and currentData, so the results do not depend on item order.
    prtway_->addItem(QStringLiteral("系统打印机（按页面打印）"), int(Way::System));
    prtway_->addItem(QStringLiteral("ESC/POS小票打印机：设备文件"), int(Way::Device));
    prtway_->addItem(QStringLiteral("ESC/POS小票打印机：网络地址"), int(Way::Network));
    prtway_->addItem(QStringLiteral("ESC/POS小票打印机：系统打印队列（原始模式）"), int(Way::Queue));
    prtaddr_ = new QLineEdit(printer);
    prtaddr_->setObjectName(QStringLiteral("prtaddr"));
    paper_ = new QComboBox(printer);
    paper_->setObjectName(QStringLiteral("paper"));
    // Each paper item carries its width in millimetres; the printing code maps 80 to the wider
    // paper and anything else to 58.
    paper_->addItem(QStringLiteral("58毫米（每行32个字母或16个汉字）"), 58);
    paper_->addItem(QStringLiteral("80毫米（每行48个字母或24个汉字）"), 80);
    prtcut_ = new QCheckBox(QStringLiteral("每张小票打印后切纸"), printer);
    prtcut_->setObjectName(QStringLiteral("prtcut"));
    drawer_ = new QCheckBox(QStringLiteral("现金消费或充值后打开钱箱"), printer);
    drawer_->setObjectName(QStringLiteral("drawer"));
    testPage_ = new QPushButton(QStringLiteral("打印测试页"), printer);
    testPage_->setObjectName(QStringLiteral("testPage"));
    // Not auto-default, so pressing Enter in a field does not send a test page.
    testPage_->setAutoDefault(false);
    auto* printerGrid = new QGridLayout(printer);
    printerGrid->addWidget(new QLabel(QStringLiteral("打印方式："), printer), 0, 0);
    printerGrid->addWidget(prtway_, 0, 1, 1, 2);
    printerGrid->addWidget(new QLabel(QStringLiteral("打印机地址："), printer), 1, 0);
    printerGrid->addWidget(prtaddr_, 1, 1, 1, 2);
    printerGrid->addWidget(new QLabel(QStringLiteral("纸张宽度："), printer), 2, 0);
    printerGrid->addWidget(paper_, 2, 1, 1, 2);
    printerGrid->addWidget(prtcut_, 3, 1);
    printerGrid->addWidget(drawer_, 3, 2);
    printerGrid->addWidget(testPage_, 4, 2, Qt::AlignRight);
    printerGrid->setColumnStretch(2, 1);

    auto* save = new QPushButton(QStringLiteral("保存设定"), this);
    save->setObjectName(QStringLiteral("Button1"));

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(QStringLiteral("说明:"), status));
    status->addWidget(new QLabel(QStringLiteral("输入时每行请不要超过16个汉字或32个字母"), status), 1);

    auto* numbers = new QGridLayout;
    numbers->addWidget(new QLabel(QStringLiteral("小票左边距："), this), 0, 0);
    numbers->addWidget(Edit2, 0, 1);
    numbers->addWidget(new QLabel(QStringLiteral("毫米"), this), 0, 2);
    numbers->addWidget(new QLabel(QStringLiteral("小票顶端边距:"), this), 1, 0);
    numbers->addWidget(Edit3, 1, 1);
    numbers->addWidget(new QLabel(QStringLiteral("毫米"), this), 1, 2);
    numbers->addWidget(new QLabel(QStringLiteral("小票字号："), this), 2, 0);
    numbers->addWidget(SpinEdit1, 2, 1);
    numbers->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);

    auto* body = new QVBoxLayout;
    body->addWidget(new QLabel(QStringLiteral("小票标题显示内容（最多10个汉字）："), this));
    body->addWidget(Edit1);
    body->addWidget(new QLabel(QStringLiteral("小票结尾显示内容(请排列好格式，打印时为照样打印）："), this));
    body->addWidget(Memo1, 1);
    body->addLayout(numbers);
    body->addWidget(printer);
    body->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The body sits in an inner widget, so the outer layout's zero margins let the status bar
    // reach the dialog's edges while the body keeps its own margins.
    auto* inner = new QWidget(this);
    inner->setLayout(body);
    layout->addWidget(inner, 1);
    layout->addWidget(status);

    connect(save, &QPushButton::clicked, this, &ReceiptSettingsDialog::Button1Click);
    connect(testPage_, &QPushButton::clicked, this, &ReceiptSettingsDialog::testPageClick);
    connect(prtway_, &QComboBox::currentIndexChanged, this, &ReceiptSettingsDialog::wayChanged);
    // Called once here so that the enabled fields match the first way before any change signal.
    wayChanged();
}

void ReceiptSettingsDialog::wayChanged() {
    const auto way = Way(prtway_->currentData().toInt());
    const bool escpos = way != Way::System;
    // System printing uses none of the ESC/POS fields, so address, paper, cut, drawer and the test
    // button are disabled for it.
    for (QWidget* w : std::initializer_list<QWidget*>{prtaddr_, paper_, prtcut_, drawer_, testPage_})
        w->setEnabled(escpos);
    prtaddr_->setPlaceholderText(addressHint(way));
}

// Reads the printer fields as they stand, saved or not, for both the test page and the save.
settings::ReceiptPrinter::Values ReceiptSettingsDialog::printerValues() const {
    settings::ReceiptPrinter::Values values;
    values.way = Way(prtway_->currentData().toInt());
    values.address = prtaddr_->text();
    values.paper = paper_->currentData().toInt();
    values.cut = prtcut_->isChecked();
    values.drawer = drawer_->isChecked();
    return values;
}

void ReceiptSettingsDialog::testPageClick() {
    runAction(prompter_, [this] {
        const settings::ReceiptPrinter::Values values = printerValues();
        // Any paper value other than 80 is taken as 58 mm, for both the text and the column count.
        const auto paper = values.paper == 80 ? ReceiptPaper::Mm80 : ReceiptPaper::Mm58;
        const QByteArray page =
            escPosReceipt(escPosTestPageText(paper), paperColumns(paper), values.cut, false);
        QString failure;
        {
            // The busy cursor covers only the send and ends before any message appears.
            BusyCursor busy;
            failure = EscPosPort(values.way, values.address).send(page);
        }
        if (failure.isEmpty())
            prompter_.info(QStringLiteral("测试页已发送到小票打印机，请查看打印效果"));
        else
            prompter_.warn(failure);
    });
}

void ReceiptSettingsDialog::readbase() {
    using settings::ReceiptLayout;
    // Without mypos.ini, the title box shows the default title instead of what read() gives;
    // margins and font size come from read() either way.
    const bool saved = QFileInfo::exists(ReceiptLayout::filePath());
    const ReceiptLayout::Values values = ReceiptLayout::read();
    Edit1->setText(saved ? values.title : ReceiptLayout::defaultTitle());
    Edit2->setValue(values.left);
    Edit3->setValue(values.top);
    SpinEdit1->setValue(values.fontsize);
    const settings::ReceiptPrinter::Values printer = settings::ReceiptPrinter::read();
    // findData gives -1 for a stored value with no matching item; max with 0 then selects the
    // first item.
    prtway_->setCurrentIndex(std::max(0, prtway_->findData(int(printer.way))));
    prtaddr_->setText(printer.address);
    paper_->setCurrentIndex(std::max(0, paper_->findData(printer.paper)));
    prtcut_->setChecked(printer.cut);
    drawer_->setChecked(printer.drawer);
    // Called explicitly because setting the index that is already current emits no change signal.
    wayChanged();
    // The footer shown is what prints, including the default lines while no layout has been saved.
    Memo1->setPlainText(receipt_footer::lines().join(u'\n'));
}

QStringList ReceiptSettingsDialog::footerLines() const {
    const QString text = Memo1->toPlainText();
    // An empty editor saves no lines, so the footer file is written empty.
    if (text.isEmpty())
        return {};
    // "a\nb\n" splits into "a", "b" and "", and the last is dropped; "a\n\n" keeps one empty line
    // after "a".
    QStringList lines = text.split(u'\n');
    // A line break after the last line ends it; it adds no empty line.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void ReceiptSettingsDialog::Button1Click() {
    runAction(prompter_, [this] {
        settings::ReceiptLayout::Values values;
        values.title = Edit1->text();
        values.left = Edit2->value();
        values.top = Edit3->value();
        values.fontsize = SpinEdit1->value();
        // The three writes run in order, and the first that fails throws, so the writes before it
        // stay saved and those after it do not run.
        if (const WriteResult written = settings::ReceiptLayout::write(values); !written)
            throw ReceiptError(written.error());
        if (const WriteResult written = receipt_footer::write(footerLines()); !written)
            throw ReceiptError(written.error());
        if (const WriteResult written = settings::ReceiptPrinter::write(printerValues()); !written)
            throw ReceiptError(written.error());
        prompter_.info(QStringLiteral("保存完毕，请关闭窗口"));
    });
}

} // namespace vd
