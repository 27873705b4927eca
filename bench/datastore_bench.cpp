// Speed of the data store on the large shop, each query beside the same SQL
// through the bare sqlite3 API. Run: build/bin/datastore_bench
// (the first run makes the shop, see scale_shop.h).
#include "bench/ratio_reporter.h"
#include "bench/raw_sqlite.h"
#include "bench/scale_shop.h"
#include "data/data_module.h"
#include "data/paged_list.h"
#include "data/serial_numbers.h"
#include "members/picker_search.h"
#include "util/clock.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace vd::bench {
namespace {

// Everything the benchmarks share, opened once.
struct Shop {
    // Both connections open the same main file. The clock is fixed at 21:00 on kLastDay, so serial
    // numbers and year ranges come out the same on every run.
    Shop()
        : dm(scaleShopConfig()), raw(scaleShopConfig().mainFile.toStdString()),
          clock(QDateTime(kLastDay, QTime(21, 0))) {
        // Every member's card number in id order, including inactive members, since the card
        // lookup does not filter on statu.
        for (const Row& row : dm.select(QStringLiteral("SELECT cardnum FROM member ORDER BY id")))
            cards.push_back(row.text("cardnum"));
        // The fixed seed 7 gives the same order on every run, while the lookups still jump around
        // the table instead of walking it in id order.
        std::mt19937 random(7);
        std::shuffle(cards.begin(), cards.end(), random);
    }

    // A function-local static is built on the first call, before that benchmark's timing loop
    // starts. Every benchmark then shares it until the program exits.
    static Shop& get() {
        static Shop shop;
        return shop;
    }

    // next is never reset, so one benchmark's lookups go on where the previous one stopped. The
    // modulo wraps it: with 100,000 cards, call 100,001 reads the first card again.
    const QString& nextCard() { return cards[next++ % cards.size()]; }

