#pragma once

#include "data/selection_query.h"
#include "util/atomic_file.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace vd {

// A birthday as members store it: `month` 1-12 and `day` 1-31.
struct MonthDay {
    int month = 0;
    int day = 0;
    friend bool operator==(const MonthDay&, const MonthDay&) = default;
};

// The periods the birthday screen offers.
enum class BirthdayPeriod { Today, Yesterday, Tomorrow, NextThreeDays, NextSevenDays };

// The calendar days a period covers, counted from `today` with the calendar
// (31 December is followed by 1 January, 28 February by 29 February only in a
// leap year), as the (month, day) pairs a member's birthday must equal. The
// next three and seven days include today.
std::vector<MonthDay> birthdayDays(BirthdayPeriod period, const QDate& today);

// The member list of the birthday screen for those days: card, name, mobile,
// birth month and day and balance, the most recently registered first. Every
// month and day is a bound value; a member whose stored month or day is not a
// calendar day (0, 13, 30 February) never equals one of them.
PageSelection birthdaySelection(const std::vector<MonthDay>& days);

// The displayed columns of birthdaySelection, in grid order.
QStringList birthdayColumns();

// The footer total of the balances shown: each text read as an amount of whole
// cents (an unreadable one counts 0), summed in cents and written as the
// shortest decimal ("12.5", "0").
QString balanceTotal(const QStringList& balances);

// A row of the send list: who gets a greeting and where.
struct GreetingRecipient {
    QString name;
    QString mobile;
};

// The phone numbers of the send list as the file `tel.txt` holds them: one a
// line in code page 936, each ended by CR LF; an empty list is one empty line.
QByteArray phoneListBytes(const std::vector<GreetingRecipient>& recipients);

// Replaces `path` with the phone list in one step.
WriteResult writePhoneList(const QString& path, const std::vector<GreetingRecipient>& recipients);

} // namespace vd
