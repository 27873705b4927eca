#pragma once

#include <QString>
#include <functional>
#include <map>

class QWidget;

namespace vd {

class Prompter;
class Clock;
class Database;
struct Session;

// Every module screen the shell can open. The shell knows them by id; the
// feature folders register a maker for theirs.
enum class ScreenId {
    NewMember,
    MemberList,
    Recharge,
    MemberLevels,
    PointsHistory,
    RechargeHistory,
    FieldExtension,
    MemberStats,
    Birthdays,
    Referrals,
    Sale,
    ConsumptionHistory,
    RedemptionHistory,
    GiftList,
    ProductList,
    ConsumptionStats,
    RechargeStats,
    RedemptionStats,
    Summary,
    Users,
    ClearData,
    Parameters,
    ShopInfo,
    ReceiptSettings,
    Backup,
    TodayReminders,
    UpdateCheck,
};

// What a screen gets when it is made: the services, who is signed in, and the
// opener's set-up values.
struct ScreenContext {
    Database* dm = nullptr;
    Prompter* prompter = nullptr;
    const Clock* clock = nullptr;
    const Session* session = nullptr;
    int whatdo = 0;     // the form mode the opener sets
    int pageIndex = 0;  // the sale screen's page: 0 consumption, 1 gift redemption
    bool modal = false; // opened as a modal window (the maker returns a QDialog)
};

// Makes a screen's widget (a QDialog for modal screens) and runs its set-up.
// A maker may throw std::exception; the opener shows its text.
using ScreenMaker = std::function<QWidget*(QWidget* parent, const ScreenContext& context)>;

class ScreenRegistry {
public:
    void add(ScreenId id, ScreenMaker maker) { makers_[id] = std::move(maker); }
    bool has(ScreenId id) const { return makers_.count(id) != 0; }
    // The registered screen, or a "功能建设中" placeholder titled `title`.
    QWidget* make(ScreenId id, const QString& title, QWidget* parent, const ScreenContext& context) const;

private:
    std::map<ScreenId, ScreenMaker> makers_;
};

} // namespace vd
