/*
 * Fills a database that has no members with a demo shop drawn from a seeded random generator. It
 * reads the levels from the database and adds a fixed product and gift catalogue. It registers
 * members over a period before the history, then plays the history day by day as sales, recharges
 * and redemptions. A normal plan posts each event through the sale, recharge and redemption
 * postings under a clock set to the event's moment. A bulk plan writes rows directly through
 * prepared statements, with triggers and indexes dropped, rebuilds them afterwards and writes the
 * members' and gifts' totals once at the end. The whole run is one transaction.
 */
#include "demo/demo_data.h"

#include "data/balance_history.h"
#include "data/data_module.h"
#include "data/day_totals.h"
#include "data/schema.h"
#include "demo/demo_names.h"
#include "sales/catalog_store.h"
#include "sales/recharge_posting.h"
#include "sales/redemption_posting.h"
#include "sales/sale_posting.h"
#include "util/clock.h"
#include "util/values.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <vector>

namespace vd {

namespace {

// n2 and n3 go into saleAmounts for each sale of a member at this level.
struct Level {
    QString name;
    double n2 = 1; // money per point
    double n3 = 1; // discount factor
};

struct DemoProduct {
    const char* bm;
    const char* name;
    double price;
};

// Sale lines pick among these products uniformly; codes, names and prices are stored as given.
constexpr DemoProduct kProducts[] = {
    {"P001", "洗发护理", 38},  {"P002", "精剪造型", 25}, {"P003", "染发", 198},     {"P004", "烫发", 268},
    {"P005", "面部护理", 128}, {"P006", "足浴", 88},     {"P007", "推拿按摩", 108}, {"P008", "精油SPA", 158},
    {"P009", "修眉", 15},      {"P010", "美甲", 68},     {"P011", "护手霜", 35},    {"P012", "洗面奶", 45},
};

// jifen is the points price of one piece; out counts the pieces given so far, so redemptions stay
// within total and the bulk path can write the stock at the end.
struct DemoGift {
    QString sid;
    QString name;
    double jifen;
    int total;
    int out = 0;
};

// The member's running state, updated after each event so that later events see it: yuer decides
// whether a card payment is possible, jifen which gifts are affordable.
struct Member {
    QString card;
    DemoName name;
    int level = 0;
    int status = 0; // set after the history: a card is locked or lost after its last use
    QDate registered;
    double yuer = 0;
    double jifen = 0;
    double paycount = 0;
};

// Sales alternate between these two; recharges and redemptions pick one at random.
const QStringList kOperators{QStringLiteral("店长"), QStringLiteral("收银员")};

// Writes the rows of one run: a prepared statement per table.
struct Writers {
    // Each statement is prepared once and run for every row of its table. New members start with
    // zero balance, paycount and points; the bulk path writes their real totals later through
    // memberTotals.
    explicit Writers(Database& dm)
        : member(dm, QStringLiteral(
                         "INSERT INTO member (cardnum, name, tel, memdeji, pass, sex, month, day, isen, "
                         "outdate, regdate, statu, yuer, paycount, jifen, tuiper, dem, sid, py, serisel) "
                         "VALUES (?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, '', '', ?, 9)")),
          memberTotals(
              dm, QStringLiteral(
                      "UPDATE member SET yuer = ?, jifen = ?, paycount = ?, statu = ? WHERE cardnum = ?")),
          sale(dm, QStringLiteral(
                       "INSERT INTO dindang (lsh, cardnum, memname, py, xflx, buytime, willpay, dopay, "
                       "youhuiquan, getjifen, paywhat, dem, per) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                       "'', ?)")),
          line(dm, QStringLiteral("INSERT INTO buydemo (lsh, bm, canping, danjia, mynum, dem, da) "
                                  "VALUES (?, ?, ?, ?, ?, '', ?)")),
          recharge(dm, QStringLiteral(
                           "INSERT INTO inpay (lsh, cardnum, pay, pay2, oldhave, nowhave, mytime, per, dem) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")),
          points(dm, QStringLiteral(
                         "INSERT INTO mingxi (cardnum, lsh, chgdate, oldnum, chgnum, endnum, dem, type) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")),
          balance(dm,
                  QStringLiteral(
                      "INSERT INTO yuerminxi (cardnum, lsh, chgdate, oldnum, chgnum, endnum, kind, per, dem) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")),
          redemption(dm, QStringLiteral("INSERT INTO getliping (lsh, cardnum, outjifen, gettime, per) "
                                        "VALUES (?, ?, ?, ?, ?)")),
          redemptionLine(
              dm, QStringLiteral("INSERT INTO getlpminxi (lsh, cardnum, sid, sname, willjifen, getnum, "
                                 "gettime, getper) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")) {}

    PreparedStatement member;
    PreparedStatement memberTotals;
    PreparedStatement sale;
    PreparedStatement line;
    PreparedStatement recharge;
    PreparedStatement points;
    PreparedStatement balance;
    PreparedStatement redemption;
    PreparedStatement redemptionLine;
};

// The postings at the time of each event; the demo shop credits no referrers
// and keeps the levels as registered, whatever the shop's parameters say.
struct Postings {
    explicit Postings(Database& dm)
        : sale(dm, [] { return PostingParameters{}; }), recharge(dm),
          redemption(dm, [] { return PostingParameters{}; }) {}

