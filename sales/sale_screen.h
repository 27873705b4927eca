#pragma once

#include "sales/counter_catalogue.h"
#include "sales/counter_rules.h"
#include "sales/posting.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QGroupBox;

namespace vd {

class AmountEdit;
class CardLookupPanel;
class Clock;
class Database;
class DialogService;
class Prompter;
class ReceiptOutput;
class SaleItemGrid;
enum class ReceiptKind;
struct Member;
struct ScreenContext;

// The counter, `Tmysale`: the card entry and member summary beside two pages,
// "会员消费" (a sale: amounts, items, payment, settlement through the payment
// dialog) and "积分兑换礼品" (gifts for points: the gifts within reach, the
// basket, redemption). The screen checks what the operator typed and tells
// them early; the postings in sales/ write, and check the stored values again.
// Receipts print through Receipts.
class SaleScreen : public QWidget {
    Q_OBJECT
public:
    enum Page { SalePage = 0, RedemptionPage = 1 };

    SaleScreen(Database& dm, Prompter& prompter, const Clock& clock, DialogService& dialogs,
               const QString& operatorName, QWidget* parent = nullptr);
    ~SaleScreen() override;

    // Where receipts go; the printers unless set.
    void setReceiptOutput(ReceiptOutput* output) { output_ = output; }
    // Where the postings read the system parameters; pubsinfo.ini unless set.
    void setParameterSource(ParameterSource source) { parameters_ = std::move(source); }

    // Empties the customer, the amounts, the items and the basket and shows a page.
    void reset(int page);
    int page() const;

    CardLookupPanel* lookup() const { return lookup_; }
    SaleItemGrid* items() const { return items_; }
    const RedemptionBasket& basket() const { return basket_; }
    // The card of the member looked up last; empty when none.
    const QString& customerCard() const { return card_; }

    // The operator's actions, as the buttons run them.
    void clearScreen();    // "清空"
    void viewMember();     // "查看该会员详细资料"
    void settle();         // "结算"
    void showFinder();     // "增加"
    void removeItemLine(); // "删除选中行"
    void clearItems();     // "清空列表"
    void pickFinderRow(int row);
    void refreshGifts();           // "刷新可兑换礼品"
    void addGift(bool fromButton); // "增加>>" (or a double click)
    void removeGift();             // "<<移除"
    void changeQuantity();         // "修改数量"
    void redeem();                 // "马上兑换"

signals:
    // "点此设置": the operator wants the gift catalogue.
    void giftCatalogueRequested();

private:
    QWidget* buildSalePage();
    QWidget* buildRedemptionPage();
    void memberFound(const Member& member);
    void afterLookup();
    void amountsChanged();
    void paidChanged();
    PaymentMethod payment() const;
    void searchProducts(const QString& typed);
    void showGifts(std::vector<GiftItem> gifts);
    void listGiftsFor(const QString& card, bool tellWhenNone);
    void showBasket();
    void printReceipt(ReceiptKind kind, const QString& card, const QString& serial, bool openDrawer = false);
    ReceiptOutput& receiptOutput();

    Database& dm_;
    Prompter& prompter_;
    const Clock& clock_;
    DialogService& dialogs_;
    QString operator_;
    CounterCatalogue catalogue_;
    ParameterSource parameters_;
    ReceiptOutput* output_ = nullptr;
    std::unique_ptr<ReceiptOutput> printers_;

    // The customer of the last successful lookup.
    QString card_;
    double balance_ = 0;
    double discount_ = 1;
    double ratio_ = 1;
    bool computing_ = false;

    std::vector<GiftItem> gifts_;    // as listed in ag2
    std::vector<ProductItem> found_; // as listed in the finder
    RedemptionBasket basket_;

    CardLookupPanel* lookup_ = nullptr;
    QTabWidget* pages_ = nullptr;
    AmountEdit* total_ = nullptr;
    AmountEdit* coupon_ = nullptr;
    AmountEdit* paid_ = nullptr;
    AmountEdit* points_ = nullptr;
    QPlainTextEdit* remark_ = nullptr;
    QCheckBox* printSale_ = nullptr;
    QRadioButton* byCard_ = nullptr;
    QRadioButton* byCash_ = nullptr;
    QRadioButton* byOther_ = nullptr;
    SaleItemGrid* items_ = nullptr;
    QGroupBox* finder_ = nullptr;
    QLineEdit* finderText_ = nullptr;
    QTableWidget* finderGrid_ = nullptr;
    QTableWidget* giftGrid_ = nullptr;
    QTableWidget* basketGrid_ = nullptr;
    QLabel* basketTotal_ = nullptr;
    QCheckBox* printRedemption_ = nullptr;
};

// The maker the screen registry calls: the screen reset to the page of the context.
QWidget* makeSaleScreen(QWidget* parent, const ScreenContext& context);

} // namespace vd
