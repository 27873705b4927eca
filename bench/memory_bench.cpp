// Resident memory of the program with the large shop open: opens the data
// module on it, runs the everyday queries and reports VmRSS and VmHWM.
#include "bench/process_status.h"
#include "bench/scale_shop.h"
#include "data/data_module.h"
#include "data/paged_list.h"
#include "data/serial_numbers.h"
#include "util/clock.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const vd::DbConfig config = vd::bench::scaleShopConfig();
    // Read before the Database is constructed, so the difference from the final VmRSS is what
    // opening the shop and running the queries added.
    std::printf("Before opening: VmRSS %s\n", qPrintable(vd::bench::processStatus("VmRSS:")));
    vd::Database dm(config);
    const vd::FixedClock clock(QDateTime(vd::bench::kLastDay, QTime(21, 0)));
    // The modulo picks about one member in 97 by id (around 1,030 of 100,000), and each card is
    // then looked up again by its card number.
    const auto cards = dm.select(QStringLiteral("SELECT cardnum FROM member WHERE id % 97 = 0"));
    for (const vd::Row& card : cards)
        dm.selectOne(QStringLiteral("SELECT * FROM member WHERE cardnum = ?"), {card.text("cardnum")});
    // Each of the 100 serial numbers is taken inside its own Transaction, scoped to one loop pass,
    // at the fixed clock's 21:00 on kLastDay.
    for (int i = 0; i < 100; ++i) {
        vd::Transaction tx(dm);
        vd::getautonum(dm, clock);
    }
    vd::PageSelection selection;
    selection.from = QStringLiteral("member");
    selection.columns =
        QStringList{QStringLiteral("cardnum"), QStringLiteral("name"),  QStringLiteral("tel"),
                    QStringLiteral("memdeji"), QStringLiteral("jifen"), QStringLiteral("yuer")};
    selection.where = QStringLiteral("statu = ?");
    selection.params = {0};
    vd::PagedList list(dm);
    list.start(selection);
    // Stepping by 97 reads pages 1, 98, 195 and so on, so pages spread across the whole list are
    // loaded rather than only the first.
    for (int page = 1; page <= list.PageCount(); page += 97)
        list.listforpage(page);
    list.move(vd::PagedList::Move::Last);
    // Both sums cover kLastDay's calendar year, half-open: from 1 January 00:00 up to, but not
    // including, the next 1 January.
    const QDateTime start(QDate(vd::bench::kLastDay.year(), 1, 1), QTime(0, 0));
    dm.selectOne(
        QStringLiteral("SELECT sum(dopay), sum(willpay) FROM dindang WHERE buytime >= ? AND buytime < ?"),
        {start, start.addYears(1)});
    dm.selectOne(QStringLiteral("SELECT sum(pay), sum(pay2) FROM inpay WHERE mytime >= ? AND mytime < ?"),
                 {start, start.addYears(1)});
    std::printf("Large shop open, queries run: VmRSS %s, VmHWM %s\n",
                qPrintable(vd::bench::processStatus("VmRSS:")),
                qPrintable(vd::bench::processStatus("VmHWM:")));
    return 0;
}