    // The postings read the time from this clock; addHistory sets it to each event's moment before
    // posting.
    FixedClock clock{QDateTime()};
    SalePosting sale;
    RechargePosting recharge;
    RedemptionPosting redemption;
};

// A posting the generator made sure would pass, refused all the same.
[[noreturn]] void refusedPosting(const PostingOutcome& outcome) {
    throw DbError(QStringLiteral("演示数据生成失败：%1").arg(outcome.message));
}

class Generator {
public:
    // end_ is yesterday and start_ lies max(days, 1) - 1 days before it: with 30 days the history
    // covers the 30 days up to and including yesterday.
    Generator(Database& dm, const Clock& clock, const DemoPlan& plan)
        : dm_(dm), plan_(plan), random_(plan.seed), end_(clock.today().addDays(-1)),
          start_(end_.addDays(1 - std::max(plan.days, 1))) {}

    DemoSummary run() {
        QElapsedTimer timer;
        timer.start();
        // Checked before any setting is changed or the transaction begins.
        if (dm_.scalar(QStringLiteral("SELECT count(*) FROM member")).toLongLong() > 0)
            throw DbError(QStringLiteral("数据库中已有会员数据，不能再生成演示数据"));
        // A large page cache while loading, where the session has one.
        const QString bulkSetting = plan_.bulk ? dm_.dialect().bulkLoadSetting() : QString();
        if (!bulkSetting.isEmpty())
            dm_.exec(bulkSetting);
        {
            // If anything below throws, tx is destroyed without a commit and rolls back.
            Transaction tx(dm_);
            // Bulk rows go in without indexes; each index is built once at the end.
            if (plan_.bulk) {
                // Without the triggers, bulk rows do not update the day totals one by one; rebuild
                // computes them all at the end.
                dayTotals::dropTriggers(dm_);
                schema::dropIndexes(dm_, Db::Main);
            }
            Writers writers(dm_);
            // A null postings_ is what makes the event methods write rows directly.
            if (!plan_.bulk)
                postings_ = std::make_unique<Postings>(dm_);
            readLevels();
            addCatalogues();
            addMembers(writers);
            addHistory(writers);
            // Indexes, day totals and triggers come back in this order. Then the balances, points,
            // paycounts, statuses and gift stock, kept only in memory while the bulk rows went in,
            // are written once.
            if (plan_.bulk) {
                schema::createIndexes(dm_, Db::Main);
                dayTotals::rebuild(dm_); // the day totals of every row at once
                dayTotals::createTriggers(dm_);
                for (const Member& m : members_)
                    writers.memberTotals.run({m.yuer, m.jifen, m.paycount, m.status, m.card});
                for (const DemoGift& g : gifts_)
                    dm_.exec(QStringLiteral("UPDATE huliping SET outhave = ?, nowhave = ? WHERE sid = ?"),
                             {g.out, g.total - g.out, g.sid});
            } else {
                // The postings have already stored balances and points; only the status the
                // generator chose is left, written where it is not 0.
                for (const Member& m : members_)
                    if (m.status != 0)
                        dm_.exec(QStringLiteral("UPDATE member SET statu = ? WHERE cardnum = ?"),
                                 {m.status, m.card});
            }
            tx.commit();
        }
        if (!bulkSetting.isEmpty())
            dm_.exec(dm_.dialect().usualLoadSetting());
        summary_.members = int(members_.size());
        summary_.seconds = double(timer.elapsed()) / 1000.0;
        return summary_;
    }

private:
    // Both bounds are included: uniform(1, 3) yields 1, 2 or 3.
    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

