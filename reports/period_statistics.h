#pragma once

#include "data/selection_query.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace vd {

class Database;
class Row;

// A statistics period of whole days: a row belongs to it when its time lies at
// or after the first day at 00:00 and before the day after the last day at
// 00:00, so everything on the last day counts. Queries bind the two bounds as
// date-time values.
struct StatisticsPeriod {
    QDate first;
    QDate last;

    QDateTime begin() const { return first.startOfDay(); }
    QDateTime end() const { return last.addDays(1).startOfDay(); }
    // The last day lies before the first.
    bool reversed() const { return last < first; }

    // The condition "column lies in the period", with two placeholders.
    static QString condition(const QString& column);
    QVariantList params() const { return {begin(), end()}; }

    // Shown when the last day lies before the first.
    static QString reversedText();
};

// Sums as the statistics show them: amounts rounded half away from zero to
// two decimals, points to whole numbers, written as the shortest decimal
// text (1234.5, 0, 0.3).
QString amountText(double sum);
QString pointsText(double sum);

// The four lists of the period statistics. Each selection is frozen when it is
// made: it takes only the records that existed then (record number at most the
// highest one at that moment), so its count, every page and the whole list
// describe the same rows while the counters go on selling. Without a card, the
// count of the sales, recharges and redemption lines (and the sum of the
// sales' and recharges' amounts) come from the day totals (data/day_totals.h),
// a row a day, instead of every row of the period; the pages still come from
// the rows.
namespace statistics {

// The card filter: the trimmed text of the card box; empty for every member.
QString cardFilter(const QString& cardBox);

// Members registered in the period, with the displayed columns `columns`
// (a column `member` lacks shows empty cells).
PageSelection members(Database& dm, const StatisticsPeriod& period, const QStringList& columns);
// Recharges of the period: card, the member's name and level (empty when the
// card is no longer a member), amount, time, remark.
PageSelection recharges(Database& dm, const StatisticsPeriod& period, const QString& card);
// Sales of the period: serial number, card, name and level as stored with the
// order, amount paid, time, points, payment method.
PageSelection sales(Database& dm, const StatisticsPeriod& period, const QString& card);
// Redemption lines of the period, one a page, with the member's name and level.
PageSelection redemptions(Database& dm, const StatisticsPeriod& period, const QString& card);

// The column of each list that its totals row sums ("" for none).
QString rechargeAmountColumn();
QString salesAmountColumn();

// The sum of `column` over a whole selection (from the day totals where the
// selection counts from them), and over the rows of a page.
double sumOver(Database& dm, const PageSelection& selection, const QString& column);
double sumOver(const std::vector<Row>& rows, const QString& column);

// One member's sales of the period, summed.
struct MemberTotals {
    QString cardnum;
    QString name;
    QString level;
    double willpay = 0; // before discounts, rounded to cents
    double dopay = 0;   // paid, rounded to cents
    double points = 0;  // whole points
};

struct SalesByMember {
    int groups = 0;                   // members with sales in the period
    std::vector<MemberTotals> totals; // those who paid more than 0, in member order
};

// The sales of the period (and card) summed per card and then joined to one
// member row each, so a member is counted once however many orders or member
// rows share the card. Orders of a card that is no member are left out.
SalesByMember salesByMember(Database& dm, const StatisticsPeriod& period, const QString& card);

// The bars of the registration chart.
enum class ChartRange { Year, Week, Fortnight, Month };

struct ChartBar {
    QString label;
    qint64 count = 0;
};

struct RegistrationChart {
    QString title;
    std::vector<ChartBar> bars; // oldest first
};

// Members registered per month (the 12 months up to the current one, labelled
// "2016.3") or per day (7, 15 or 31 days up to today, labelled with the date).
RegistrationChart registrationChart(Database& dm, ChartRange range, const QDate& today);

} // namespace statistics
} // namespace vd
