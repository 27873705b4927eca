#include "members/member_summary.h"

#include "data/row.h"
#include "util/values.h"

#include <cmath>

namespace vd {

QString wholeHalfEven(double value) {
    // std::nearbyint follows the default rounding mode, round half to even.
    return plainNumber(std::nearbyint(value));
}

MemberSummary summarize(const Row& member) {
    MemberSummary summary;
    summary.cardnum = member.text(QStringLiteral("cardnum"));
    summary.name = member.text(QStringLiteral("name"));
    summary.level = member.text(QStringLiteral("memdeji"));

    const qint64 month = member.integer(QStringLiteral("month"));
    const qint64 day = member.integer(QStringLiteral("day"));
    summary.birthday =
        month != 0 && day != 0 ? QStringLiteral("%1月%2日").arg(month).arg(day) : QStringLiteral("未设置");

    summary.points = wholeHalfEven(member.num(QStringLiteral("jifen")));
    summary.spending = wholeHalfEven(member.num(QStringLiteral("paycount")));

    if (member.integer(QStringLiteral("isen")) == 0) {
        summary.expiry = QStringLiteral("长期有效");
    } else {
        const QDate expiry = member.date(QStringLiteral("outdate"));
        if (expiry.isValid())
            summary.expiry = formatDate(expiry);
    }

    summary.balance = plainNumber(member.num(QStringLiteral("yuer")));
    return summary;
}

} // namespace vd
