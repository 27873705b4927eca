#pragma once

#include "data/settings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QPlainTextEdit;
class QSpinBox;

namespace vd {

class Prompter;

// The receipt settings dialog "POS小票设定": the title of the sale receipt, the
// footer lines every receipt ends with, the print margins and the font size;
// and the receipt printer: the system printer or an ESC/POS printer (device
// file, network address or raw queue), its paper, the cutter and the drawer,
// with a test page sent as the boxes stand.
// The opener calls readbase() before exec().
class ReceiptSettingsDialog final : public QDialog {
    Q_OBJECT
public:
    explicit ReceiptSettingsDialog(Prompter& prompter, QWidget* parent = nullptr);

    // Fills the boxes from mypos.ini, offering the default title until the shop
    // has saved a layout, and the footer as receipts print it (posdem.txt, or
    // the default footer while neither file exists).
    void readbase();

private:
    void Button1Click();  // "保存设定"
    void testPageClick(); // "打印测试页"
    void wayChanged();
    QStringList footerLines() const;
    settings::ReceiptPrinter::Values printerValues() const;

    Prompter& prompter_;
    QLineEdit* Edit1 = nullptr;      // title
    QPlainTextEdit* Memo1 = nullptr; // footer lines
    QSpinBox* Edit2 = nullptr;       // left margin
    QSpinBox* Edit3 = nullptr;       // top margin
    QSpinBox* SpinEdit1 = nullptr;   // font size
    QComboBox* prtway_ = nullptr;    // how receipts reach the printer
    QLineEdit* prtaddr_ = nullptr;   // device file, host:port or queue
    QComboBox* paper_ = nullptr;     // 58 or 80 mm
    QCheckBox* prtcut_ = nullptr;
    QCheckBox* drawer_ = nullptr;
    QPushButton* testPage_ = nullptr;
};

} // namespace vd
