#pragma once

#include "data/row.h"
#include "sales/sale_reversal.h"

#include <QDialog>
#include <vector>

class QButtonGroup;
class QPlainTextEdit;
class QTableWidget;

namespace vd {

class Database;
class DialogService;
class Prompter;

// The lines of one order in a read-only grid, numbered from 1: a sale's
// (`Tmyviewhis` "查看交易详情") or a redemption's (`Tmyviewex` "兑换记录明细").
class OrderLinesDialog final : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Sale, Redemption };

    OrderLinesDialog(Kind kind, QWidget* parent = nullptr);

    // Fills the grid with the order's lines; false, with "该订单没有具体的交易
    // 详情" shown, when the order has none (the dialog is then not to be run).
    bool showOrder(Database& dm, Prompter& prompter, const QString& serial);

    QTableWidget* grid() const { return grid_; }

    // Opens the lines of an order, unless it has none. DbError when they cannot be read.
    static void open(Kind kind, Database& dm, Prompter& prompter, DialogService& dialogs,
                     const QString& serial, QWidget* parent);

private:
    Kind kind_;
    QTableWidget* grid_;
};

// "订单撤消" (`Tmyunpay`): the serial number and the amount to refund in large
// green type, where the refund goes ("转到会员卡内余额" unless the operator
// picks "现金退还客户") and a remark. "确定撤单" accepts, "取消" rejects; the
// opener then undoes the order with request().
class UndoOrderDialog final : public QDialog {
    Q_OBJECT
public:
    explicit UndoOrderDialog(const UndoableOrder& order, QWidget* parent = nullptr);

    // The order, the refund method and the remark as chosen, for `operatorName`.
    SaleReversalRequest request(const QString& operatorName) const;

    // As a click on the radio button of `method` does.
    void chooseRefund(RefundMethod method);
    void setRemark(const QString& text);
    // "确定撤单".
    void confirm();

private:
    UndoableOrder order_;
    QButtonGroup* refund_;
    QPlainTextEdit* remark_;
};

} // namespace vd
