#pragma once

#include "ui/session.h"

#include <QString>
#include <functional>
#include <map>

class QWidget;

namespace vd {

class Clock;
class Database;
class DialogService;
class Prompter;

// Every module screen the shell can open. The shell knows them by id; each
// feature folder declares its own (members/member_screens.h, ...).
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
    DataCheck,
    BalanceHistory,
    Till,
    Count // keep last: the number of screens
};

// How a screen shows: in the main window (a tab of the member page or a page's
// fixed panel, wherever the command that opens it says) or as a modal window.
enum class ScreenKind { Page, Dialog };

// What a feature declares about one of its screens.
struct ScreenSpec {
    Right right = kNoRight; // the right a user needs to open it
    ScreenKind kind = ScreenKind::Page;
    int mode = 0; // the form mode the screen opens in
};

// What a screen gets when it is made: the services, who is signed in, and the
// opener's set-up values.
struct ScreenContext {
    Database* dm = nullptr;
    Prompter* prompter = nullptr;
    const Clock* clock = nullptr;
    const Session* session = nullptr;
    DialogService* dialogs = nullptr;
    int mode = 0;      // the form mode, from the screen's declaration
    int pageIndex = 0; // the sale screen's page: 0 consumption, 1 gift redemption
};

// Makes a screen's widget (a QDialog for a ScreenKind::Dialog) and runs its
// set-up. A maker may throw; the opener runs it as a user action. Makers are
// called only through ScreenRegistry::make, which has asked the session first.
using ScreenMaker = std::function<QWidget*(QWidget* parent, const ScreenContext& context)>;

class ScreenRegistry {
public:
    // Declares a screen; without a maker it is still being built and opens as a
    // "功能建设中" placeholder of its kind.
    void add(ScreenId id, ScreenSpec spec, ScreenMaker maker = {});

    bool declared(ScreenId id) const { return screens_.count(id) != 0; }
    // The declaration; an undeclared screen needs no right and is a page.
    ScreenSpec spec(ScreenId id) const;
    // Whether a user with `rights` may open the screen.
    bool allows(ScreenId id, const Rights& rights) const;
    // Whether the signed-in user may open it; without a session, only a screen
    // that needs no right.
    bool allows(ScreenId id, const Session* session) const;

    // The screen made with its declared mode, or the placeholder titled `title`.
    // Every opener of a screen comes here, so this is where the right the
    // screen declares is asked for: a session without it gets the refusal
    // (through the context's prompter) and nothing is made.
    QWidget* make(ScreenId id, const QString& title, QWidget* parent, ScreenContext context) const;

private:
    struct Entry {
        ScreenSpec spec;
        ScreenMaker maker;
    };
    std::map<ScreenId, Entry> screens_;
};

} // namespace vd
