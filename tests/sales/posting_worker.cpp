// Helper of the counter tests: one counter posting sales, recharges and
// redemptions for the members C1..C3 as fast as it can, printing the serial
// number of every posting that was done, one per line, once it is committed.
//
//   posting_worker COUNT SEED STARTFILE sqlite FOLDER
//   posting_worker COUNT SEED STARTFILE postgres "CONNECTION" SCHEMA
//
// COUNT 0 posts until the process is killed. It waits for STARTFILE to exist,
// so that two workers start together.
#include "data/data_module.h"
#include "sales/recharge_posting.h"
#include "sales/redemption_posting.h"
#include "sales/sale_posting.h"
#include "util/clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <random>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool sqlite = args.value(4) == QLatin1String("sqlite");
    if (args.size() != (sqlite ? 6 : 7)) {
        std::fprintf(
            stderr,
            "usage: posting_worker COUNT SEED STARTFILE sqlite FOLDER | postgres CONNECTION SCHEMA\n");
        return 2;
    }
    const int count = args.at(1).toInt();
    std::mt19937 random(args.at(2).toUInt());
    const QString startFile = args.at(3);
    vd::DbConfig config;
    if (sqlite) {
        config = vd::DbConfig::sqlite(args.at(5));
    } else {
        config = vd::DbConfig::postgresFromSpec(args.at(5));
        config.schema = args.at(6);
    }
    config.upgradeSchema = false;

    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const vd::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    const vd::ParameterSource parameters = [] { return vd::PostingParameters{10, true}; };
    try {
        vd::Database dm(config);
        vd::SalePosting sale(dm, parameters);
        vd::RechargePosting recharge(dm);
        vd::RedemptionPosting redemption(dm, parameters);
        while (!QFile::exists(startFile))
            QThread::msleep(1);
        for (int i = 0; count == 0 || i < count; ++i) {
            const QString card = QStringLiteral("C%1").arg(uniform(1, 3));
            vd::PostingOutcome outcome;
            const int roll = uniform(1, 10);
            if (roll <= 6) {
                vd::SaleRequest request;
                request.card = card;
                request.total = uniform(1, 20000) / 100.0;
                request.coupon = uniform(0, 2);
                const auto amounts = vd::saleAmounts(request.total, request.coupon, 0.95, 2);
                request.paid = amounts.paid;
                request.points = amounts.points;
                request.payment = roll <= 3 ? vd::PaymentMethod::CardBalance : vd::PaymentMethod::Cash;
                request.lines = {{QStringLiteral("P%1").arg(uniform(1, 9)), QStringLiteral("商品"),
                                  QString::number(request.total), QStringLiteral("1"), QString()}};
                outcome = sale.post(request, clock);
            } else if (roll <= 8) {
                outcome = recharge.post({card, uniform(1, 3000) / 10.0, double(uniform(0, 2) * 5), QString(),
                                         QStringLiteral("worker")},
                                        clock);
            } else {
                const QString gift = QStringLiteral("G%1").arg(uniform(1, 2));
                outcome = redemption.post({card, {{gift, gift, 20, uniform(1, 3)}}, QStringLiteral("worker")},
                                          clock);
            }
            if (outcome.done) {
                std::printf("%s\n", qPrintable(outcome.serial));
                std::fflush(stdout);
            }
        }
    } catch (const vd::DbError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.detail()));
        return 1;
    }
    return 0;
}
