/*
 * Builds the two order dialogs of the history pages. OrderLinesDialog takes its object name,
 * title, headings and stored columns from one of two layouts by kind, reads the order's lines and
 * is run only when there are some; open() does construct, fill and run in one call.
 * UndoOrderDialog shows an order's serial and refund, lets the operator choose the refund method
 * and write a remark, and, once accepted, gives the choice back through request().
 */
#include "sales/history_dialogs.h"

#include "sales/history_lists.h"
#include "ui/dialog_service.h"
#include "ui/numbered_grid.h"
#include "util/prompter.h"
#include "util/values.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace vd {

namespace {

// Lower bounds after fitting to contents: 50 pixels for the number column, 90 for every other.
constexpr int kNumberWidth = 50;
constexpr int kNarrowestColumn = 90;

// headings has six entries and columns five: the first heading, 序号, is for the line number, and
// each later heading shows the stored column at the same place in columns.
struct LinesLayout {
    const char* objectName;
    const char* title;
    QStringList headings;
    QStringList columns;
};

// Any kind other than Sale gets the redemption layout.
LinesLayout linesLayout(OrderLinesDialog::Kind kind) {
    if (kind == OrderLinesDialog::Kind::Sale)
        return {"Tmyviewhis",
                "查看交易详情",
                {QStringLiteral("序号"), QStringLiteral("编码"), QStringLiteral("产品"),
                 QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("备注")},
                {QStringLiteral("bm"), QStringLiteral("canping"), QStringLiteral("danjia"),
                 QStringLiteral("mynum"), QStringLiteral("dem")}};
    return {"Tmyviewex",
            "兑换记录明细",
            {QStringLiteral("序号"), QStringLiteral("礼品编码"), QStringLiteral("礼品名称"),
             QStringLiteral("单个所需积分"), QStringLiteral("兑换数量"), QStringLiteral("操作员")},
            {QStringLiteral("sid"), QStringLiteral("sname"), QStringLiteral("willjifen"),
             QStringLiteral("getnum"), QStringLiteral("getper")}};
}

// Large green type for the serial number and the amount.
QLabel* bigGreenLabel(const QString& objectName, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setPointSize(16);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: green;"));
    // Selectable so the operator can copy the serial or the amount.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMinimumWidth(320);
    return label;
}

QGroupBox* groupWith(const QString& title, QWidget* content, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    (new QVBoxLayout(group))->addWidget(content);
    return group;
}

} // namespace

