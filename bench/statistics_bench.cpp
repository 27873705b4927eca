// Speed of the statistics on the large shop: a year's summary (all eight
// figures) and the first page of a year's sales statistics, each beside the
// same SQL through the bare sqlite3 API, and beside the sums read from every
// order of the year (the "FromRows" runs) for comparison; then the recharge
// and redemption lists, which join each row's member. Run: build/bench/statistics_bench
// (the first run makes the shop, see scale_shop.h).
#include "bench/ratio_reporter.h"
#include "bench/raw_sqlite.h"
#include "bench/scale_shop.h"
#include "data/data_module.h"
#include "data/paged_list.h"
#include "data/selection_query.h"
#include "reports/period_statistics.h"
#include "reports/summary_figures.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace vd::bench {
namespace {

struct Shop {
    Shop() : dm(scaleShopConfig()), raw(scaleShopConfig().mainFile.toStdString()) {}
    static Shop& get() {
        static Shop shop;
        return shop;
    }
    Database dm;
    RawSqlite raw;
};

const StatisticsPeriod kYear{QDate(kLastDay.year(), 1, 1), QDate(kLastDay.year(), 12, 31)};

std::string timeText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

void bindYear(sqlite3_stmt* statement, int first) {
    bindText(statement, first, timeText(kYear.begin()));
    bindText(statement, first + 1, timeText(kYear.end()));
}

// --- the summary's eight figures --------------------------------------------------

void YearSummary_tdm(benchmark::State& state) {
    Shop& shop = Shop::get();
    for (auto _ : state)
        benchmark::DoNotOptimize(readSummaryFigures(shop.dm, kYear));
}

void bindMethods(sqlite3_stmt* statement, int first) {
    bindText(statement, first, "卡内余额支付");
    bindText(statement, first + 1, "现金支付");
    bindText(statement, first + 2, "其它非现金支付方式");
}

// Figure 1, the year's new members, and figure 8, the card balances: read the
// same way whichever way figures 2 to 6 are summed.
void readNewMembers(Shop& shop) {
    sqlite3_stmt* s = shop.raw.statement("SELECT count(*) FROM member WHERE regdate >= ? AND regdate < ?");
    bindYear(s, 1);
    benchmark::DoNotOptimize(shop.raw.readAll(s));
}

void readCardBalances(Shop& shop) {
    benchmark::DoNotOptimize(shop.raw.readAll(shop.raw.statement("SELECT sum(yuer) FROM member")));
}

// The program's statements: the new members, figures 2 to 6 from the day
// totals, the card balances.
void YearSummary_raw(benchmark::State& state) {
    Shop& shop = Shop::get();
    for (auto _ : state) {
        readNewMembers(shop);
        sqlite3_stmt* s =
            shop.raw.statement("SELECT sum(CASE WHEN kind = ? THEN amount ELSE 0 END) AS recharges, "
                               "sum(CASE WHEN kind = ? THEN amount ELSE 0 END) AS total, "
                               "sum(CASE WHEN kind = ? AND paywhat = ? THEN amount ELSE 0 END) AS balance, "
                               "sum(CASE WHEN kind = ? AND paywhat = ? THEN amount ELSE 0 END) AS cash, "
                               "sum(CASE WHEN kind = ? AND paywhat = ? THEN amount ELSE 0 END) AS other "
                               "FROM daytotal WHERE kind IN (?, ?) AND sumday >= ? AND sumday < ?");
        for (int i : {1, 9})
            bindText(s, i, "inpay");
        for (int i : {2, 3, 5, 7, 10})
            bindText(s, i, "dindang");
        bindText(s, 4, "卡内余额支付");
        bindText(s, 6, "现金支付");
        bindText(s, 8, "其它非现金支付方式");
        bindYear(s, 11);
        benchmark::DoNotOptimize(shop.raw.readAll(s));
        readCardBalances(shop);
    }
}

// For comparison: the same figures summed from every order and recharge of
// the year, as they were read before the day totals.
void YearSummaryFromRows_raw(benchmark::State& state) {
    Shop& shop = Shop::get();
    for (auto _ : state) {
        readNewMembers(shop);
        sqlite3_stmt* s = shop.raw.statement("SELECT sum(pay) FROM inpay WHERE mytime >= ? AND mytime < ?");
        bindYear(s, 1);
        benchmark::DoNotOptimize(shop.raw.readAll(s));
        s = shop.raw.statement("SELECT sum(dopay) AS total, "
                               "sum(CASE WHEN paywhat = ? THEN dopay ELSE 0 END) AS balance, "
                               "sum(CASE WHEN paywhat = ? THEN dopay ELSE 0 END) AS cash, "
                               "sum(CASE WHEN paywhat = ? THEN dopay ELSE 0 END) AS other "
                               "FROM dindang WHERE buytime >= ? AND buytime < ?");
        bindMethods(s, 1);
        bindYear(s, 4);
        benchmark::DoNotOptimize(shop.raw.readAll(s));
        readCardBalances(shop);
    }
}

// --- "开始统计" on the sales statistics: freeze, count, page 1 and its total -------

void YearSalesPage_tdm(benchmark::State& state) {
    Shop& shop = Shop::get();
    for (auto _ : state) {
        PagedList pages(shop.dm);
        pages.start(statistics::sales(shop.dm, kYear, {}));
        benchmark::DoNotOptimize(statistics::sumOver(pages.rows(), statistics::salesAmountColumn()));
    }
}

// Freezes the year's sales at the highest record number and reads the first
// page; `count` is the statement that counts them.
void salesPage(benchmark::State& state, const char* count, bool fromDays) {
    Shop& shop = Shop::get();
    for (auto _ : state) {
        sqlite3_stmt* s = shop.raw.statement("SELECT max(id) FROM \"dindang\"");
        sqlite3_step(s);
        const sqlite3_int64 highest = sqlite3_column_int64(s, 0);
        sqlite3_reset(s);
        s = shop.raw.statement(count);
        if (fromDays) {
            for (int i : {1, 4}) {
                sqlite3_bind_int64(s, i, highest);
                bindYear(s, i + 1);
            }
            bindText(s, 7, "dindang");
            bindYear(s, 8);
        } else {
            bindYear(s, 1);
            sqlite3_bind_int64(s, 3, highest);
        }
        benchmark::DoNotOptimize(shop.raw.readAll(s));
        s = shop.raw.statement("SELECT id AS vd_key, \"lsh\", \"cardnum\", \"memname\", \"xflx\", \"dopay\", "
                               "\"buytime\", \"getjifen\", \"paywhat\" FROM dindang d "
                               "WHERE ((buytime >= ? AND buytime < ?) AND id <= ?) ORDER BY id ASC LIMIT ?");
        bindYear(s, 1);
        sqlite3_bind_int64(s, 3, highest);
        sqlite3_bind_int(s, 4, 25);
        benchmark::DoNotOptimize(shop.raw.readAll(s));
    }
}

// The program's statements: the count (and the year's total) from the day
// totals, less the orders after the highest record number.
void YearSalesPage_raw(benchmark::State& state) {
    salesPage(
        state,
        "SELECT coalesce(sum(num), 0) - (SELECT count(*) FROM dindang WHERE id > ? AND +buytime >= ? "
        "AND +buytime < ?) AS num, coalesce(sum(amount), 0) - (SELECT coalesce(sum(dopay), 0) FROM dindang "
        "WHERE id > ? AND +buytime >= ? AND +buytime < ?) AS dopay FROM daytotal WHERE kind = ? AND "
        "sumday >= ? AND sumday < ?",
        true);
}

// For comparison: the count read from the year's orders, as before the day totals.
void YearSalesPageFromRows_raw(benchmark::State& state) {
    salesPage(state, "SELECT count(*) FROM dindang WHERE ((buytime >= ? AND buytime < ?) AND id <= ?)",
              false);
}

// --- the recharge and redemption statistics, which show each row's member --------

// "开始统计" on a year's recharges: freeze, count, page 1 and its total.
void YearRechargesPage_tdm(benchmark::State& state) {
    Shop& shop = Shop::get();
    for (auto _ : state) {
        PagedList pages(shop.dm);
        pages.start(statistics::recharges(shop.dm, kYear, {}));
        benchmark::DoNotOptimize(statistics::sumOver(pages.rows(), statistics::rechargeAmountColumn()));
    }
}

// "显示全部结果" on a month's recharges: every row, read as the grid scrolls.
void MonthRechargesWhole_tdm(benchmark::State& state) {
    Shop& shop = Shop::get();
    const StatisticsPeriod month{QDate(kLastDay.year(), 12, 1), QDate(kLastDay.year(), 12, 31)};
    for (auto _ : state) {
        SelectionReader reader(shop.dm, statistics::recharges(shop.dm, month, {}));
        std::size_t rows = 0;
        while (!reader.atEnd())
            rows += reader.next(500).size();
        benchmark::DoNotOptimize(rows);
    }
}

// A page typed into the page field half-way through a year's redemption lines
// (one line a page): its line is sought by an offset from the nearer end.
void YearRedemptionMiddlePage_tdm(benchmark::State& state) {
    Shop& shop = Shop::get();
    PagedList pages(shop.dm);
    pages.start(statistics::redemptions(shop.dm, kYear, {}));
    for (auto _ : state) {
        pages.listforpage(1);
        benchmark::DoNotOptimize(pages.listforpage(pages.PageCount() / 2));
    }
}

BENCHMARK(YearSummary_tdm)->Unit(benchmark::kMillisecond);
BENCHMARK(YearSummary_raw)->Unit(benchmark::kMillisecond);
BENCHMARK(YearSummaryFromRows_raw)->Unit(benchmark::kMillisecond);
BENCHMARK(YearSalesPage_tdm)->Unit(benchmark::kMillisecond);
BENCHMARK(YearSalesPage_raw)->Unit(benchmark::kMillisecond);
BENCHMARK(YearSalesPageFromRows_raw)->Unit(benchmark::kMillisecond);
BENCHMARK(YearRechargesPage_tdm)->Unit(benchmark::kMillisecond);
BENCHMARK(MonthRechargesWhole_tdm)->Unit(benchmark::kMillisecond);
BENCHMARK(YearRedemptionMiddlePage_tdm)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vd::bench

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    vd::bench::scaleShopFolder(); // makes the shop before any timing
    vd::bench::Shop::get();       // and brings its schema up to date
    vd::bench::RatioReporter reporter("_tdm", benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
