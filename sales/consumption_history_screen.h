#pragma once

#include "sales/history_screen.h"

class QDateEdit;
class QGroupBox;

namespace vd {

// "消费记录" (`Tmybuyhis`): a member's sale orders with the columns the shop
// chose (`tabforhis`), a search by days, the order lines on a double click,
// the list printed as "会员交易记录", the sale receipt reprinted (always to the
// preview) and a recent order undone.
//
// Order actions take the serial number from the first displayed column, which
// is `lsh` unless the shop moved another column in front of it.
class ConsumptionHistoryScreen final : public HistoryScreen {
    Q_OBJECT
public:
    ConsumptionHistoryScreen(const ScreenContext& context, QWidget* parent = nullptr);

    void prepare() override;
    // Reads the displayed columns and writes the grid header; the grid is emptied.
    void readColumns();

    // The tool row's buttons and the double click.
    void printList();
    void chooseColumns();
    void undoSelectedOrder();
    void reprintSelectedOrder();
    void showOrderLines(int row);
    // "指定时间段搜索" ticked or unticked, and "开始搜索".
    void daySearchToggled(bool on);
    void searchDays();

protected:
    PageSelection selectionFor(const QString& card) const override;
    void showAllToggled() override;

private:
    std::optional<DayRange> days_; // while a search by days lists
    QCheckBox* daySearch_ = nullptr;
    QGroupBox* dayGroup_ = nullptr;
    QDateEdit* firstDay_ = nullptr;
    QDateEdit* lastDay_ = nullptr;
};

} // namespace vd