OrderLinesDialog::OrderLinesDialog(Kind kind, QWidget* parent) : QDialog(parent), kind_(kind) {
    const LinesLayout layout = linesLayout(kind);
    setObjectName(QLatin1String(layout.objectName));
    setWindowTitle(QString::fromUtf8(layout.title));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The stretched last section lets the remark or operator column take the spare width.
    grid_ = numberedGrid(this, QStringLiteral("ag1"), layout.headings);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setMinimumSize(620, 300);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("Button1"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* root = new QVBoxLayout(this);
    root->addWidget(grid_);
    root->addLayout(buttons);
    // The dialog takes the size of its contents and cannot be resized.
    root->setSizeConstraint(QLayout::SetFixedSize);
}

bool OrderLinesDialog::showOrder(Database& dm, Prompter& prompter, const QString& serial) {
    // The kind given at construction decides which table is read.
    const std::vector<Row> rows = kind_ == Kind::Sale ? saleLines(dm, serial) : redemptionLines(dm, serial);
    if (rows.empty()) {
        prompter.info(QStringLiteral("该订单没有具体的交易详情"));
        return false;
    }
    const QStringList columns = linesLayout(kind_).columns;
    std::vector<QStringList> lines;
    lines.reserve(rows.size());
    // Cells follow the layout's column order, so each lands under its heading after the number
    // column.
    for (const Row& row : rows) {
        QStringList cells;
        for (const QString& column : columns)
            cells << row.display(column);
        lines.push_back(cells);
    }
    showNumbered(*grid_, lines);
    grid_->resizeColumnsToContents();
    // Short codes and figures still get a column a heading reads well in.
    for (int c = 0; c < grid_->columnCount(); ++c)
        grid_->setColumnWidth(c, std::max(grid_->columnWidth(c), c == 0 ? kNumberWidth : kNarrowestColumn));
    return true;
}

void OrderLinesDialog::open(Kind kind, Database& dm, Prompter& prompter, DialogService& dialogs,
                            const QString& serial, QWidget* parent) {
    // Lives on the stack and is run only when showOrder found lines; otherwise the operator has
    // seen the info message and nothing opens.
    OrderLinesDialog dialog(kind, parent);
    if (dialog.showOrder(dm, prompter, serial))
        dialogs.run(dialog);
}

UndoOrderDialog::UndoOrderDialog(const UndoableOrder& order, QWidget* parent)
    : QDialog(parent), order_(order) {
    setObjectName(QStringLiteral("Tmyunpay"));
    setWindowTitle(QStringLiteral("订单撤消"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* serial = groupWith(QStringLiteral("您要撤消的订单号为："),
                             bigGreenLabel(QStringLiteral("Label1"), order.serial, this), this);
    auto* amount = groupWith(QStringLiteral("退还金额为："),
                             bigGreenLabel(QStringLiteral("Label2"), plainNumber(order.refund), this), this);

    auto* methods = new QGroupBox(QStringLiteral("金额退回方式"), this);
    methods->setObjectName(QStringLiteral("RadioGroup1"));
    auto* toCard = new QRadioButton(refundLabel(RefundMethod::ToCard), methods);
    toCard->setObjectName(QStringLiteral("RadioButton1"));
    auto* cash = new QRadioButton(refundLabel(RefundMethod::Cash), methods);
    cash->setObjectName(QStringLiteral("RadioButton2"));
    // Each RefundMethod's integer value is its button's id, so request() turns checkedId()
    // straight back into the method.
    refund_ = new QButtonGroup(this);
    refund_->addButton(toCard, int(RefundMethod::ToCard));
    refund_->addButton(cash, int(RefundMethod::Cash));
    // Refund to the card is preselected; an exclusive group then always has one button checked, so
    // checkedId() never gives -1.
    toCard->setChecked(true);
    auto* methodLayout = new QHBoxLayout(methods);
    methodLayout->addWidget(toCard);
    methodLayout->addWidget(cash);
    methodLayout->addStretch();

    remark_ = new QPlainTextEdit(this);
    remark_->setObjectName(QStringLiteral("Memo1"));
    remark_->setFixedHeight(70);
    auto* remark = groupWith(QStringLiteral("备注"), remark_, this);

    auto* ok = new QPushButton(QStringLiteral("确定撤单"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    connect(ok, &QPushButton::clicked, this, &UndoOrderDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* root = new QVBoxLayout(this);
    root->addWidget(serial);
    root->addWidget(amount);
    root->addWidget(methods);
    root->addWidget(remark);
    root->addLayout(buttons);
    root->setSizeConstraint(QLayout::SetFixedSize);
}

// Reads the widgets at call time; the serial comes from the order given at construction.
SaleReversalRequest UndoOrderDialog::request(const QString& operatorName) const {
    SaleReversalRequest request;
    request.serial = order_.serial;
    request.refund = RefundMethod(refund_->checkedId());
    request.remark = remark_->toPlainText();
    request.operatorName = operatorName;
    return request;
}

void UndoOrderDialog::chooseRefund(RefundMethod method) {
    // click() rather than setChecked, so the choice goes the same way as an operator's click.
    refund_->button(int(method))->click();
}

void UndoOrderDialog::setRemark(const QString& text) {
    remark_->setPlainText(text);
}

// Accepts with no checks of its own.
void UndoOrderDialog::confirm() {
    accept();
}

} // namespace vd
