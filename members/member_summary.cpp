/*
 * Turns one member record into the display texts of MemberSummary. The birthday is built from
 * month and day, points and spending are rounded to whole numbers, and the balance is passed
 * through as plain number text. The expiry text depends on whether the card has an expiry date at
 * all.
 */
#include "members/member_summary.h"

#include "members/member_record.h"
#include "util/values.h"

#include <cmath>

namespace vd {

QString wholeHalfEven(double value) {
    // std::nearbyint follows the default rounding mode, round half to even.
    return plainNumber(std::nearbyint(value));
}

MemberSummary summarize(const Member& member) {
    MemberSummary summary;
    summary.cardnum = member.cardnum;
    summary.name = member.name;
    summary.level = member.memdeji;
    // A zero in either month or day counts as unset: month 3 with day 15 gives "3月15日", while
    // month 3 with day 0 gives "未设置".
    summary.birthday = member.month != 0 && member.day != 0
                           ? QStringLiteral("%1月%2日").arg(member.month).arg(member.day)
                           : QStringLiteral("未设置");
    summary.points = wholeHalfEven(member.jifen);
    summary.spending = wholeHalfEven(member.paycount);
    // A card with an expiry date that fails isValid falls through both branches and leaves expiry
    // empty.
    if (!member.hasExpiryDate())
        summary.expiry = QStringLiteral("长期有效");
    else if (member.outdate.isValid())
        summary.expiry = formatDate(member.outdate);
    summary.balance = plainNumber(member.yuer);
    return summary;
}

} // namespace vd
