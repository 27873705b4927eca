/*
 * Maps the anchor ids of the two menu pages to the screens they open. It uses two fixed tables and
 * a linear lookup that trims the id and ignores case. Lookups return pointers into the static
 * tables, and the span accessors expose the same storage, so both stay valid for the whole run.
 */
#include "commands.h"

#include "util/values.h"

#include <array>

namespace vd {
namespace {

// The same anchor id means different things in each table: "button3" opens Recharge here but
// PointsHistory on the consumption page. The page being clicked decides which table is searched.
// An empty ident marks entries with no tab identifier.
constexpr std::array kMemberCommands{
    MenuCommand{"button1", "新增会员", "myadd", ScreenId::NewMember},
    MenuCommand{"button2", "会员列表", "mylistmem", ScreenId::MemberList},
    MenuCommand{"button3", "会员充值", "myaddpay", ScreenId::Recharge},
    MenuCommand{"button4", "会员等级设置", "", ScreenId::MemberLevels},
    MenuCommand{"button5", "会员积分明细", "myjifenminxi", ScreenId::PointsHistory},
    MenuCommand{"button6", "会员充值明细", "myfindpayhis", ScreenId::RechargeHistory},
    MenuCommand{"button7", "会员信息扩展", "", ScreenId::FieldExtension, 0, true},
    MenuCommand{"button8", "会员统计报表", "mymemcount", ScreenId::MemberStats},
    MenuCommand{"button9", "会员生日提醒", "membirthday", ScreenId::Birthdays},
    MenuCommand{"button10", "会员下线统计", "myoffline", ScreenId::Referrals},
    MenuCommand{"button11", "会员余额明细", "myyuerminxi", ScreenId::BalanceHistory},
};

// The first two entries open the same Sale screen, and pageIndex 0 or 1 selects which page of it
// is shown.
constexpr std::array kConsumptionCommands{
    MenuCommand{"button1", "会员消费", "", ScreenId::Sale, 0},
    MenuCommand{"button2", "积分兑换礼品", "", ScreenId::Sale, 1},
    MenuCommand{"button3", "会员积分明细", "", ScreenId::PointsHistory},
    MenuCommand{"button4", "会员消费历史", "", ScreenId::ConsumptionHistory},
    MenuCommand{"button5", "礼品兑换历史", "", ScreenId::RedemptionHistory},
    MenuCommand{"button6", "礼品设置", "", ScreenId::GiftList},
    MenuCommand{"button7", "消费统计", "", ScreenId::ConsumptionStats},
    MenuCommand{"button8", "礼品兑换统计", "", ScreenId::RedemptionStats},
    MenuCommand{"button9", "综合统计", "", ScreenId::Summary},
    MenuCommand{"button10", "收银对账", "", ScreenId::Till},
};

// " BUTTON2 " is trimmed to "BUTTON2" and matches "button2". The first match is returned, and each
// id appears once per table.
template <std::size_t N> const MenuCommand* find(const std::array<MenuCommand, N>& table, const QString& id) {
    const QString key = trimmed(id);
    for (const MenuCommand& c : table)
        if (key.compare(QLatin1String(c.id), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

} // namespace

const MenuCommand* memberCommand(const QString& id) {
    return find(kMemberCommands, id);
}

const MenuCommand* consumptionCommand(const QString& id) {
    return find(kConsumptionCommands, id);
}

// The tables are static, so the returned span never dangles.
std::span<const MenuCommand> memberCommands() {
    return kMemberCommands;
}

std::span<const MenuCommand> consumptionCommands() {
    return kConsumptionCommands;
}

} // namespace vd
