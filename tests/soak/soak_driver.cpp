// The program behind the soak scripts: sets up a shop of its own, posts to it
// as fast as it can through the posting services (sales, recharges, gift
// redemptions, undos, and now and then points set in the member form), and
// checks it afterwards.
//
//   soak_driver setup DB                  a new shop: members S001..S200 and three gifts
//   soak_driver post [--seed N] [--seconds N] DB
//                                         posts until killed or for N seconds; prints
//                                         "KIND SERIAL" once each posting is committed,
//                                         and a "# ..." line of counts at the end
//   soak_driver check [--acknowledged FILE]... DB
//                                         integrity, the data check, balances against
//                                         the history, serial numbers unique and
//                                         without gaps per day and kind, and every
//                                         acknowledged posting stored
// DB is --sqlite FOLDER (the syslib folder) or --postgres "CONNECTION".
#include "admin/data_check.h"
#include "data/data_module.h"
#include "members/member_record.h"
#include "members/member_store.h"
#include "sales/recharge_posting.h"
#include "sales/redemption_posting.h"
#include "sales/sale_posting.h"
#include "sales/sale_reversal.h"
#include "util/clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>
#include <cmath>
#include <cstdio>
#include <deque>
#include <random>

namespace {

using namespace vd;

constexpr int kMembers = 200;

QString cardOf(int i) {
    return QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0'));
}

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void complain(const QString& line) {
    std::fprintf(stderr, "%s\n", qPrintable(line));
}

struct Options {
    QString command;
    DbConfig config;
    bool sqlite = true;
    quint32 seed = 1;
    int seconds = 0;
    QStringList acknowledged;
};

std::optional<Options> parse(const QStringList& args) {
    Options o;
    o.command = args.value(1);
    bool haveDb = false;
    for (int i = 2; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const QString next = args.value(i + 1);
        if (a == QLatin1String("--seed")) {
            o.seed = next.toUInt();
        } else if (a == QLatin1String("--seconds")) {
            o.seconds = next.toInt();
        } else if (a == QLatin1String("--acknowledged")) {
            o.acknowledged << next;
        } else if (a == QLatin1String("--sqlite")) {
            o.config = DbConfig::sqlite(next);
            haveDb = true;
        } else if (a == QLatin1String("--postgres")) {
            o.config = DbConfig::postgresFromSpec(next);
            o.sqlite = false;
            haveDb = true;
        } else {
            return std::nullopt;
        }
        ++i;
    }
    if (!haveDb)
        return std::nullopt;
    return o;
}

int setup(Database& dm) {
    Transaction tx(dm);
    for (int i = 1; i <= kMembers; ++i)
        dm.exec(
            QStringLiteral("INSERT INTO member (cardnum, name, memdeji, statu, isen, yuer, paycount, jifen, "
                           "tuiper, dem) VALUES (?, ?, '普通会员', 0, 0, 0, 0, 0, ?, '')"),
            {cardOf(i), QStringLiteral("顾客%1").arg(i), i > 1 && i % 3 ? cardOf(i / 2) : QString()});
    for (int g = 1; g <= 3; ++g)
        dm.exec(QStringLiteral("INSERT INTO huliping (sid, name, jifen, outhave, nowhave, tnum, dem) "
                               "VALUES (?, ?, ?, 0, 1000000000, 1000000000, '')"),
                {QStringLiteral("G%1").arg(g), QStringLiteral("礼品%1").arg(g), 10 * g});
    tx.commit();
    return 0;
}

int post(Database& dm, const Options& o) {
    std::mt19937 random(o.seed);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const SystemClock clock;
    const ParameterSource parameters = [] { return PostingParameters{10, true}; };
    SalePosting sale(dm, parameters);
    RechargePosting recharge(dm);
    RedemptionPosting redemption(dm, parameters);
    SaleReversal reversal(dm);
    MemberStore store(dm, clock);
    std::deque<QString> mySales; // recent sales of this process, to undo some
    QMap<QString, int> done;
    int refused = 0, failed = 0;
    const QDeadlineTimer deadline =
        o.seconds > 0 ? QDeadlineTimer(qint64(o.seconds) * 1000) : QDeadlineTimer(QDeadlineTimer::Forever);

    while (!deadline.hasExpired()) {
        const QString card = cardOf(uniform(1, kMembers));
        const int roll = uniform(1, 100);
        QString kind;
        PostingOutcome outcome;
        try {
            if (roll <= 50) {
                kind = QStringLiteral("BH");
                SaleRequest request;
                request.card = card;
                request.total = uniform(100, 30000) / 100.0;
                request.coupon = uniform(0, 1);
                const auto amounts = saleAmounts(request.total, request.coupon, 0.9, 2);
                request.paid = amounts.paid;
                request.points = amounts.points;
                request.payment = roll <= 25 ? PaymentMethod::CardBalance : PaymentMethod::Cash;
                request.lines = {{QStringLiteral("P%1").arg(uniform(1, 9)),
                                  QStringLiteral("商品"),
                                  QString::number(request.total),
                                  QStringLiteral("1"),
                                  {}}};
                outcome = sale.post(request, clock);
                if (outcome) {
                    mySales.push_back(outcome.serial);
                    if (mySales.size() > 30)
                        mySales.pop_front();
                }
            } else if (roll <= 75) {
                kind = QStringLiteral("CZ");
                outcome = recharge.post(
                    {card, uniform(10, 5000) / 10.0, double(uniform(0, 2) * 5), {}, QStringLiteral("soak")},
                    clock);
            } else if (roll <= 92) {
                kind = QStringLiteral("LP");
                const int gift = uniform(1, 3);
                outcome = redemption.post(
                    {card,
                     {{QStringLiteral("G%1").arg(gift), QStringLiteral("礼品"), 10 * gift, uniform(1, 2)}},
                     QStringLiteral("soak")},
                    clock);
            } else if (roll <= 99) {
                kind = QStringLiteral("UNDO");
                if (mySales.empty())
                    continue;
                const std::size_t pick = std::size_t(uniform(0, int(mySales.size()) - 1));
                const QString serial = mySales[pick];
                outcome = reversal.reverse({serial,
                                            roll % 2 ? RefundMethod::ToCard : RefundMethod::Cash,
                                            {},
                                            QStringLiteral("soak")},
                                           clock);
                if (outcome)
                    mySales.erase(mySales.begin() + std::ptrdiff_t(pick));
            } else {
                // The operator sets the points in the member form; the balance and
                // spending are left as the form showed them.
                kind = QStringLiteral("FORM");
                const auto member = findMember(dm, card);
                if (!member)
                    continue;
                MemberValues values;
                values.cardnum = member->cardnum;
                values.name = member->name;
                values.memdeji = member->memdeji;
                values.tuiper = member->tuiper;
                values.dem = member->dem;
                values.yuer = member->yuer;
                values.paycount = member->paycount;
                values.jifen = member->jifen + 7;
                if (store.change(values, std::nullopt, Rights::all(),
                                 MemberStore::Figures{member->yuer, member->paycount, member->jifen}) ==
                    MemberStore::Outcome::Saved) {
                    outcome.done = true;
                    outcome.serial = card;
                }
            }
        } catch (const DbError& error) {
            ++failed;
            complain(QStringLiteral("%1 failed: %2").arg(kind, error.detail()));
            continue;
        }
        if (!outcome) {
            ++refused;
            continue;
        }
        ++done[kind];
        say(kind + QLatin1Char(' ') + outcome.serial);
    }
    say(QStringLiteral("# sales=%1 recharges=%2 redemptions=%3 undos=%4 forms=%5 refused=%6 failed=%7")
            .arg(done.value(QStringLiteral("BH")))
            .arg(done.value(QStringLiteral("CZ")))
            .arg(done.value(QStringLiteral("LP")))
            .arg(done.value(QStringLiteral("UNDO")))
            .arg(done.value(QStringLiteral("FORM")))
            .arg(refused)
            .arg(failed));
    return 0;
}

QHash<QString, double> perCard(Database& dm, const QString& sql) {
    QHash<QString, double> sums;
    for (const Row& row : dm.select(sql))
        sums.insert(row.text(QStringLiteral("cardnum")), row.num(QStringLiteral("total")));
    return sums;
}

// Every member started with nothing: balance and spending follow from the
// recharges, the sales and the undos.
void checkBalances(Database& dm, QStringList& problems) {
    const auto recharged =
        perCard(dm, QStringLiteral("SELECT cardnum, sum(pay + pay2) AS total FROM inpay GROUP BY cardnum"));
    const auto cardPaid = perCard(dm, QStringLiteral("SELECT cardnum, sum(dopay) AS total FROM dindang "
                                                     "WHERE paywhat = '卡内余额支付' GROUP BY cardnum"));
    const auto spent =
        perCard(dm, QStringLiteral("SELECT cardnum, sum(dopay) AS total FROM dindang GROUP BY cardnum"));
    const auto undoneFromCard =
        perCard(dm, QStringLiteral("SELECT cardnum, sum(dopay) AS total FROM undolog "
                                   "WHERE paywhat = '卡内余额支付' GROUP BY cardnum"));
    const auto refundedToCard =
        perCard(dm, QStringLiteral("SELECT cardnum, sum(backpay) AS total FROM undolog "
                                   "WHERE backway = '转到会员卡内余额' GROUP BY cardnum"));
    for (const Row& m : dm.select(QStringLiteral("SELECT cardnum, yuer, paycount FROM member"))) {
        const QString card = m.text(QStringLiteral("cardnum"));
        const double balance = recharged.value(card) - cardPaid.value(card) - undoneFromCard.value(card) +
                               refundedToCard.value(card);
        if (std::abs(m.num(QStringLiteral("yuer")) - balance) > 0.005)
            problems << QStringLiteral("余额与历史不符 卡号 %1：余额 %2，历史合计 %3")
                            .arg(card)
                            .arg(m.num(QStringLiteral("yuer")))
                            .arg(balance);
        if (std::abs(m.num(QStringLiteral("paycount")) - spent.value(card)) > 0.005)
            problems << QStringLiteral("累计消费与历史不符 卡号 %1：%2，订单合计 %3")
                            .arg(card)
                            .arg(m.num(QStringLiteral("paycount")))
                            .arg(spent.value(card));
        if (m.num(QStringLiteral("yuer")) < -0.005)
            problems << QStringLiteral("余额为负 卡号 %1").arg(card);
    }
}

// Per day and kind the numbers run 1, 2, ... N, each once.
void checkSerialRuns(Database& dm, QStringList& problems) {
    const std::pair<const char*, const char*> kinds[] = {
        {"BH", "SELECT lsh FROM dindang UNION ALL SELECT lsh FROM undolog"},
        {"CZ", "SELECT lsh FROM inpay"},
        {"LP", "SELECT lsh FROM getliping"},
    };
    for (const auto& [marker, sql] : kinds) {
        QHash<QString, QList<qint64>> byDay;
        for (const Row& row : dm.select(QString::fromLatin1(sql))) {
            const QString serial = row.text(QStringLiteral("lsh")).trimmed();
            if (serial.mid(8, 2) != QLatin1String(marker)) {
                problems << QStringLiteral("流水号格式不对：%1").arg(serial);
                continue;
            }
            byDay[serial.left(10)] << serial.mid(10).toLongLong();
        }
        for (auto it = byDay.begin(); it != byDay.end(); ++it) {
            QList<qint64> counters = it.value();
            std::sort(counters.begin(), counters.end());
            for (qsizetype i = 0; i < counters.size(); ++i)
                if (counters[i] != i + 1) {
                    problems << QStringLiteral("流水号 %1 不连续或重复：第 %2 个是 %3")
                                    .arg(it.key())
                                    .arg(i + 1)
                                    .arg(counters[i]);
                    break;
                }
        }
    }
}

// Every posting a counter saw committed is stored.
void checkAcknowledged(Database& dm, const QStringList& files, QStringList& problems, int& acknowledged) {
    const auto serials = [&](const char* sql) {
        QSet<QString> set;
        for (const Row& row : dm.select(QString::fromLatin1(sql)))
            set.insert(row.text(QStringLiteral("lsh")).trimmed());
        return set;
    };
    const QHash<QString, QSet<QString>> stored{
        {QStringLiteral("BH"), serials("SELECT lsh FROM dindang UNION ALL SELECT lsh FROM undolog")},
        {QStringLiteral("CZ"), serials("SELECT lsh FROM inpay")},
        {QStringLiteral("LP"), serials("SELECT lsh FROM getliping")},
        {QStringLiteral("UNDO"), serials("SELECT lsh FROM undolog")},
    };
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            problems << QStringLiteral("cannot read %1").arg(path);
            continue;
        }
        QString text = QString::fromUtf8(file.readAll());
        text.truncate(text.lastIndexOf(QLatin1Char('\n')) + 1); // a line cut by the kill was not acknowledged
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(QLatin1Char(' '));
            if (parts.size() != 2 || !stored.contains(parts[0]))
                continue;
            ++acknowledged;
            if (!stored.value(parts[0]).contains(parts[1]))
                problems << QStringLiteral("已确认的%1 %2 没有保存").arg(parts[0], parts[1]);
        }
    }
}

