// The program behind the soak scripts: sets up a shop of its own, posts to it
// as fast as it can through the posting services (sales, recharges, gift
// redemptions, undos, and now and then points set in the member form), and
// checks it afterwards.
//
//   soak_driver setup DB                  a new shop: members S001..S200 and three gifts
//   soak_driver post [--seed N] [--seconds N] [--tags NAME] [--stop-file FILE] DB
//                                         posts until killed, for N seconds or until FILE
//                                         exists; prints "KIND SERIAL TAG MS" once each
//                                         posting is committed, "FAILED KIND TAG MS" for one
//                                         that failed with nothing stored and "UNSURE KIND
//                                         TAG MS" for one whose COMMIT may or may not have
//                                         been stored (MS: the time, in milliseconds since
//                                         1970), and a "# ..." line of counts at the end.
//                                         Each posting carries its TAG (NAME-n) in the
//                                         remark or operator column of its main row.
//   soak_driver check [--acknowledged FILE]... DB
//                                         integrity, the data check, balances against
//                                         the history, serial numbers unique and
//                                         without gaps per day and kind, every
//                                         acknowledged posting stored once and every
//                                         failed one not at all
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
#include <QDateTime>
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

// Shared by setup and post, so post only picks cards that setup created.
constexpr int kMembers = 200;

// Pads the number to three digits: 7 -> "S007", 200 -> "S200"; numbers above 999 simply get wider.
QString cardOf(int i) {
    return QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0'));
}

// Flushing after every line means each acknowledgement reaches the output file as soon as it is
// printed, so a kill can cut at most the last line.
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
    QString tags;
    QString stopFile;
    QStringList acknowledged;
};

