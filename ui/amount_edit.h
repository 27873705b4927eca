#pragma once

#include <QDoubleSpinBox>
#include <optional>

namespace vd {

// A number field shown with thousands separators and a fixed number of
// decimals, negatives in brackets (",0.00;(,0.00)"): 1,234.50 and (12.00).
// Typed values are rounded half away from zero to the decimals shown. The value
// follows every keystroke: what the operator typed counts at once, whether or
// not the box is left before a button is pressed (a tool button never takes
// the focus).
class AmountEdit : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit AmountEdit(int decimals, QWidget* parent = nullptr);

    // Sets the value rounded to the decimals shown.
    void setAmount(double value);

    // Shows a stored value. It is shown rounded to the decimals, but
    // storedAmount() gives it back as it was until the box is changed.
    void showStored(double value);
    // What a save writes: the value given to showStored() while the box still
    // shows it untouched, else the value as typed or set.
    double storedAmount() const;

    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;

private:
    struct Stored {
        double value; // as given
        double shown; // as the box holds it
    };
    std::optional<Stored> stored_;
};

} // namespace vd
