#include "sales/receipt_settings_dialog.h"

#include "data/settings.h"
#include "sales/receipt_files.h"
#include "sales/receipts.h"
#include "ui/action_guard.h"
#include "util/codepage.h"
#include "util/prompter.h"

#include <QFileInfo>
#include <QGridLayout>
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

} // namespace

ReceiptSettingsDialog::ReceiptSettingsDialog(Prompter& prompter, QWidget* parent)
    : QDialog(parent), prompter_(prompter) {
    setObjectName(QStringLiteral("Tposform"));
    setWindowTitle(QStringLiteral("POS小票设定"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setValidator(new ByteLengthValidator(kTitleBytes, Edit1));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setMinimumSize(380, 160);

    Edit2 = spinBox("Edit2", 0, kMaxMarginMm, this);
    Edit3 = spinBox("Edit3", 0, kMaxMarginMm, this);
    SpinEdit1 = spinBox("SpinEdit1", 5, 20, this);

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
    body->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* inner = new QWidget(this);
    inner->setLayout(body);
    layout->addWidget(inner, 1);
    layout->addWidget(status);

    connect(save, &QPushButton::clicked, this, &ReceiptSettingsDialog::Button1Click);
}

void ReceiptSettingsDialog::readbase() {
    using settings::ReceiptLayout;
    const bool saved = QFileInfo::exists(ReceiptLayout::filePath());
    const ReceiptLayout::Values values = ReceiptLayout::read();
    Edit1->setText(saved ? values.title : ReceiptLayout::defaultTitle());
    Edit2->setValue(values.left);
    Edit3->setValue(values.top);
    SpinEdit1->setValue(values.fontsize);
    Memo1->setPlainText(receipt_footer::lines().join(u'\n'));
}

QStringList ReceiptSettingsDialog::footerLines() const {
    const QString text = Memo1->toPlainText();
    if (text.isEmpty())
        return {};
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
        if (const WriteResult written = settings::ReceiptLayout::write(values); !written)
            throw ReceiptError(written.error());
        if (const WriteResult written = receipt_footer::write(footerLines()); !written)
            throw ReceiptError(written.error());
        prompter_.info(QStringLiteral("保存完毕，请关闭窗口"));
    });
}

} // namespace vd