int check(Database& dm, const Options& o) {
    QStringList problems;
    if (o.sqlite) {
        const QString integrity = dm.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (integrity != QLatin1String("ok"))
            problems << QStringLiteral("integrity_check: ") + integrity;
    }
    const DataCheckReport report = DataCheck(dm).run();
    for (const DataViolation& v : report.violations)
        problems << v.text();
    checkBalances(dm, problems);
    checkSerialRuns(dm, problems);
    int acknowledged = 0;
    checkAcknowledged(dm, o.acknowledged, problems, acknowledged);
    for (const QString& problem : problems)
        say(problem);
    const auto count = [&](const char* table) {
        return dm.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(table)))
            .toLongLong();
    };
    say(QStringLiteral("# problems=%1 sales=%2 undone=%3 recharges=%4 redemptions=%5 pointsrows=%6 "
                       "manual=%7 acknowledged=%8")
            .arg(problems.size())
            .arg(count("dindang"))
            .arg(count("undolog"))
            .arg(count("inpay"))
            .arg(count("getliping"))
            .arg(report.pointsRows)
            .arg(report.manualChanges)
            .arg(acknowledged));
    return problems.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto options = parse(QCoreApplication::arguments());
    if (!options || !QStringList{"setup", "post", "check"}.contains(options->command)) {
        complain(QStringLiteral("usage: soak_driver setup|post|check [--seed N] [--seconds N] "
                                "[--acknowledged FILE]... --sqlite FOLDER | --postgres CONNECTION"));
        return 2;
    }
    try {
        DbConfig config = options->config;
        config.upgradeSchema = options->command == QLatin1String("setup");
        Database dm(config);
        if (options->command == QLatin1String("setup"))
            return setup(dm);
        if (options->command == QLatin1String("post"))
            return post(dm, *options);
        return check(dm, *options);
    } catch (const DbError& error) {
        complain(error.detail());
        return 1;
    }
}
