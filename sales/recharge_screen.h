#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace vd {

class AmountEdit;
class CardLookupPanel;
class Clock;
class Database;
class DialogService;
class Prompter;
class ReceiptOutput;
class RechargeDesk;
class LockWaitObserver;
struct ScreenContext;

// The recharge page "会员充值": the card entry and member summary, the amount
// `re2` and bonus `re3` with their total, a remark, "确认充值", and the
// member's last 30 recharges with "重打选中行充值小票". The recharge is posted
// by RechargePosting; the screen writes nothing itself. While the posting waits
// for another counter, the page says so.
class RechargeScreen final : public QWidget {
    Q_OBJECT
public:
    // `operatorName` is the signed-in user, stored with every recharge.
    RechargeScreen(Database& dm, Prompter& prompter, const Clock& clock, DialogService& dialogs,
                   QString operatorName, QWidget* parent = nullptr);
    ~RechargeScreen() override;

    // Empties the card, the summary, the amounts, the remark and the list,
    // unticks "打印充值小票" and puts the focus in the card box.
    void reset();

    // Where receipts go; the printer or its preview by default.
    void setReceiptOutput(ReceiptOutput& output);

private:
    void buildLayout();
    void memberShown(const QString& cardnum);
    void listRecharges(const QString& card);
    void updateTotal();
    void recharge();
    void reprint();
    void printReceipt(const QString& card, const QString& serial, bool openDrawer = false);

    Database& dm_;
    Prompter& prompter_;
    const Clock& clock_;
    QString operatorName_;
    std::unique_ptr<RechargeDesk> desk_;
    std::unique_ptr<ReceiptOutput> printer_;
    ReceiptOutput* output_ = nullptr;

    CardLookupPanel* lookup_ = nullptr;
    AmountEdit* amount_ = nullptr;
    AmountEdit* bonus_ = nullptr;
    QLabel* total_ = nullptr;
    QPlainTextEdit* remark_ = nullptr;
    QCheckBox* printReceipt_ = nullptr;
    QPushButton* rechargeButton_ = nullptr;
    QPushButton* reprintButton_ = nullptr;
    QTableWidget* grid_ = nullptr;
    // Shows on the page that a recharge waits for another counter.
    std::unique_ptr<LockWaitObserver> waitNotice_;

    // The card number shown in the summary (as stored), which a recharge credits.
    QString shownCard_;
    // The card whose recharges the grid lists.
    QString listedCard_;
};

// The screen's maker for the registry: the signed-in user is the operator.
QWidget* makeRechargeScreen(QWidget* parent, const ScreenContext& context);

} // namespace vd
