// History clearing on a large shop while another counter keeps posting: how
// long the clearing takes, the longest time one of its batches held the write
// lock, and how long the other counter's recharges took meanwhile.
//
//   clearing_bench FOLDER BEFORE [--one-transaction]
//
// FOLDER holds syslib.db (a copy of the large shop: the clearing deletes from
// it); BEFORE is the moment ("yyyy-MM-dd HH:mm:ss"). --one-transaction runs the
// whole clearing inside one transaction, one statement per table, as it was
// done before it went in batches. A second process (this program as "counter") posts recharges to
// the same folder until the clearing is over.
#include "admin/data_check.h"
#include "admin/database_maintenance.h"
#include "data/data_module.h"
#include "sales/recharge_posting.h"
#include "util/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

using namespace vd;

// Posts one recharge after another until its standard input closes, then
// prints "posted failed longest-ms".
int counter(const QString& folder) {
    DbConfig config = DbConfig::sqlite(folder);
    config.upgradeSchema = false;
    Database dm(config);
    const QStringList cards = [&] {
        QStringList list;
        for (const Row& row :
             dm.select(QStringLiteral("SELECT cardnum FROM member WHERE statu = 0 ORDER BY id "
                                      "LIMIT 50")))
            list << row.text(QStringLiteral("cardnum"));
        return list;
    }();
    const SystemClock clock;
    RechargePosting posting(dm);
    int posted = 0, failed = 0;
    qint64 longest = 0;
    std::printf("ready\n");
    std::fflush(stdout);
    for (int i = 0;; ++i) {
        // Stops once the parent closed our input.
        fd_set in;
        FD_ZERO(&in);
        FD_SET(0, &in);
        timeval now{0, 0};
        if (select(1, &in, nullptr, nullptr, &now) > 0) {
            char byte;
            if (read(0, &byte, 1) <= 0)
                break;
        }
        QElapsedTimer took;
        took.start();
        try {
            if (posting.post({cards.at(i % cards.size()), 10, 0, {}, {}}, clock))
                ++posted;
            else
                ++failed;
        } catch (const DbError& error) {
            ++failed;
            std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        }
        longest = std::max(longest, took.elapsed());
        usleep(20'000);
    }
    std::printf("%d %d %lld\n", posted, failed, longest);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("counter"))
        return counter(args.value(2));
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: clearing_bench FOLDER BEFORE [--one-transaction]\n");
        return 2;
    }
    const QString folder = args.at(1);
    const QDateTime before = QDateTime::fromString(args.at(2), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const bool oneTransaction = args.contains(QStringLiteral("--one-transaction"));

    Database dm(DbConfig::sqlite(folder));
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("counter"), folder});
    other.waitForReadyRead(60'000);
    other.readLine();

    HistoryClearing clearing(dm);
    QElapsedTimer took;
    took.start();
    HistoryClearing::Counts counts;
    if (oneTransaction) {
        HistoryClearing::Batching whole;
        whole.firstRows = whole.maxRows = 1'000'000'000;
        clearing.setBatching(whole);
        Transaction tx(dm);
        counts = clearing.clear(before);
        tx.commit();
    } else {
        counts = clearing.clear(before);
    }
    const double seconds = took.elapsed() / 1000.0;
    other.closeWriteChannel();
    other.waitForFinished(120'000);
    const QStringList counterFigures =
        QString::fromLatin1(other.readAllStandardOutput()).split(QLatin1Char(' '));

    std::printf("%s\n", qPrintable(HistoryClearing::report(counts)));
    if (oneTransaction)
        std::printf("clearing: %.1f s in one transaction\n", seconds);
    else
        std::printf("clearing: %.1f s, longest batch %lld ms\n", seconds,
                    static_cast<long long>(clearing.longestBatch().count()));
    std::printf("other counter meanwhile: %s recharges posted, %s failed, longest %s ms\n",
                qPrintable(counterFigures.value(0)), qPrintable(counterFigures.value(1)),
                qPrintable(counterFigures.value(2).trimmed()));
    const DataCheckReport report = DataCheck(dm).run();
    std::printf("%s\n", qPrintable(report.text().section(QLatin1Char('\n'), 0, 5)));
    return report.clean() ? 0 : 1;
}
