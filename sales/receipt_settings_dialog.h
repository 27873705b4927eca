#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace vd {

class Prompter;

// The receipt settings dialog "POS小票设定": the title of the sale receipt, the
// footer lines every receipt ends with, the print margins and the font size.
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
    void Button1Click(); // "保存设定"
    QStringList footerLines() const;

    Prompter& prompter_;
    QLineEdit* Edit1 = nullptr;      // title
    QPlainTextEdit* Memo1 = nullptr; // footer lines
    QSpinBox* Edit2 = nullptr;       // left margin
    QSpinBox* Edit3 = nullptr;       // top margin
    QSpinBox* SpinEdit1 = nullptr;   // font size
};

} // namespace vd
