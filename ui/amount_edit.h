#pragma once

#include <QDoubleSpinBox>

namespace vd {

// A number field shown with thousands separators and a fixed number of
// decimals, negatives in brackets (",0.00;(,0.00)"): 1,234.50 and (12.00).
// Typed values are rounded half away from zero to the decimals shown.
class AmountEdit : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit AmountEdit(int decimals, QWidget* parent = nullptr);

    // Sets the value rounded to the decimals shown.
    void setAmount(double value);

    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;
};

} // namespace vd
