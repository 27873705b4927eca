#pragma once

#include "sales/posting.h"

#include <QString>
#include <optional>
#include <vector>

namespace vd {

class Clock;
class Database;

// One basket line: a gift, its points per piece and the pieces taken.
struct RedemptionLine {
    QString gift; // `huliping.sid`; a line without one is not saved
    QString name;
    // Nothing when the basket's cell is not a whole number: the line counts 0
    // points and its `willjifen` is left unset.
    std::optional<int> points;
    int quantity = 0;
};

struct RedemptionRequest {
    QString card;
    std::vector<RedemptionLine> lines;
    QString operatorName; // the signed-in user, stored in `per` and `getper`
};

// The points a basket costs: the sum of points x pieces over its lines, a line
// without points counting 0.
qint64 basketPoints(const std::vector<RedemptionLine>& lines);

// Redeems a basket of gifts for points: in one transaction it takes the serial
// number, reads the member and the gifts again and checks the points and the
// stock against the stored values, then writes the order (`getliping`), its
// lines (`getlpminxi`) and the points-history row, lowers the member's points,
// moves the pieces from the gifts' stock (`nowhave`) to their redeemed count
// (`outhave`) and, when the parameter asks for it, sets the level the points
// left qualify for, noting the change in the member's remark.
//
// Refusals, in this order: a line of no pieces "输入的数量有错，只能为数字哦，并
// 且要大于0"; an empty basket "您还没有选定任何要兑换的礼品哦"; no card "还没有
// 输入要兑换的会员卡号哦"; too few points (also when the member is not found)
// "该用户的可用积分小于要兑换商品所需的积分数量哦，无法完成兑换"; a card not in
// use (locked, lost, expired); a gift short of stock "礼品库存不足：" and its name.
class RedemptionPosting {
public:
    explicit RedemptionPosting(Database& dm, ParameterSource parameters = PostingParameters::fromSettings);

    PostingOutcome post(const RedemptionRequest& request, const Clock& clock);

private:
    Database& dm_;
    ParameterSource parameters_;
};

} // namespace vd
