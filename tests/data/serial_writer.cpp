// Helper of the serial-number test: takes COUNT sale numbers, each in its own
// transaction that also writes the order and one line, as fast as it can.
//
//   serial_writer sqlite FOLDER COUNT STARTFILE
//   serial_writer postgres "SPEC" SCHEMA COUNT STARTFILE
//
// It waits for STARTFILE to exist, so that two writers start together.
#include "data/data_module.h"
#include "data/serial_numbers.h"
#include "util/clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool sqlite = args.value(1) == QLatin1String("sqlite");
    if (args.size() != (sqlite ? 5 : 6)) {
        std::fprintf(
            stderr,
            "usage: serial_writer sqlite FOLDER COUNT STARTFILE | postgres SPEC SCHEMA COUNT STARTFILE\n");
        return 2;
    }
    vd::DbConfig config;
    if (sqlite) {
        config = vd::DbConfig::sqlite(args.at(2));
    } else {
        config = vd::DbConfig::postgresFromSpec(args.at(2));
        config.schema = args.at(3);
    }
    const int count = args.at(sqlite ? 3 : 4).toInt();
    const QString startFile = args.at(sqlite ? 4 : 5);
    const vd::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    try {
        vd::Database dm(config);
        while (!QFile::exists(startFile))
            QThread::msleep(1);
        for (int i = 0; i < count; ++i) {
            vd::Transaction tx(dm);
            const QString lsh = vd::getautonum(dm, clock);
            dm.insert(QStringLiteral("dindang"),
                      {{QStringLiteral("lsh"), lsh},
                       {QStringLiteral("cardnum"), QString::number(QCoreApplication::applicationPid())},
                       {QStringLiteral("buytime"), clock.now()}});
            dm.insert(QStringLiteral("buydemo"),
                      {{QStringLiteral("lsh"), lsh}, {QStringLiteral("bm"), QStringLiteral("A")}});
            tx.commit();
        }
    } catch (const vd::DbError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.detail()));
        return 1;
    }
    return 0;
}