// args[0] is the program and args[1] the command; options are read in pairs from index 2. A
// missing value reads as empty, so a trailing "--seed" gives seed 0. Any unknown option, or no
// database option at all, rejects the whole command line.
std::optional<Options> parse(const QStringList& args) {
    Options o;
    o.command = args.value(1);
    bool haveDb = false;
    // Every option is followed by its value.
    for (int i = 2; i < args.size(); i += 2) {
        const QString& a = args.at(i);
        const QString next = args.value(i + 1);
        if (a == QLatin1String("--seed")) {
            o.seed = next.toUInt();
        } else if (a == QLatin1String("--seconds")) {
            o.seconds = next.toInt();
        } else if (a == QLatin1String("--tags")) {
            o.tags = next;
        } else if (a == QLatin1String("--stop-file")) {
            o.stopFile = next;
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
    }
    if (!haveDb)
        return std::nullopt;
    return o;
}

// Uses one transaction, so either every member and gift is stored or none is.
int setup(Database& dm) {
    Transaction tx(dm);
    // A member whose number is above 1 and not a multiple of 3 gets the card of number/2 as its
    // referrer: S005 -> S002, S006 -> none. Each referrer is therefore a lower card inserted
    // earlier in this loop.
    for (int i = 1; i <= kMembers; ++i)
        dm.exec(
            QStringLiteral("INSERT INTO member (cardnum, name, memdeji, statu, isen, yuer, paycount, jifen, "
                           "tuiper, dem) VALUES (?, ?, '普通会员', 0, 0, 0, 0, 0, ?, '')"),
            {cardOf(i), QStringLiteral("顾客%1").arg(i), i > 1 && i % 3 ? cardOf(i / 2) : QString()});
    // Gifts G1..G3 cost 10, 20 and 30 points, the same 10*g that post sends. The large stock keeps
    // redemptions from running short.
    for (int g = 1; g <= 3; ++g)
        dm.exec(QStringLiteral("INSERT INTO huliping (sid, name, jifen, outhave, nowhave, tnum, dem) "
                               "VALUES (?, ?, ?, 0, 1000000000, 1000000000, '')"),
                {QStringLiteral("G%1").arg(g), QStringLiteral("礼品%1").arg(g), 10 * g});
    tx.commit();
    return 0;
}

// Loops until the deadline or the stop file, and draws every card, amount and choice from one
// generator seeded by --seed. The same seed therefore asks for the same sequence, as long as
// outcomes match.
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
    int refused = 0, failed = 0, unsure = 0;
    // With --seconds 0 or less the timer never expires, so only the stop file or a kill ends the
    // loop.
    const QDeadlineTimer deadline =
        o.seconds > 0 ? QDeadlineTimer(qint64(o.seconds) * 1000) : QDeadlineTimer(QDeadlineTimer::Forever);
    // With seed 3 and no --tags, tags run "p3-1", "p3-2", …; a distinct prefix per poster keeps
    // tags from parallel posters apart.
    const QString tagPrefix = o.tags.isEmpty() ? QStringLiteral("p%1").arg(o.seed) : o.tags;
    int attempt = 0;
    const auto millis = [] { return QString::number(QDateTime::currentMSecsSinceEpoch()); };

    while (!deadline.hasExpired() && (o.stopFile.isEmpty() || !QFile::exists(o.stopFile))) {
        const QString card = cardOf(uniform(1, kMembers));
        // Rolls 1-50 make a sale (1-25 from the card balance, 26-50 cash), 51-75 a recharge, 76-92
        // a redemption, 93-99 an undo, and 100 a form edit.
        const int roll = uniform(1, 100);
        // The number is spent before the kind is known. An undo or form that is skipped leaves a
        // gap in the tag numbers; check matches tags one by one, not as a run.
        const QString tag = QStringLiteral("%1-%2").arg(tagPrefix).arg(++attempt);
        QString kind;
        PostingOutcome outcome;
        try {
            if (roll <= 50) {
                kind = QStringLiteral("BH");
                SaleRequest request;
                request.card = card;
                // Draws 100..30000 cents, i.e. 1.00..300.00.
                request.total = uniform(100, 30000) / 100.0;
                request.coupon = uniform(0, 1);
                const auto amounts = saleAmounts(request.total, request.coupon, 0.9, 2);
                request.paid = amounts.paid;
                request.points = amounts.points;
                request.payment = roll <= 25 ? PaymentMethod::CardBalance : PaymentMethod::Cash;
                request.remark = tag;
                request.lines = {{QStringLiteral("P%1").arg(uniform(1, 9)),
                                  QStringLiteral("商品"),
                                  QString::number(request.total),
                                  QStringLiteral("1"),
                                  {}}};
                outcome = sale.post(request, clock);
                if (outcome) {
                    // Only committed sales are kept for undoing. The oldest entry is dropped past
                    // 30, so undos aim at recent sales.
                    mySales.push_back(outcome.serial);
                    if (mySales.size() > 30)
                        mySales.pop_front();
                }
            } else if (roll <= 75) {
                kind = QStringLiteral("CZ");
                // The amount is 1.0..500.0 in steps of 0.1; the next value is 0, 5 or 10.
                outcome = recharge.post({card, uniform(10, 5000) / 10.0, double(uniform(0, 2) * 5), {}, tag},
                                        clock);
            } else if (roll <= 92) {
                kind = QStringLiteral("LP");
                // The gift number and its 10*gift points match the rows setup made; the quantity
                // is 1 or 2.
                const int gift = uniform(1, 3);
                outcome = redemption.post(
                    {card,
                     {{QStringLiteral("G%1").arg(gift), QStringLiteral("礼品"), 10 * gift, uniform(1, 2)}},
                     tag},
                    clock);
            } else if (roll <= 99) {
                kind = QStringLiteral("UNDO");
                // With no sale of this process to undo yet, the round prints nothing.
                if (mySales.empty())
                    continue;
                const std::size_t pick = std::size_t(uniform(0, int(mySales.size()) - 1));
                const QString serial = mySales[pick];
                outcome = reversal.reverse(
                    {serial, roll % 2 ? RefundMethod::ToCard : RefundMethod::Cash, {}, tag}, clock);
                // Only a stored undo removes the serial, so a refused one can be picked again
                // later.
                if (outcome)
                    mySales.erase(mySales.begin() + std::ptrdiff_t(pick));
            } else {
                // The operator sets the points in the member form; the balance and
                // spending are left as the form showed them.
                kind = QStringLiteral("FORM");
                // A card with no member row skips the round. The Figures passed to change are the
                // balance, spending and points as just read. Only Outcome::Saved counts as done;
                // any other outcome ends up under refused.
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
                    // The form makes no serial, so the card stands in the serial column of the
                    // output line. check finds no table for FORM and ignores these lines.
                    outcome.serial = card;
                }
            }
        } catch (const DbError& error) {
            // Every failure counts; one whose COMMIT may have been stored also as unsure.
            ++failed;
            // CommitUnknown means the COMMIT may or may not have been stored, so the line says
            // UNSURE instead of FAILED.
            const bool maybeStored = error.kind() == DbError::Kind::CommitUnknown;
            unsure += maybeStored ? 1 : 0;
            say(QStringLiteral("%1 %2 %3 %4")
                    .arg(maybeStored ? QStringLiteral("UNSURE") : QStringLiteral("FAILED"), kind,
                         kind == QLatin1String("FORM") ? QStringLiteral("-") : tag, millis()));
            complain(QStringLiteral("%1 failed: %2").arg(kind, error.detail()));
            continue;
        }
        // A posting that returns without success and without an exception is counted as refused
        // and printed nowhere. check therefore expects nothing either way for it.
        if (!outcome) {
            ++refused;
            continue;
        }
        ++done[kind];
        say(QStringLiteral("%1 %2 %3 %4").arg(kind, outcome.serial, tag, millis()));
    }
    const Database::ConnectionCounts& counts = dm.connectionCounts();
    say(QStringLiteral("# sales=%1 recharges=%2 redemptions=%3 undos=%4 forms=%5 refused=%6 failed=%7 "
                       "unsure=%8 reconnects=%9 confirmed=%10 redone=%11")
            .arg(done.value(QStringLiteral("BH")))
            .arg(done.value(QStringLiteral("CZ")))
            .arg(done.value(QStringLiteral("LP")))
            .arg(done.value(QStringLiteral("UNDO")))
            .arg(done.value(QStringLiteral("FORM")))
            .arg(refused)
            .arg(failed)
            .arg(unsure)
            .arg(counts.reconnects)
            .arg(counts.commitsConfirmed)
            .arg(counts.commitsRedone));
    return 0;
}