    void readLevels() {
        // The order of n1 fixes the level indexes: index 0 is the first row.
        for (const Row& row : dm_.select(QStringLiteral("SELECT jibie, n2, n3 FROM memdenji ORDER BY n1")))
            levels_.push_back({row.text("jibie"), row.num("n2", 1), row.num("n3", 1)});
        // A shop without levels gets one fallback level, 10 money per point and a discount factor
        // of 1.
        if (levels_.empty())
            levels_.push_back({QStringLiteral("普通会员"), 10, 1});
    }

    // The catalogues go in through the catalogue store, as an operator's would;
    // each gift gets a small picture of its own colour.
    void addCatalogues() {
        CatalogStore catalog(dm_);
        for (const DemoProduct& p : kProducts)
            expectSaved(catalog.addProduct(
                {QString::fromLatin1(p.bm), QString::fromUtf8(p.name), p.price, QString()}));
        // Each ordinary gift has max(100, redemptions) pieces and the last gift a tenth of that,
        // at least 10. With 30,000 redemptions that gives 30,000 pieces each and 3,000 for G006.
        const int stock = std::max(100, plan_.redemptions);
        gifts_ = {{QStringLiteral("G001"), QStringLiteral("购物袋"), 50, stock},
                  {QStringLiteral("G002"), QStringLiteral("毛巾礼盒"), 100, stock},
                  {QStringLiteral("G003"), QStringLiteral("雨伞"), 150, stock},
                  {QStringLiteral("G004"), QStringLiteral("保温杯"), 200, stock},
                  {QStringLiteral("G005"), QStringLiteral("洗护套装"), 300, stock},
                  {QStringLiteral("G006"), QStringLiteral("电饭煲"), 2000, std::max(10, stock / 10)}};
        for (std::size_t i = 0; i < gifts_.size(); ++i) {
            const DemoGift& g = gifts_[i];
            const GiftInput input{g.sid, g.name, g.jifen, 0, double(g.total), double(g.total), QString()};
            // Gift i gets giftPicture(i), so each gift has its own hue.
            expectSaved(catalog.addGift(input, GiftPicture{giftPicture(int(i)), QStringLiteral(".jpg")}));
        }
    }

    static void expectSaved(const CatalogStore::Outcome& outcome) {
        if (!outcome.saved)
            throw DbError(outcome.message);
    }

    // A plain JPEG, as the gift dialog stores a picture: a coloured tile with a lighter disc, one hue per
    // gift.
    static QByteArray giftPicture(int index) {
        QImage image(160, 120, QImage::Format_RGB32);
        // The hue steps 57 degrees per gift: gift 0 has hue 0, gift 1 hue 57, gift 5 hue 285;
        // saturation and value are fixed.
        const QColor tile = QColor::fromHsv((index * 57) % 360, 110, 225);
        image.fill(tile);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tile.lighter(125));
        painter.drawEllipse(QPoint(80, 60), 42, 42);
        painter.setBrush(tile.darker(130));
        painter.drawRoundedRect(QRect(58, 46, 44, 34), 6, 6);
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        return bytes;
    }

    int randomLevel() {
        const int roll = uniform(1, 100);
        // A roll of 1..100 gives 60% the first level, 25% the second, 10% the third and 5% the
        // fourth. Capping at the last level means a shop with two levels puts 40% in the second.
        const int index = roll <= 60 ? 0 : roll <= 85 ? 1 : roll <= 95 ? 2 : 3;
        return std::min(index, int(levels_.size()) - 1);
    }

