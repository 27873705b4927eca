#pragma once

#include "data/db_config.h"

#include <QDate>
#include <QString>

// The large shop of the speed targets (100,000 members, 1,000,000 sales),
// made once and kept in VIPDESK_BENCH_DIR or /tmp/vipdesk-bench-scale.
namespace vd::bench {

// The history ends on this day, the day the serial-number benchmark takes its
// numbers on; the year summed is its year.
inline const QDate kLastDay(2024, 12, 30);

// The folder that holds syslib.db; the shop is made first when it is missing
// (printing how long that took).
QString scaleShopFolder();
DbConfig scaleShopConfig();

} // namespace vd::bench
