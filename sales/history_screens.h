#pragma once

#include "sales/history_screen.h"

namespace vd {

// "充值记录查看" (`Tmyfindpayhis`): a member's recharges; the selected one's
// receipt reprinted.
class RechargeHistoryScreen final : public HistoryScreen {
    Q_OBJECT
public:
    RechargeHistoryScreen(const ScreenContext& context, QWidget* parent = nullptr);
    void reprintSelectedRecharge();
};

// `Tmyexchange`: a member's gift redemptions; the lines of one on a double
// click, its receipt reprinted.
class RedemptionHistoryScreen final : public HistoryScreen {
    Q_OBJECT
public:
    RedemptionHistoryScreen(const ScreenContext& context, QWidget* parent = nullptr);
    void reprintSelectedOrder();
    void showOrderLines(int row);

protected:
    void showAllToggled() override;
};

// "积分变化明细" (`Tmyjifenminxi`): every change of a member's points; the
// member's card opened view-only.
class PointsHistoryScreen final : public HistoryScreen {
    Q_OBJECT
public:
    PointsHistoryScreen(const ScreenContext& context, QWidget* parent = nullptr);
    void viewMember();
};

// "余额变化明细" (`Tmyyuerminxi`): every change of a member's balance, with
// where it came from and who made it; exported, printed, and the member's
// card opened view-only.
class BalanceHistoryScreen final : public HistoryScreen {
    Q_OBJECT
public:
    BalanceHistoryScreen(const ScreenContext& context, QWidget* parent = nullptr);
    void viewMember();
};

// The makers the sales folder registers the history screens with.
QWidget* makeConsumptionHistoryScreen(QWidget* parent, const ScreenContext& context);
QWidget* makeRechargeHistoryScreen(QWidget* parent, const ScreenContext& context);
QWidget* makeRedemptionHistoryScreen(QWidget* parent, const ScreenContext& context);
QWidget* makePointsHistoryScreen(QWidget* parent, const ScreenContext& context);
QWidget* makeBalanceHistoryScreen(QWidget* parent, const ScreenContext& context);
// The balance history of one card in a window of its own (the member form's
// "余额明细").
void openBalanceHistory(const ScreenContext& context, const QString& cardnum, QWidget* parent);

} // namespace vd