    void addMembers(Writers& writers) {
        // Registered over the year before the history and the history itself,
        // in order of registration (so ids grow with registration dates).
        std::vector<QDate> dates;
        // Registration days fall in the span days up to yesterday, twice the history's length:
        // with 30 days, the 60 days up to yesterday.
        const int span = 2 * std::max(plan_.days, 1);
        for (int i = 0; i < plan_.members; ++i)
            dates.push_back(end_.addDays(-uniform(0, span - 1)));
        // Sorting before the cards are numbered makes card numbers grow with registration dates.
        // This lets addHistory count the members registered by a day with one index that only
        // moves forward.
        std::sort(dates.begin(), dates.end());
        static const char* prefixes[] = {"130", "135", "136", "138", "139",
                                         "150", "158", "186", "188", "199"};
        for (int i = 0; i < plan_.members; ++i) {
            Member m;
            m.card = QString::number(plan_.firstCard + i);
            m.name = randomName(random_);
            m.level = randomLevel();
            m.registered = dates[std::size_t(i)];
            // 97% of the members are active; the rest get status 1 or 2, written after the
            // history.
            m.status = chance(0.97) ? 0 : uniform(1, 2);
            // One of ten prefixes and eight zero-padded digits: a draw of 42 gives the prefix
            // followed by 00000042.
            const QString tel = QString::fromLatin1(prefixes[uniform(0, 9)]) +
                                QStringLiteral("%1").arg(uniform(0, 99999999), 8, 10, QLatin1Char('0'));
            const bool birthday = chance(0.9);
            const bool expires = chance(0.03);
            // Only an earlier member can be the referrer, never the first member, with a 20%
            // chance.
            const QString referrer =
                i > 0 && chance(0.2) ? members_[std::size_t(uniform(0, i - 1))].card : QString();
            // A braced list evaluates its elements left to right, so the random draws here come in
            // a fixed order and the same seed yields the same members. Birthdays take month 1..12
            // and day 1..28, or 0 and 0; an expiry date lies 30 to 720 days after yesterday.
            writers.member.run({m.card, m.name.name, tel, levels_[std::size_t(m.level)].name,
                                chance(0.5) ? QStringLiteral("男") : QStringLiteral("女"),
                                birthday ? uniform(1, 12) : 0, birthday ? uniform(1, 28) : 0, expires ? 1 : 0,
                                expires ? QVariant(stamp(end_.addDays(uniform(30, 720)), 0)) : QVariant(),
                                stamp(m.registered, 0), 0, referrer, m.name.py});
            members_.push_back(std::move(m));
        }
    }

    // "yyyy-MM-dd HH:mm:ss", as the data module stores times.
    static QString stamp(const QDate& day, int seconds) {
        // The seconds since midnight become hours, minutes and seconds: 34200 gives 09:30:00.
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", day.year(), day.month(), day.day(),
                      seconds / 3600, seconds / 60 % 60, seconds % 60);
        return QString::fromLatin1(text);
    }

    static int share(int total, int day, int days) {
        // Day `day`'s part of `total`, as the difference of two floored cumulative shares, so the
        // parts add up to total exactly: 10 over 3 days gives 3, 3 and 4.
        return int(qint64(total) * (day + 1) / days - qint64(total) * day / days);
    }

    void addHistory(Writers& writers) {
        enum Kind { Sale, Recharge, Redemption };
        const int days = int(start_.daysTo(end_)) + 1;
        std::size_t registered = 0;
        for (int d = 0; d < days; ++d) {
            const QDate day = start_.addDays(d);
            // Counts the members registered on or before this day. A day before the first
            // registration gets no events, and its share of events is not made.
            while (registered < members_.size() && members_[registered].registered <= day)
                ++registered;
            if (registered == 0)
                continue;
            std::vector<std::pair<int, Kind>> events;
            // Each event gets a random second from 09:00:00 to 20:59:59; sorting puts the day's
            // events in time order, with ties broken by kind.
            for (int i = share(plan_.sales, d, days); i > 0; --i)
                events.emplace_back(uniform(9 * 3600, 21 * 3600 - 1), Sale);
            for (int i = share(plan_.recharges, d, days); i > 0; --i)
                events.emplace_back(uniform(9 * 3600, 21 * 3600 - 1), Recharge);
            for (int i = share(plan_.redemptions, d, days); i > 0; --i)
                events.emplace_back(uniform(9 * 3600, 21 * 3600 - 1), Redemption);
            std::sort(events.begin(), events.end());
            // The serial counters restart each day: the day's first sale is the day followed by
            // BH1.
            counters_ = {0, 0, 0};
            datePart_ = day.toString(QStringLiteral("yyyyMMdd"));
            date_ = stamp(day, 0);
            for (const auto& [seconds, kind] : events) {
                // Any member registered by this day can be the customer, each with the same
                // chance.
                Member& m = members_[std::size_t(uniform(0, int(registered) - 1))];
                const QString time = stamp(day, seconds);
                if (postings_)
                    postings_->clock.set(QDateTime(day, QTime(0, 0).addSecs(seconds)));
                if (kind == Sale)
                    sale(writers, m, time);
                else if (kind == Recharge)
                    recharge(writers, m, time);
                else
                    redeem(writers, m, time);
            }
        }
    }

