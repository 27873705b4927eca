/*
 * Turns a birthday period into month/day pairs and builds the member query for them. Also sums
 * balance texts in whole cents, and writes the send list's mobile numbers as a text file with CRLF
 * line endings.
 */
#include "members/birthdays.h"

#include "util/codepage.h"
#include "util/values.h"

#include <cmath>

namespace vd {

namespace {

constexpr double kLargestAmount = 1e13;

} // namespace

// Today, Yesterday and Tomorrow each give one day, at offset 0, -1 or 1. NextThreeDays gives today
// and the next three days, so four days, and NextSevenDays gives eight. addDays crosses month and
// year ends: from 30 Dec, NextThreeDays gives 12-30, 12-31, 1-1 and 1-2.
std::vector<MonthDay> birthdayDays(BirthdayPeriod period, const QDate& today) {
    int first = 0;
    int count = 1;
    switch (period) {
    case BirthdayPeriod::Today:
        break;
    case BirthdayPeriod::Yesterday:
        first = -1;
        break;
    case BirthdayPeriod::Tomorrow:
        first = 1;
        break;
    case BirthdayPeriod::NextThreeDays:
        count = 4;
        break;
    case BirthdayPeriod::NextSevenDays:
        count = 8;
        break;
    }
    std::vector<MonthDay> days;
    days.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const QDate day = today.addDays(first + i);
        days.push_back({day.month(), day.day()});
    }
    return days;
}

QStringList birthdayColumns() {
    return {QStringLiteral("cardnum"), QStringLiteral("name"), QStringLiteral("tel"),
            QStringLiteral("month"),   QStringLiteral("day"),  QStringLiteral("yuer")};
}

PageSelection birthdaySelection(const std::vector<MonthDay>& days) {
    PageSelection selection;
    selection.from = QStringLiteral("member");
    selection.columns = birthdayColumns();
    selection.newestFirst = true;
    QStringList conditions;
    for (const MonthDay& day : days) {
        conditions << QStringLiteral("(month = ? AND day = ?)");
        // Each day adds its month and day parameters in the same order as its two placeholders.
        selection.params << day.month << day.day;
    }
    // No days: a condition no row meets, rather than every member.
    selection.where =
        conditions.isEmpty() ? QStringLiteral("1 = 0") : conditions.join(QStringLiteral(" OR "));
    return selection;
}

QString balanceTotal(const QStringList& balances) {
    qint64 cents = 0;
    for (const QString& balance : balances) {
        // Text that does not parse counts as the fallback 0.0.
        const double value = toNumber(balance, 0.0);
        // Beyond any balance a shop holds, and out of a cent count's range.
        if (std::isfinite(value) && std::abs(value) < kLargestAmount)
            cents += qint64(roundHalfAway(value * 100.0));
    }
    return plainNumber(double(cents) / 100.0);
}

QByteArray phoneListBytes(const std::vector<GreetingRecipient>& recipients) {
    if (recipients.empty())
        return QByteArrayLiteral("\r\n");
    QByteArray bytes;
    for (const GreetingRecipient& recipient : recipients)
        bytes += toAnsi(recipient.mobile) + "\r\n";
    return bytes;
}

WriteResult writePhoneList(const QString& path, const std::vector<GreetingRecipient>& recipients) {
    // Members' telephone numbers: for the owner's eyes only.
    return writeFileAtomically(path, phoneListBytes(recipients), FileAccess::OwnerOnly);
}

} // namespace vd