// A card with no rows is absent from the hash, and value() then gives 0.0. Members without history
// are thus expected to hold 0.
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
        // A card sale of 30 later undone with a refund to the card leaves no dindang row, adds 30
        // to undoneFromCard and 30 to refundedToCard, so it nets 0. Spending uses only dindang, so
        // undone sales drop out of it.
        const double balance = recharged.value(card) - cardPaid.value(card) - undoneFromCard.value(card) +
                               refundedToCard.value(card);
        // A tolerance of half a cent absorbs floating-point sums of two-decimal amounts.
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
    // Sale serials are also looked up in undolog, because an undone sale's row sits there with its
    // serial. Sales and undone sales share one run.
    const std::pair<const char*, const char*> kinds[] = {
        {"BH", "SELECT lsh FROM dindang UNION ALL SELECT lsh FROM undolog"},
        {"CZ", "SELECT lsh FROM inpay"},
        {"LP", "SELECT lsh FROM getliping"},
    };
    for (const auto& [marker, sql] : kinds) {
        QHash<QString, QList<qint64>> byDay;
        for (const Row& row : dm.select(QString::fromLatin1(sql))) {
            // Characters 8-9 must be the kind marker. The first 10 characters group a day's
            // numbers, and everything after them is the counter.
            const QString serial = row.text(QStringLiteral("lsh")).trimmed();
            if (serial.mid(8, 2) != QLatin1String(marker)) {
                problems << QStringLiteral("流水号格式不对：%1").arg(serial);
                continue;
            }
            byDay[serial.left(10)] << serial.mid(10).toLongLong();
        }
        for (auto it = byDay.begin(); it != byDay.end(); ++it) {
            QList<qint64> counters = it.value();
            // After sorting, the i-th counter must equal i+1. {1,2,4} reports "第 3 个是 4", {1,2,2}
            // reports "第 3 个是 2", and only the first mismatch per day is listed.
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

// What the counters reported, read back from their output.
struct Reported {
    int acknowledged = 0;
    int storedOnce = 0;   // acknowledged and found stored exactly once
    int failed = 0;       // failed with nothing stored
    int unsure = 0;       // COMMIT under way when the connection broke
    int unsureStored = 0; // ... and found stored
};

// Every posting a counter saw committed is stored, once; every one that failed
// with nothing stored is not.
void checkReported(Database& dm, const QStringList& files, QStringList& problems, Reported& reported) {
    // Serials are trimmed so that padded values compare equal to the printed serials.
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
    // The main rows per tag: a sale's is in its remark, the others' in the operator column.
    const auto tagged = [&](const char* sql) {
        QHash<QString, int> count;
        for (const Row& row : dm.select(QString::fromLatin1(sql)))
            ++count[row.text(QStringLiteral("tag")).trimmed()];
        return count;
    };
    const QHash<QString, QHash<QString, int>> byTag{
        {QStringLiteral("BH"), tagged("SELECT dem AS tag FROM dindang")},
        {QStringLiteral("CZ"), tagged("SELECT per AS tag FROM inpay")},
        {QStringLiteral("LP"), tagged("SELECT per AS tag FROM getliping")},
        {QStringLiteral("UNDO"), tagged("SELECT per AS tag FROM undolog")},
    };
    // Holds the serials of undone sales. A sale acknowledged before its undo is found here rather
    // than in dindang.
    const QSet<QString>& undone = stored.value(QStringLiteral("UNDO"));
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            problems << QStringLiteral("cannot read %1").arg(path);
            continue;
        }
        QString text = QString::fromUtf8(file.readAll());
        // With no newline at all, lastIndexOf gives -1 and the whole file is dropped.
        text.truncate(text.lastIndexOf(QLatin1Char('\n')) + 1); // a line cut by the kill was not acknowledged
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(QLatin1Char(' '));
            // Failure lines of a kind with no tagged table, such as FORM, are skipped. An unknown
            // tag counts as 0 rows.
            if (parts.size() >= 3 &&
                (parts[0] == QLatin1String("FAILED") || parts[0] == QLatin1String("UNSURE"))) {
                const QString& kind = parts[1];
                const QString& tag = parts[2];
                if (!byTag.contains(kind))
                    continue;
                const int rows = byTag.value(kind).value(tag);
                if (parts[0] == QLatin1String("FAILED")) {
                    ++reported.failed;
                    if (rows != 0)
                        problems << QStringLiteral("失败的%1 %2 却保存了").arg(kind, tag);
                } else {
                    ++reported.unsure;
                    // An unsure posting may be stored once or not at all; only more than one row
                    // is a problem.
                    reported.unsureStored += rows > 0 ? 1 : 0;
                    if (rows > 1)
                        problems << QStringLiteral("%1 %2 保存了%3次").arg(kind, tag).arg(rows);
                }
                continue;
            }
            // The "# ..." summary line and FORM lines fall out here, since no stored set is keyed
            // by them.
            if (parts.size() < 2 || !stored.contains(parts[0]))
                continue;
            ++reported.acknowledged;
            const QString& kind = parts[0];
            const QString& serial = parts[1];
            if (!stored.value(kind).contains(serial)) {
                problems << QStringLiteral("已确认的%1 %2 没有保存").arg(kind, serial);
                continue;
            }
            if (parts.size() < 3)
                continue;
            // Stored once: one main row with the tag (a sale undone since has left
            // its row for the undo log).
            const int rows = byTag.value(kind).value(parts[2]);
            // An acknowledged sale that was later undone has 0 rows with its tag in dindang, but
            // its serial appears in undolog. That case also counts as stored once.
            const bool once =
                rows == 1 || (rows == 0 && kind == QLatin1String("BH") && undone.contains(serial));
            if (once)
                ++reported.storedOnce;
            else
                problems
                    << QStringLiteral("已确认的%1 %2（%3）保存了%4次").arg(kind, serial, parts[2]).arg(rows);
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
    Reported reported;
    checkReported(dm, o.acknowledged, problems, reported);
    for (const QString& problem : problems)
        say(problem);
    // The table name is pasted into the SQL, so only the fixed names below are passed.
    const auto count = [&](const char* table) {
        return dm.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromLatin1(table)))
            .toLongLong();
    };
    say(QStringLiteral("# problems=%1 sales=%2 undone=%3 recharges=%4 redemptions=%5 pointsrows=%6 "
                       "manual=%7 acknowledged=%8 storedonce=%9 failed=%10 unsure=%11 unsurestored=%12")
            .arg(problems.size())
            .arg(count("dindang"))
            .arg(count("undolog"))
            .arg(count("inpay"))
            .arg(count("getliping"))
            .arg(report.pointsRows)
            .arg(report.manualChanges)
            .arg(reported.acknowledged)
            .arg(reported.storedOnce)
            .arg(reported.failed)
            .arg(reported.unsure)
            .arg(reported.unsureStored));
    // The counts line is printed either way; the exit code is 1 as soon as any problem was found.
    return problems.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto options = parse(QCoreApplication::arguments());
    // Exits with 2 on a bad command line, and with 1 when a DbError escapes any command.
    if (!options || !QStringList{"setup", "post", "check"}.contains(options->command)) {
        complain(QStringLiteral("usage: soak_driver setup|post|check [--seed N] [--seconds N] "
                                "[--acknowledged FILE]... --sqlite FOLDER | --postgres CONNECTION"));
        return 2;
    }
    try {
        DbConfig config = options->config;
        // Only setup may upgrade the schema; post and check open the database as it stands.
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