    Database dm;
    RawSqlite raw;
    FixedClock clock;
    std::vector<QString> cards;
    std::size_t next = 0;
};

// The same SQL text for both sides, so only the path through the data store differs.
const QString kCardLookup = QStringLiteral("SELECT * FROM member WHERE cardnum = ?");
// Quoted names of the same columns as memberSelection, so the raw twin reads what the paged list
// reads.
const QString kPageColumns =
    QStringLiteral("\"cardnum\", \"name\", \"tel\", \"memdeji\", \"jifen\", \"yuer\", \"regdate\"");

// The active members (statu = 0) the paged list pages through. The raw twin binds the same 0 as
// its first parameter.
PageSelection memberSelection() {
    PageSelection s;
    s.from = QStringLiteral("member");
    s.columns = QStringList{QStringLiteral("cardnum"), QStringLiteral("name"),  QStringLiteral("tel"),
                            QStringLiteral("memdeji"), QStringLiteral("jifen"), QStringLiteral("yuer"),
                            QStringLiteral("regdate")};
    s.where = QStringLiteral("statu = ?");
    s.params = {0};
    return s;
}

void bindText(sqlite3_stmt* statement, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes sqlite3 copy the bytes, which is needed because utf8 is destroyed
    // when this function returns.
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// --- card lookup -------------------------------------------------------------

void CardLookup_tdm(benchmark::State& state) {
    Shop& shop = Shop::get();
    for (auto _ : state)
        benchmark::DoNotOptimize(shop.dm.selectOne(kCardLookup, {shop.nextCard()}));
}

void CardLookup_raw(benchmark::State& state) {
    Shop& shop = Shop::get();
    const std::string sql = kCardLookup.toStdString();
    for (auto _ : state) {
        sqlite3_stmt* s = shop.raw.statement(sql);
        bindText(s, 1, shop.nextCard());
        benchmark::DoNotOptimize(shop.raw.readAll(s));
    }
}

// --- next serial number -------------------------------------------------------

void NextSerial_tdm(benchmark::State& state) {
    Shop& shop = Shop::get();
    for (auto _ : state) {
        // getautonum runs inside a transaction, and tx is never committed. The raw twin matches
        // this with BEGIN IMMEDIATE … ROLLBACK, so each iteration reads the same last serial.
        Transaction tx(shop.dm);
        benchmark::DoNotOptimize(getautonum(shop.dm, shop.clock));
    }
}

void NextSerial_raw(benchmark::State& state) {
    Shop& shop = Shop::get();
    const QString prefix = serialDatePart(kLastDay) + QStringLiteral("BH");
    // Matches the first ten characters of lsh against the day's prefix and sorts the rest
    // numerically, so "…10" comes before "…9". id DESC breaks ties between equal numbers.
    const std::string sql = "SELECT lsh FROM \"dindang\" WHERE substr(lsh, 1, 10) = ? "
                            "ORDER BY CAST(substr(lsh, 11) AS INTEGER) DESC, id DESC LIMIT 1";
    for (auto _ : state) {
        // BEGIN IMMEDIATE takes the write lock at once, so the raw read also pays for locking.
        // ROLLBACK leaves the file unchanged.
        shop.raw.exec("BEGIN IMMEDIATE");
        sqlite3_stmt* s = shop.raw.statement(sql);
        bindText(s, 1, prefix);
        benchmark::DoNotOptimize(shop.raw.readAll(s));
        shop.raw.exec("ROLLBACK");
    }
}

// --- pages of the member list --------------------------------------------------

void page_tdm(benchmark::State& state, int which) {
    Shop& shop = Shop::get();
    PagedList list(shop.dm);
    list.start(memberSelection());
    // which is 0 for the first page, 1 for the last and 2 for the middle: with 40 pages, the
    // middle is page 20.
    const int page = which == 0 ? 1 : which == 1 ? list.PageCount() : list.PageCount() / 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(list.listforpage(page));
    state.counters["page"] = page;
}

void page_raw(benchmark::State& state, int which) {
    Shop& shop = Shop::get();
    const std::string select = QStringLiteral("SELECT id AS vd_key, %1 FROM member WHERE (statu = ?)")
                                   .arg(kPageColumns)
                                   .toStdString();
    const int total =
        int(shop.dm.scalar(QStringLiteral("SELECT count(*) FROM member WHERE statu = ?"), {0}).toInt());
    // Pages of 25 rows, rounded up: 100 rows make 4 pages, 101 rows make 5.
    const int pages = (total + 24) / 25;
    const int page = which == 0 ? 1 : which == 1 ? pages : pages / 2;
    for (auto _ : state) {
        if (which == 0) {
            sqlite3_stmt* s = shop.raw.statement(select + " ORDER BY id ASC LIMIT ?");
            sqlite3_bind_int(s, 1, 0);
            sqlite3_bind_int(s, 2, 25);
            benchmark::DoNotOptimize(shop.raw.readAll(s));
        } else if (which == 1) {
            // The last page is read backwards from the highest id and holds only the rest. With
            // 101 rows that is 101 − 25 × 4 = 1 row; with 100 rows it is a full 25. The rows come
            // in descending order.
            sqlite3_stmt* s = shop.raw.statement(select + " ORDER BY id DESC LIMIT ?");
            sqlite3_bind_int(s, 1, 0);
            sqlite3_bind_int(s, 2, total - 25 * (pages - 1));
            benchmark::DoNotOptimize(shop.raw.readAll(s));
        } else {
            // A middle page is found in two steps. First the page's first id is found with OFFSET
            // over ids alone (page 20 skips 475 rows), then 25 rows are read from that id onwards.
            sqlite3_stmt* b = shop.raw.statement(
                "SELECT id FROM member WHERE (statu = ?) ORDER BY id ASC LIMIT 1 OFFSET ?");
            sqlite3_bind_int(b, 1, 0);
            sqlite3_bind_int(b, 2, 25 * (page - 1));
            sqlite3_step(b);
            const sqlite3_int64 first = sqlite3_column_int64(b, 0);
            // Resets the offset query so it can be stepped again from the start on the next
            // iteration.
            sqlite3_reset(b);
            sqlite3_stmt* s = shop.raw.statement(select + " AND id >= ? ORDER BY id ASC LIMIT ?");
            sqlite3_bind_int(s, 1, 0);
            sqlite3_bind_int64(s, 2, first);
            sqlite3_bind_int(s, 3, 25);
            benchmark::DoNotOptimize(shop.raw.readAll(s));
        }
    }
    state.counters["page"] = page;
}

void FirstPage_tdm(benchmark::State& state) {
    page_tdm(state, 0);
}
void FirstPage_raw(benchmark::State& state) {
    page_raw(state, 0);
}
void LastPage_tdm(benchmark::State& state) {
    page_tdm(state, 1);
}
void LastPage_raw(benchmark::State& state) {
    page_raw(state, 1);
}
void MiddlePage_tdm(benchmark::State& state) {
    page_tdm(state, 2);
}
void MiddlePage_raw(benchmark::State& state) {
    page_raw(state, 2);
}

// --- counts and sums -----------------------------------------------------------

const QString kCount = QStringLiteral("SELECT count(*) FROM member WHERE statu = ?");
// Year figures over the half-open range from 1 January of kLastDay's year up to, but not
// including, 1 January of the next year.
const QString kYearSales =
    QStringLiteral("SELECT sum(dopay), sum(willpay) FROM dindang WHERE buytime >= ? AND buytime < ?");
const QString kYearRecharges =
    QStringLiteral("SELECT sum(pay), sum(pay2) FROM inpay WHERE mytime >= ? AND mytime < ?");

// Built once at start-up from kLastDay, so every iteration sums the same range.
const QDateTime kYearStart(QDate(kLastDay.year(), 1, 1), QTime(0, 0));
const QDateTime kYearEnd(QDate(kLastDay.year() + 1, 1, 1), QTime(0, 0));

void CountQuery_tdm(benchmark::State& state) {
    Shop& shop = Shop::get();
    for (auto _ : state)
        benchmark::DoNotOptimize(shop.dm.scalar(kCount, {0}));
}

void CountQuery_raw(benchmark::State& state) {
    Shop& shop = Shop::get();
    for (auto _ : state) {
        sqlite3_stmt* s = shop.raw.statement(kCount.toStdString());
        sqlite3_bind_int(s, 1, 0);
        benchmark::DoNotOptimize(shop.raw.readAll(s));
    }
}

void sums_tdm(benchmark::State& state, const QString& sql) {
    Shop& shop = Shop::get();
    // The data store gets the bounds as QDateTime values. The raw twin binds them as text in
    // "yyyy-MM-dd HH:mm:ss" form.
    for (auto _ : state)
        benchmark::DoNotOptimize(shop.dm.selectOne(sql, {kYearStart, kYearEnd}));
}

void sums_raw(benchmark::State& state, const QString& sql) {
    Shop& shop = Shop::get();
    for (auto _ : state) {
        sqlite3_stmt* s = shop.raw.statement(sql.toStdString());
        bindText(s, 1, kYearStart.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        bindText(s, 2, kYearEnd.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        benchmark::DoNotOptimize(shop.raw.readAll(s));
    }
}

void YearSales_tdm(benchmark::State& state) {
    sums_tdm(state, kYearSales);
}
void YearSales_raw(benchmark::State& state) {
    sums_raw(state, kYearSales);
}
void YearRecharges_tdm(benchmark::State& state) {
    sums_tdm(state, kYearRecharges);
}
void YearRecharges_raw(benchmark::State& state) {
    sums_raw(state, kYearRecharges);
}

// --- the picker's initials search over the sale orders --------------------------
// One, two and three initials of the most common surname initial ("z": one
// sale in six), as typed letter by letter.

void initials_tdm(benchmark::State& state, const char* typed) {
    Shop& shop = Shop::get();
    std::size_t lines = 0;
    for (auto _ : state) {
        const std::vector<PickerRow> found =
            searchInitials(shop.dm, PickFromOrders, QString::fromLatin1(typed));
        // Keeps the number of rows found for the "lines" counter, so runs that find different
        // amounts can be told apart.
        lines = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["lines"] = double(lines);
}

void initials_raw(benchmark::State& state, const char* typed) {
    Shop& shop = Shop::get();
    // The raw twin runs the SQL and parameters that initialsQuery builds for the same typed
    // letters, so both sides search alike.
    const InitialsQuery query = initialsQuery(PickFromOrders, QString::fromLatin1(typed));
    const std::string sql = query.sql.toStdString();
    for (auto _ : state) {
        sqlite3_stmt* s = shop.raw.statement(sql);
        for (int i = 0; i < query.params.size(); ++i) {
            const QVariant& value = query.params.at(i);
            // Parameters of type Int are bound as integers. Every other type is bound as its text,
            // so a value of any other type reaches sqlite3 as a string.
            if (value.typeId() == QMetaType::Int)
                sqlite3_bind_int(s, i + 1, value.toInt());
            else
                bindText(s, i + 1, value.toString());
        }
        benchmark::DoNotOptimize(shop.raw.readAll(s));
    }
}

void InitialsOne_tdm(benchmark::State& state) {
    initials_tdm(state, "z");
}
void InitialsOne_raw(benchmark::State& state) {
    initials_raw(state, "z");
}
void InitialsTwo_tdm(benchmark::State& state) {
    initials_tdm(state, "zw");
}
void InitialsTwo_raw(benchmark::State& state) {
    initials_raw(state, "zw");
}
void InitialsThree_tdm(benchmark::State& state) {
    initials_tdm(state, "zwj");
}
void InitialsThree_raw(benchmark::State& state) {
    initials_raw(state, "zwj");
}

// Microseconds for the point lookups, pages and initials searches. Milliseconds for the
// whole-table counts and sums further down.
BENCHMARK(CardLookup_tdm)->Unit(benchmark::kMicrosecond);
BENCHMARK(CardLookup_raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(NextSerial_tdm)->Unit(benchmark::kMicrosecond);
BENCHMARK(NextSerial_raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstPage_tdm)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstPage_raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(LastPage_tdm)->Unit(benchmark::kMicrosecond);
BENCHMARK(LastPage_raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(MiddlePage_tdm)->Unit(benchmark::kMicrosecond);
BENCHMARK(MiddlePage_raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(CountQuery_tdm)->Unit(benchmark::kMillisecond);
BENCHMARK(CountQuery_raw)->Unit(benchmark::kMillisecond);
BENCHMARK(YearSales_tdm)->Unit(benchmark::kMillisecond);
BENCHMARK(YearSales_raw)->Unit(benchmark::kMillisecond);
BENCHMARK(YearRecharges_tdm)->Unit(benchmark::kMillisecond);
BENCHMARK(YearRecharges_raw)->Unit(benchmark::kMillisecond);
BENCHMARK(InitialsOne_tdm)->Unit(benchmark::kMicrosecond);
BENCHMARK(InitialsOne_raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(InitialsTwo_tdm)->Unit(benchmark::kMicrosecond);
BENCHMARK(InitialsTwo_raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(InitialsThree_tdm)->Unit(benchmark::kMicrosecond);
BENCHMARK(InitialsThree_raw)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vd::bench

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // benchmark::Initialize takes the library's own --benchmark_ flags out of argv before the
    // benchmarks run.
    benchmark::Initialize(&argc, argv);
    vd::bench::scaleShopFolder(); // makes the shop before any timing
    // The "_tdm" suffix is the one every data store benchmark name ends with, beside its "_raw"
    // twin.
    vd::bench::RatioReporter reporter("_tdm", benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