    QString serial(int kind, const char* marker) {
        // `kind` picks the counter: 0 for sales, 1 for recharges, 2 for redemptions.
        return datePart_ + QLatin1String(marker) + QString::number(++counters_[std::size_t(kind)]);
    }

    void sale(Writers& writers, Member& m, const QString& time) {
        const Level& level = levels_[std::size_t(m.level)];
        const int lineCount = uniform(1, 3);
        std::vector<std::pair<const DemoProduct*, int>> lines;
        double total = 0;
        for (int i = 0; i < lineCount; ++i) {
            const DemoProduct* p = &kProducts[uniform(0, int(std::size(kProducts)) - 1)];
            // One to three lines, each of quantity 1 with an 80% chance, else 2.
            const int quantity = chance(0.8) ? 1 : 2;
            lines.emplace_back(p, quantity);
            total += p->price * quantity;
        }
        // The total is rounded to cents before the coupon, discount and points are worked out from
        // it.
        total = roundHalfAway(total, 2);
        const double coupon = chance(0.1) ? 5.0 : 0.0;
        const auto [paid, points] = saleAmounts(total, coupon, level.n3, level.n2);
        PaymentMethod method = chance(0.75) ? PaymentMethod::Cash : PaymentMethod::Other;
        // A card payment needs a balance that covers the amount paid, and is then chosen 60% of
        // the time.
        if (m.yuer >= paid && chance(0.6))
            method = PaymentMethod::CardBalance;
        // The counters take turns at the till.
        const QString per = kOperators[summary_.sales % kOperators.size()];
        summary_.lines += lineCount;
        ++summary_.sales;
        ++summary_.pointRows;
        if (postings_) {
            SaleRequest request{m.card, total, coupon, paid, points, method, QString(), {}, per};
            for (const auto& [product, quantity] : lines)
                request.lines.push_back({QString::fromLatin1(product->bm), QString::fromUtf8(product->name),
                                         plainNumber(product->price), QString::number(quantity), QString()});
            // The posting computes and stores everything; its balance and points replace the
            // member's running values, and a refusal ends the run.
            const PostingOutcome outcome = postings_->sale.post(request, postings_->clock);
            if (!outcome)
                refusedPosting(outcome);
            m.yuer = outcome.balance;
            m.jifen = outcome.points;
            return;
        }
        const QString lsh = serial(0, "BH");
        const QString payment = paymentLabel(method);
        // A card payment writes a balance row with a negative change and lowers the balance to
        // match.
        if (method == PaymentMethod::CardBalance) {
            const double before = m.yuer;
            m.yuer = roundHalfAway(m.yuer - paid, 2);
            writers.balance.run({m.card, lsh, time, before, 0.0 - paid, m.yuer, balanceKind::cardPayment, per,
                                 QStringLiteral("订单号:%1 卡内余额支付%2元").arg(lsh, plainNumber(paid))});
        }
        writers.sale.run({lsh, m.card, m.name.name, m.name.py, level.name, time, total, paid, coupon, points,
                          payment, per});
        for (const auto& [product, quantity] : lines)
            writers.line.run({lsh, QString::fromLatin1(product->bm), QString::fromUtf8(product->name),
                              plainNumber(product->price), QString::number(quantity), date_});
        // A points row of type 1 holds the points before, the change and the points after.
        writers.points.run({m.card, lsh, time, m.jifen, points, m.jifen + points,
                            QStringLiteral("订单号:%1 消费实付%2元，获得积分%3")
                                .arg(lsh, plainNumber(paid), plainNumber(points)),
                            1});
        m.jifen += points;
        m.paycount = roundHalfAway(m.paycount + paid, 2);
    }

