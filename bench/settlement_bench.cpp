// Settlements per second and their latency, from one and from four counters
// (processes) settling sales at once on one SQLite folder at synchronous=FULL:
// through the sale posting, and beside it the same statements through the bare
// sqlite3 API, each run on its own copy of the same shop.
//
//   settlement_bench [--count N]   N settlements per process (default 400)
//
// The shop lives in a temporary folder under /tmp (a disk, so that every
// commit's sync is real). Latency is the time of one whole settlement, waiting
// for the other counters included.
#include "data/data_module.h"
#include "sales/sale_posting.h"
#include "util/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Cards 100001 to 101000 exist, and settlements pick among them uniformly, so concurrent counters
// can hit the same member row.
constexpr int kMembers = 1000;
// The fixed time given to the posting's FixedClock; the raw path writes the same day and time as
// literal text.
const QDateTime kNow(QDate(2024, 12, 30), QTime(12, 0));

// Card i is 100001 + i: i = 0 gives "100001" and i = 999 gives "101000". makeShop and
// nextSettlement both rely on this mapping.
QString cardOf(int i) {
    return QString::number(100001 + i);
}

// What one worker process did.
struct WorkerResult {
    // Steady-clock nanoseconds taken before the worker's first settlement and after its last.
    // measure takes the earliest start and the latest end over all workers.
    qint64 startNs = 0;
    qint64 endNs = 0;
    // Settlements that did not complete: a posting that threw DbError or was not done, or a raw
    // settle that returned false.
    int failed = 0;
    // One entry per attempted settlement in microseconds, failed ones included.
    std::vector<qint64> latencyUs;
};

// Nanoseconds since the steady clock's epoch; only differences between such values mean anything.
qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Writes a text format that readResult parses: a first line "start end failed", then one latency
// per line. If the file cannot be opened, nothing is written.
void writeResult(const QString& file, const WorkerResult& result) {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write(QByteArray::number(result.startNs) + ' ' + QByteArray::number(result.endNs) + ' ' +
              QByteArray::number(result.failed) + '\n');
    for (qint64 latency : result.latencyUs)
        out.write(QByteArray::number(latency) + '\n');
}

// A missing file, or a first line without exactly three fields, leaves start, end and failed at
// zero. A zero startNs then becomes the earliest start in measure.
WorkerResult readResult(const QString& file) {
    WorkerResult result;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return result;
    const QList<QByteArray> head = in.readLine().trimmed().split(' ');
    if (head.size() == 3) {
        result.startNs = head[0].toLongLong();
        result.endNs = head[1].toLongLong();
        result.failed = head[2].toInt();
    }
    // Blank lines are skipped; every other line is one latency.
    while (!in.atEnd()) {
        const QByteArray line = in.readLine().trimmed();
        if (!line.isEmpty())
            result.latencyUs.push_back(line.toLongLong());
    }
    return result;
}

// One settlement's amounts: paid from the card for every other one.
struct Settlement {
    QString card;
    double total = 0;
    bool fromCard = false;
};

Settlement nextSettlement(std::mt19937& random, int i) {
    return {cardOf(std::uniform_int_distribution<int>(0, kMembers - 1)(random)),
            std::uniform_int_distribution<int>(100, 30000)(random) / 100.0, i % 2 == 0};
}

