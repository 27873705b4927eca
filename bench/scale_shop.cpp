/*
 * Builds the large benchmark shop once and reuses it afterwards. A file named complete in the
 * syslib folder marks a finished build. It is written only after fillDemoData has returned and the
 * Database has been destroyed. When the marker is absent, the folder is wiped and rebuilt, so a
 * build that was cut short is never taken as done.
 */
#include "bench/scale_shop.h"

#include "data/data_module.h"
#include "demo/demo_data.h"
#include "util/clock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <ctime>

namespace vd::bench {

QString scaleShopFolder() {
    QString root = qEnvironmentVariable("VIPDESK_BENCH_DIR");
    if (root.isEmpty())
        root = QDir(QDir::tempPath()).filePath(QStringLiteral("vipdesk-bench-scale"));
    const QString folder = QDir(root).filePath(QStringLiteral("syslib"));
    const QString done = QDir(folder).filePath(QStringLiteral("complete"));
    if (QFile::exists(done))
        return folder;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    std::printf("Making the large shop in %s ...\n", qPrintable(folder));
    std::fflush(stdout);
    QElapsedTimer wall;
    wall.start();
    const std::clock_t cpu = std::clock();
    {
        Database dm(DbConfig::sqlite(folder));
        // The demo clock stands at noon on the day after kLastDay.
        const FixedClock clock(QDateTime(kLastDay.addDays(1), QTime(12, 0)));
        const DemoSummary summary = fillDemoData(dm, clock, scalePlan());
        std::printf("%s\n", qPrintable(summary.text()));
    }
    std::printf("Large shop made in %.1f s (%.1f s of processor time)\n", double(wall.elapsed()) / 1000.0,
                double(std::clock() - cpu) / CLOCKS_PER_SEC);
    QFile marker(done);
    marker.open(QIODevice::WriteOnly);
    return folder;
}

DbConfig scaleShopConfig() {
    return DbConfig::sqlite(scaleShopFolder());
}

} // namespace vd::bench