    void recharge(Writers& writers, Member& m, const QString& time) {
        static const int amounts[] = {50, 100, 200, 300, 500, 1000};
        const double pay = amounts[uniform(0, 5)];
        // The bonus is a tenth from 500 on and 20 from 200 on: 300 gets 20, 1000 gets 100.
        const double bonus = pay >= 500 ? pay / 10 : pay >= 200 ? 20 : 0;
        const QString per = kOperators[uniform(0, 1)];
        ++summary_.recharges;
        if (postings_) {
            const PostingOutcome outcome =
                postings_->recharge.post({m.card, pay, bonus, QString(), per}, postings_->clock);
            if (!outcome)
                refusedPosting(outcome);
            m.yuer = outcome.balance;
            return;
        }
        const double before = m.yuer;
        m.yuer = roundHalfAway(before + pay + bonus, 2);
        const QString lsh = serial(1, "CZ");
        writers.recharge.run(
            {lsh, m.card, pay, bonus, before, m.yuer, time, per, rechargeText(pay, bonus, QString())});
        // The balance row carries the same amounts and text as the recharge row.
        writers.balance.run({m.card, lsh, time, before, pay + bonus, m.yuer, balanceKind::recharge, per,
                             rechargeText(pay, bonus, QString())});
    }

    void redeem(Writers& writers, Member& m, const QString& time) {
        std::vector<DemoGift*> affordable;
        for (DemoGift& g : gifts_)
            if (g.jifen <= m.jifen && g.out < g.total)
                affordable.push_back(&g);
        // A member who can afford no gift still in stock gets no redemption, and nothing is
        // counted.
        if (affordable.empty())
            return;
        DemoGift& gift = *affordable[std::size_t(uniform(0, int(affordable.size()) - 1))];
        // Two pieces only when the points cover two, the stock still has two, and a 30% chance
        // comes up.
        const int pieces = gift.jifen * 2 <= m.jifen && gift.out + 2 <= gift.total && chance(0.3) ? 2 : 1;
        const int total = int(gift.jifen) * pieces;
        const QString per = kOperators[uniform(0, 1)];
        // Stock is taken in memory before posting, so later redemptions see the pieces already
        // given.
        gift.out += pieces;
        ++summary_.redemptions;
        ++summary_.redemptionLines;
        ++summary_.pointRows;
        if (postings_) {
            const PostingOutcome outcome = postings_->redemption.post(
                {m.card, {{gift.sid, gift.name, int(gift.jifen), pieces}}, per}, postings_->clock);
            if (!outcome)
                refusedPosting(outcome);
            m.jifen = outcome.points;
            return;
        }
        const QString lsh = serial(2, "LP");
        writers.redemption.run({lsh, m.card, total, time, per});
        writers.redemptionLine.run({lsh, m.card, gift.sid, gift.name, int(gift.jifen), pieces, time, per});
        // The deduction row has no type (NULL) and a negative change.
        writers.points.run({m.card, lsh, time, m.jifen, -total, m.jifen - total,
                            QStringLiteral("兑换礼品，订单号：%1 扣除积分%2").arg(lsh).arg(total),
                            QVariant()});
        m.jifen -= total;
    }

    Database& dm_;
    DemoPlan plan_;
    std::mt19937 random_;
    QDate end_;
    QDate start_;
    std::vector<Level> levels_;
    std::vector<DemoGift> gifts_;
    std::vector<Member> members_;
    // This day's serial counters, one per kind.
    std::array<int, 3> counters_{};
    QString datePart_;
    QString date_; // the day being made, at 00:00
    DemoSummary summary_;
    std::unique_ptr<Postings> postings_; // null for a bulk plan
};

} // namespace

DemoPlan demoPlan() {
    // A plan with DemoPlan's own initial values.
    return {};
}

DemoPlan scalePlan() {
    DemoPlan plan;
    // On average 10 sales, 2 recharges and 0.3 redemptions per member, written by the bulk path.
    plan.members = 100'000;
    plan.sales = 1'000'000;
    plan.recharges = 200'000;
    plan.redemptions = 30'000;
    plan.firstCard = 100001;
    plan.bulk = true;
    return plan;
}

QString DemoSummary::text() const {
    return QStringLiteral(
               "会员 %1，消费单 %2（明细 %3），充值 %4，兑换单 %5（明细 %6），积分记录 %7，用时 %8 秒")
        .arg(members)
        .arg(sales)
        .arg(lines)
        .arg(recharges)
        .arg(redemptions)
        .arg(redemptionLines)
        .arg(pointRows)
        .arg(seconds, 0, 'f', 1);
}

DemoSummary fillDemoData(Database& dm, const Clock& clock, const DemoPlan& plan) {
    // A fresh Generator per call, so its random draws restart from the plan's seed.
    return Generator(dm, clock, plan).run();
}

} // namespace vd