// Runs inside a worker process on its own connection to the copied shop, which is used as it is,
// without a schema upgrade.
WorkerResult runPosting(const QString& folder, int count, quint32 seed) {
    WorkerResult result;
    std::mt19937 random(seed);
    vd::DbConfig config = vd::DbConfig::sqlite(folder);
    config.upgradeSchema = false;
    vd::Database dm(config);
    const vd::FixedClock clock(kNow);
    // The parameter supplier always returns default PostingParameters.
    vd::SalePosting posting(dm, [] { return vd::PostingParameters{}; });
    result.startNs = nowNs();
    for (int i = 0; i < count; ++i) {
        const Settlement s = nextSettlement(random, i);
        vd::SaleRequest request;
        request.card = s.card;
        // Paid in full: the paid amount equals the total.
        request.total = request.paid = s.total;
        request.points = vd::salePoints(s.total, 10);
        request.payment = s.fromCard ? vd::PaymentMethod::CardBalance : vd::PaymentMethod::Cash;
        request.lines = {{QStringLiteral("P001"), QStringLiteral("洗发护理"), QStringLiteral("38"),
                          QStringLiteral("1"), QString()}};
        // The timer spans the whole post call, so time spent waiting for another counter's lock is
        // part of the latency.
        const Clock::time_point start = Clock::now();
        bool done = false;
        // A DbError counts as a failed settlement instead of ending the worker, and its latency is
        // still recorded.
        try {
            done = posting.post(request, clock).done;
        } catch (const vd::DbError&) {
        }
        result.latencyUs.push_back(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
        if (!done)
            ++result.failed;
    }
    result.endNs = nowNs();
    return result;
}

// The same settlement through the bare sqlite3 API: the same statements in
// the same order in one BEGIN IMMEDIATE transaction, the standard busy
// handler with the same 30 s, the whole transaction run again on SQLITE_BUSY.
class RawSettlement {
public:
    explicit RawSettlement(const QString& file) {
        sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        // A statement that meets a lock retries for up to 30,000 ms before returning SQLITE_BUSY.
        sqlite3_busy_timeout(db_, 30000);
        // In WAL mode readers do not block the writer; synchronous=FULL makes every commit sync
        // the log to disk.
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        // BEGIN IMMEDIATE takes the write lock at the start, so two counters cannot both read the
        // same last serial number. A busy lock surfaces here, before any work is done.
        begin_ = prepare("BEGIN IMMEDIATE");
        commit_ = prepare("COMMIT");
        rollback_ = prepare("ROLLBACK");
        // Finds the day's highest serial. The first 10 characters are the day prefix and the rest
        // compares as an integer, so "...BH10" sorts after "...BH9"; id breaks ties.
        serial_ = prepare("SELECT lsh FROM dindang WHERE substr(lsh, 1, 10) = ? "
                          "ORDER BY CAST(substr(lsh, 11) AS INTEGER) DESC, id DESC LIMIT 1");
        member_ = prepare("SELECT id, cardnum, name, memdeji, statu, isen, outdate, yuer, paycount, jifen, "
                          "tuiper, dem FROM member WHERE cardnum = ? ORDER BY id LIMIT 1");
        order_ = prepare("INSERT INTO dindang (lsh, cardnum, memname, py, xflx, buytime, willpay, dopay, "
                         "youhuiquan, getjifen, paywhat, dem) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        line_ = prepare(
            "INSERT INTO buydemo (lsh, bm, canping, danjia, mynum, dem, da) VALUES (?, ?, ?, ?, ?, ?, ?)");
        update_ = prepare("UPDATE member SET jifen = ?, paycount = ?, yuer = ? WHERE id = ?");
        points_ = prepare("INSERT INTO mingxi (cardnum, lsh, chgdate, oldnum, chgnum, endnum, dem, type) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    }
    // Every prepared statement is finalized before the connection is closed.
    ~RawSettlement() {
        for (sqlite3_stmt* s :
             {begin_, commit_, rollback_, serial_, member_, order_, line_, update_, points_})
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    // Reruns the whole transaction while the failure is a busy error. Any other failure, such as
    // an unknown card or too small a balance, is rolled back and reported as failed.
    bool settle(const Settlement& s) {
        for (;;) {
            const int rc = attempt(s);
            if (rc == SQLITE_DONE)
                return true;
            // Rolling back after any failed attempt ends the open transaction before the next
            // BEGIN; when none is open, the ROLLBACK just returns an error.
            step(rollback_);
            // The low byte holds the primary result code, so extended codes such as
            // SQLITE_BUSY_SNAPSHOT also count as busy and are retried.
            if ((rc & 0xff) != SQLITE_BUSY)
                return false;
        }
    }

private:
    // A failed prepare prints SQLite's message to stderr and returns a null statement.
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(db_));
        return statement;
    }
    // Resets straight after the step so the statement is ready for its next use; meant for
    // statements whose result rows are not read.
    static int step(sqlite3_stmt* statement) {
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        return rc;
    }
    static void text(sqlite3_stmt* statement, int index, const QByteArray& value) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary QByteArray may be destroyed
        // right after the call.
        sqlite3_bind_text(statement, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }

    // Returns SQLITE_DONE only when all five statements and the COMMIT succeeded. Otherwise it
    // returns the failing code, or SQLITE_ERROR for an unknown card or too small a balance, with
    // the transaction left open for settle to roll back.
    int attempt(const Settlement& s) {
        if (int rc = step(begin_); rc != SQLITE_DONE)
            return rc;
        const QByteArray day = "20241230BH";
        text(serial_, 1, day);
        // When the day has no serial yet, the counter starts at 1.
        qint64 counter = 1;
        int rc = sqlite3_step(serial_);
        // Example: a latest serial "20241230BH41" gives "41" after the 10-character prefix, so the
        // counter becomes 42.
        if (rc == SQLITE_ROW)
            counter = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(serial_, 0)))
                          .mid(10)
                          .toLongLong() +
                      1;
        sqlite3_reset(serial_);
        // The step result is checked only after the reset, so the statement is reset even when the
        // step failed.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return rc;
        const QByteArray lsh = day + QByteArray::number(counter);

        const QByteArray card = s.card.toUtf8();
        text(member_, 1, card);
        // An unknown card fails the settlement, and the failure is not retried.
        if (sqlite3_step(member_) != SQLITE_ROW) {
            sqlite3_reset(member_);
            return SQLITE_ERROR;
        }
        // Column indexes follow the SELECT list: 0 id, 2 name, 3 memdeji, 7 yuer, 8 paycount, 9
        // jifen.
        const qint64 id = sqlite3_column_int64(member_, 0);
        const QByteArray name(reinterpret_cast<const char*>(sqlite3_column_text(member_, 2)));
        const QByteArray level(reinterpret_cast<const char*>(sqlite3_column_text(member_, 3)));
        const double balance = sqlite3_column_double(member_, 7);
        const double paycount = sqlite3_column_double(member_, 8);
        const double jifen = sqlite3_column_double(member_, 9);
        sqlite3_reset(member_);
        // A card payment above the balance is refused; cash payments are not checked against the
        // balance.
        if (s.fromCard && s.total > balance)
            return SQLITE_ERROR;

        const QByteArray time = "2024-12-30 12:00:00";
        // One point per 10 of the amount, rounded to the nearest whole: 125.50 gives round(12.55)
        // = 13 points.
        const double points = std::round(s.total / 10);
        text(order_, 1, lsh);
        text(order_, 2, card);
        text(order_, 3, name);
        text(order_, 4, "gk");
        text(order_, 5, level);
        text(order_, 6, time);
        sqlite3_bind_double(order_, 7, s.total);
        sqlite3_bind_double(order_, 8, s.total);
        sqlite3_bind_double(order_, 9, 0);
        sqlite3_bind_double(order_, 10, points);
        text(order_, 11, s.fromCard ? "卡内余额支付" : "现金支付");
        text(order_, 12, "");
        if (rc = step(order_); rc != SQLITE_DONE)
            return rc;
        text(line_, 1, lsh);
        text(line_, 2, "P001");
        text(line_, 3, "洗发护理");
        text(line_, 4, "38");
        text(line_, 5, "1");
        text(line_, 6, "");
        text(line_, 7, "2024-12-30 00:00:00");
        if (rc = step(line_); rc != SQLITE_DONE)
            return rc;
        // Writes back the points, the running total spent and, for card payments only, the
        // balance, with the money figures rounded to two decimals: 1000000 less 125.5 gives
        // 999874.5.
        sqlite3_bind_double(update_, 1, jifen + points);
        sqlite3_bind_double(update_, 2, std::round((paycount + s.total) * 100) / 100);
        sqlite3_bind_double(update_, 3, s.fromCard ? std::round((balance - s.total) * 100) / 100 : balance);
        sqlite3_bind_int64(update_, 4, id);
        if (rc = step(update_); rc != SQLITE_DONE)
            return rc;
        text(points_, 1, card);
        text(points_, 2, lsh);
        text(points_, 3, time);
        sqlite3_bind_double(points_, 4, jifen);
        sqlite3_bind_double(points_, 5, points);
        sqlite3_bind_double(points_, 6, jifen + points);
        // The description combines the serial number, the amount paid and the points earned.
        text(points_, 7,
             "订单号:" + lsh + " 消费实付" + QByteArray::number(s.total) + "元，获得积分" +
                 QByteArray::number(points));
        sqlite3_bind_int(points_, 8, 1);
        if (rc = step(points_); rc != SQLITE_DONE)
            return rc;
        // Returns COMMIT's result. A busy commit is rerun from BEGIN by settle.
        return step(commit_);
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* serial_ = nullptr;
    sqlite3_stmt* member_ = nullptr;
    sqlite3_stmt* order_ = nullptr;
    sqlite3_stmt* line_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    sqlite3_stmt* points_ = nullptr;
};

// Mirrors runPosting on the raw class, with the same seed, the same settlement sequence and the
// same timing around each settlement.
WorkerResult runRaw(const QString& folder, int count, quint32 seed) {
    WorkerResult result;
    std::mt19937 random(seed);
    // Opens syslib.db directly inside the copied folder.
    RawSettlement raw(QDir(folder).filePath(QStringLiteral("syslib.db")));
    result.startNs = nowNs();
    for (int i = 0; i < count; ++i) {
        const Settlement s = nextSettlement(random, i);
        const Clock::time_point start = Clock::now();
        const bool done = raw.settle(s);
        result.latencyUs.push_back(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
        if (!done)
            ++result.failed;
    }
    result.endNs = nowNs();
    return result;
}

// A shop of kMembers members with a large balance each, closed (checkpointed) so that its files can be
// copied.
void makeShop(const QString& folder) {
    // Builds the shop through the program's own Database, so the tables are the program's, with
    // every insert in one transaction. The balance of 1000000 covers even four processes times 200
    // card payments of at most 300 each (240,000) landing on one member.
    vd::Database dm(vd::DbConfig::sqlite(folder));
    vd::Transaction tx(dm);
    for (int i = 0; i < kMembers; ++i)
        dm.exec(
            QStringLiteral("INSERT INTO member (cardnum, name, memdeji, statu, isen, yuer, paycount, jifen, "
                           "tuiper, dem) VALUES (?, '顾客', '普通会员', 0, 0, 1000000, 0, 0, '', '')"),
            {cardOf(i)});
    tx.commit();
}

// One row of the table: counts summed over all processes, then throughput and latency figures in
// milliseconds.
struct Figures {
    int settlements = 0;
    int failed = 0;
    double perSecond = 0;
    double medianMs = 0;
    double p99Ms = 0;
    double worstMs = 0;
};

// Each call copies the untouched shop into a fresh temporary directory, so every run starts from
// the same data. The workers are this same executable started with --worker, and all of them wait
// for a start file before timing begins.
Figures measure(const QString& shop, const QString& kind, int processes, int count) {
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("syslib"));
    QDir().mkpath(folder);
    // Only the two .db files are copied into the run's folder.
    for (const char* file : {"syslib.db", "piclib.db"})
        QFile::copy(QDir(shop).filePath(QString::fromLatin1(file)),
                    QDir(folder).filePath(QString::fromLatin1(file)));
    const QString startFile = QDir(dir.path()).filePath(QStringLiteral("start"));

    std::vector<std::unique_ptr<QProcess>> workers;
    for (int p = 0; p < processes; ++p) {
        auto worker = std::make_unique<QProcess>();
        worker->setProcessChannelMode(QProcess::ForwardedChannels);
        // Arguments: --worker, the kind, the folder, the count, the seed p + 1 (so each counter
        // draws different settlements), the start file and this worker's result file.
        worker->start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--worker"), kind, folder, QString::number(count),
                       QString::number(p + 1), startFile,
                       QDir(dir.path()).filePath(QStringLiteral("result%1").arg(p))});
        worker->waitForStarted();
        workers.push_back(std::move(worker));
    }
    QThread::msleep(300); // every worker has opened the shop
    // Creating the empty start file releases every waiting worker at once.
    QFile(startFile).open(QIODevice::WriteOnly);
    for (auto& worker : workers)
        worker->waitForFinished(-1);

    Figures f;
    std::vector<qint64> latencies;
    // Throughput is measured from the earliest worker start to the latest worker end.
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 last = 0;
    for (int p = 0; p < processes; ++p) {
        const WorkerResult r = readResult(QDir(dir.path()).filePath(QStringLiteral("result%1").arg(p)));
        first = std::min(first, r.startNs);
        last = std::max(last, r.endNs);
        f.failed += r.failed;
        latencies.insert(latencies.end(), r.latencyUs.begin(), r.latencyUs.end());
    }
    std::sort(latencies.begin(), latencies.end());
    f.settlements = int(latencies.size());
    // With no latencies, or no positive time span, the rates and quantiles stay at zero and print
    // as 0.
    if (latencies.empty() || last <= first)
        return f;
    const auto at = [&](double q) {
        // The index is truncated, with no interpolation: with 1600 latencies, q = 0.99 gives
        // floor(0.99 × 1599) = 1583.
        return double(latencies[std::size_t(q * double(latencies.size() - 1))]) / 1000;
    };
    // Only completed settlements count toward throughput, e.g. 1600 done in 8 s gives 200 per
    // second.
    f.perSecond = double(f.settlements - f.failed) / (double(last - first) / 1e9);
    f.medianMs = at(0.5);
    f.p99Ms = at(0.99);
    f.worstMs = double(latencies.back()) / 1000;
    return f;
}

