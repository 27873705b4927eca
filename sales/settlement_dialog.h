#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace vd {

class AmountEdit;

// The last step of a sale, `Tmydopay` "结算": the amount due, the amount the
// customer hands over and the change, with the payment method in red. "马上结算"
// accepts, "关闭" or the close box rejects. Nothing typed here is stored.
class SettlementDialog : public QDialog {
    Q_OBJECT
public:
    SettlementDialog(double due, const QString& paymentLabel, QWidget* parent = nullptr);

    double due() const;
    // Types the amount received (as the operator would).
    void setReceived(double amount);
    QString changeText() const;
    QString paymentLine() const;

    // "马上结算".
    void settle() { accept(); }

private:
    void showChange();

    AmountEdit* due_ = nullptr;
    AmountEdit* received_ = nullptr;
    QLineEdit* change_ = nullptr;
    QLabel* payment_ = nullptr;
};

} // namespace vd