// The columns line up with the header printed in main.
void print(const char* name, int processes, const Figures& f) {
    std::printf("%-12s %9d %12d %10.1f %10.2f %10.2f %10.1f %7d\n", name, processes, f.settlements,
                f.perSecond, f.medianMs, f.p99Ms, f.worstMs, f.failed);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // A worker call has exactly eight arguments, the program path included; any other command line
    // runs the parent.
    if (args.value(1) == QLatin1String("--worker") && args.size() == 8) {
        const QString folder = args.at(3);
        const int count = args.at(4).toInt();
        const quint32 seed = args.at(5).toUInt();
        // Polls every 200 µs until the parent creates the start file.
        while (!QFile::exists(args.at(6)))
            QThread::usleep(200);
        // Any kind other than "raw" runs the program's sale posting.
        const WorkerResult result = args.at(2) == QLatin1String("raw") ? runRaw(folder, count, seed)
                                                                       : runPosting(folder, count, seed);
        writeResult(args.at(7), result);
        return 0;
    }
    const int countIndex = int(args.indexOf(QStringLiteral("--count")));
    // Without --count the default is 400. A --count given as the last argument reads an empty
    // value, which toInt turns into 0.
    const int count = countIndex > 0 ? args.value(countIndex + 1).toInt() : 400;

    // QTemporaryDir replaces XXXXXX with a unique suffix and removes the directory, shop included,
    // when shopDir goes out of scope.
    QTemporaryDir shopDir(QDir(QDir::tempPath()).filePath(QStringLiteral("vipdesk-settle-XXXXXX")));
    const QString shop = QDir(shopDir.path()).filePath(QStringLiteral("syslib"));
    makeShop(shop);
    std::printf("Settlements at synchronous=FULL, %d per process, in %s\n\n", count,
                qPrintable(shopDir.path()));
    std::printf("%-12s %9s %12s %10s %10s %10s %10s %7s\n", "", "processes", "settlements", "per second",
                "median ms", "p99 ms", "worst ms", "failed");
    // For each process count, the posting runs first and then raw, each on its own fresh copy of
    // the shop.
    for (int processes : {1, 4}) {
        const Figures ours = measure(shop, QStringLiteral("posting"), processes, count);
        const Figures raw = measure(shop, QStringLiteral("raw"), processes, count);
        print("posting", processes, ours);
        print("raw sqlite3", processes, raw);
        // A throughput ratio above 1 means the posting settled faster, while latency ratios above
        // 1 mean it was slower. A zero raw figure prints 0 instead of dividing by zero.
        std::printf("%-12s %9d   throughput %.2f of raw, p99 %.2f x raw, median %.2f x raw\n\n", "ratio",
                    processes, raw.perSecond > 0 ? ours.perSecond / raw.perSecond : 0.0,
                    raw.p99Ms > 0 ? ours.p99Ms / raw.p99Ms : 0.0,
                    raw.medianMs > 0 ? ours.medianMs / raw.medianMs : 0.0);
    }
    return 0;
}
