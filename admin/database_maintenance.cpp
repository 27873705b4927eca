#include "admin/database_maintenance.h"

#include "data/data_module.h"
#include "data/db_backup.h"
#include "data/record_deletion.h"
#include "data/schema.h"
#include "util/clock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace vd {

DatabaseBackup::DatabaseBackup(Database& dm) : dm_(dm) {}

QString DatabaseBackup::serverText() {
    return QStringLiteral("数据库位于服务器上，请使用服务器的备份功能");
}

QString DatabaseBackup::backupFileName(const QString& folder, const QDate& day) {
    return QDir(folder).filePath(day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".db"));
}

QString DatabaseBackup::pictureFileName(const QString& backupFile) {
    return pictureBackupName(backupFile);
}

MaintenanceOutcome DatabaseBackup::backup(const QString& target) {
    if (!dm_.dialect().hasDatabaseFiles())
        return {false, serverText()};
    QString why;
    if (!backupShop(dm_, target, &why))
        return {false, QStringLiteral("数据库备份失败：") + why};
    return {true, QStringLiteral("备份完毕")};
}

namespace {

// Removes the work copies of a restore on every way out.
class WorkFiles {
public:
    explicit WorkFiles(QStringList files) : files_(std::move(files)) {}
    ~WorkFiles() {
        for (const QString& file : files_)
            QFile::remove(file);
    }
    WorkFiles(const WorkFiles&) = delete;
    WorkFiles& operator=(const WorkFiles&) = delete;

private:
    QStringList files_;
};

const QString kSafetyPrefix = QStringLiteral("恢复前");

} // namespace

MaintenanceOutcome DatabaseBackup::restore(const QString& candidate, const QDateTime& now) {
    if (!dm_.dialect().hasDatabaseFiles())
        return {false, serverText()};
    const QDir syslib = QFileInfo(dm_.config().mainFile).dir();
    const QString work = syslib.filePath(QStringLiteral("restore.db.part"));
    const QString pictureWork = syslib.filePath(QStringLiteral("restore.piclib.db.part"));
    const WorkFiles cleanup({work, pictureWork});
    const auto notReady = [](const RestorePreparation& preparation) -> MaintenanceOutcome {
        qWarning("Restore refused: %s", qPrintable(preparation.text));
        if (preparation.outcome == RestorePreparation::Outcome::Unfit)
            return {false, QStringLiteral("选择的数据库有错，请重新选择\n") + preparation.text};
        return {false, QStringLiteral("数据库恢复失败：") + preparation.text};
    };

    const RestorePreparation main =
        prepareRestore(dm_, Db::Main, candidate, work, QStringLiteral("备份文件"));
    if (!main.ready())
        return notReady(main);
    // The photos come back with the data when their copy lies beside the file.
    const QString pictures = pictureFileName(candidate);
    const bool withPictures = QFileInfo(pictures).isFile();
    if (withPictures) {
        const RestorePreparation photos =
            prepareRestore(dm_, Db::Pic, pictures, pictureWork,
                           QStringLiteral("照片文件 %1 ").arg(QDir::toNativeSeparators(pictures)));
        if (!photos.ready())
            return notReady(photos);
    }

    // The live data is kept in syslib/ first, whatever happens next.
    const QString safety = syslib.filePath(now.toString(QStringLiteral("'恢复前'yyyy-MM-dd(HH-mm-ss)'.db'")));
    QString why;
    if (!backupDatabase(dm_, safety, &why) ||
        (withPictures && !backupDatabase(dm_, pictureFileName(safety), &why, Db::Pic)))
        return {false, QStringLiteral("数据库备份失败：") + why};
    const auto putBack = [&](Db db) {
        QString back;
        if (!restoreDatabase(dm_, db == Db::Main ? safety : pictureFileName(safety), &back, db))
            qWarning("Restore: putting the live data back failed: %s", qPrintable(back));
    };
    if (!restoreDatabase(dm_, work, &why))
        return {false, QStringLiteral("数据库恢复失败：") + why};
    if (withPictures && !restoreDatabase(dm_, pictureWork, &why, Db::Pic)) {
        putBack(Db::Main);
        return {false, QStringLiteral("数据库恢复失败：") + why};
    }
    try {
        if (afterReplace_)
            afterReplace_();
        schema::upgrade(dm_);
        schema::renewOwnObjects(dm_);
    } catch (...) {
        putBack(Db::Main);
        if (withPictures)
            putBack(Db::Pic);
        throw;
    }
    QString message = QStringLiteral("恢复完毕，请退出系统重新登陆");
    if (!withPictures)
        message +=
            QStringLiteral("\n备份文件旁没有会员照片文件 %1，会员照片和礼品图片没有恢复，仍是恢复前的。")
                .arg(QDir::toNativeSeparators(pictures));
    return {true, message};
}

DatabaseBackup::SafetyCopies DatabaseBackup::safetyCopies(const QString& folder) {
    SafetyCopies copies;
    const QDir dir(folder);
    for (const QFileInfo& file : dir.entryInfoList({kSafetyPrefix + QStringLiteral("*.db")}, QDir::Files)) {
        copies.bytes += file.size();
        if (!file.fileName().endsWith(QLatin1String(".piclib.db")))
            ++copies.count;
    }
    return copies;
}

QString DatabaseBackup::SafetyCopies::text() const {
    if (count == 0 && bytes == 0)
        return QStringLiteral("恢复前保留的数据库副本：没有");
    const double megabytes = double(bytes) / (1024.0 * 1024.0);
    const QString size = megabytes >= 1024 ? QStringLiteral("%1 GB").arg(megabytes / 1024.0, 0, 'f', 1)
                                           : QStringLiteral("%1 MB").arg(megabytes, 0, 'f', 1);
    return QStringLiteral("恢复前保留的数据库副本：%1 份，共 %2（在 syslib 文件夹中，文件名以“恢复前”开头，"
                          "确认不再需要后可以删除）")
        .arg(count)
        .arg(size);
}

// --- clearing --------------------------------------------------------------

namespace {

// Serialises the batches of two programs clearing the same PostgreSQL database.
constexpr qint64 kClearingLockKey = 0x5644'0021;

const HistoryClearing::Chain kPointsChain{"mingxi", "chgdate", "cardnum", "oldnum",        "chgnum",
                                          "endnum", "lsh",     "dem",     "清理前积分结转"};
// The balance history: the carried row's kind says so, its remark is blanked.
const HistoryClearing::Chain kBalanceChain{"yuerminxi", "chgdate", "cardnum", "oldnum",         "chgnum",
                                           "endnum",    "lsh",     "kind",    "清理前余额结转", "dem"};

const Clock& systemClock() {
    static const SystemClock clock;
    return clock;
}

QString latin(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

const std::vector<HistoryClearing::Step>& HistoryClearing::steps() {
    static const std::vector<Step> list{
        {"dindang", "会员交易记录", "buytime", "buydemo", "会员交易明细"},
        {"inpay", "会员冲值记录", "mytime"},
        {"getliping", "会员兑换记录", "gettime", "getlpminxi", "会员兑换明细"},
        {"mingxi", "会员积分记录", "chgdate", nullptr, nullptr, &kPointsChain},
        {"yuerminxi", "会员余额记录", "chgdate", nullptr, nullptr, &kBalanceChain},
        {"undolog", "会员撤单记录", "undotime"},
    };
    return list;
}

int HistoryClearing::Counts::total() const {
    int sum = 0;
    for (const auto& [table, rows] : deleted)
        sum += rows;
    return sum;
}

// What one batch did.
struct HistoryClearing::Batch {
    int units = 0;   // records, or cards of a running history: what the batch size counts
    int handled = 0; // rows done, for the progress
    int records = 0; // rows deleted from the step's table
    int lines = 0;   // rows deleted from its lines' table
    QString mark;    // a running history: ">" and the last card done
};

// One clearing of `clearlog` being carried out.
struct HistoryClearing::Run {
    qint64 id = 0;
    QVariant moment; // as the database compares it
    QString step;    // the table of the step under way
    QString mark;    // how far that step got (see clearChain())
    Counts* counts = nullptr;
    const std::function<void(int, int)>* progress = nullptr;
    int done = 0;
    int total = 0;
};

HistoryClearing::HistoryClearing(Database& dm) : HistoryClearing(dm, systemClock()) {}

HistoryClearing::HistoryClearing(Database& dm, const Clock& clock) : dm_(dm), clock_(clock) {}

std::optional<QDateTime> HistoryClearing::pending() {
    const auto row =
        dm_.selectOne(QStringLiteral("SELECT upto FROM clearlog WHERE finished IS NULL ORDER BY id"));
    if (!row)
        return std::nullopt;
    return row->time(QStringLiteral("upto"));
}

HistoryClearing::Counts HistoryClearing::clear(const QDateTime& before,
                                               const std::function<void(int, int)>& progress) {
    Counts counts;
    for (const Step& step : steps()) {
        if (step.lines)
            counts.deleted.emplace_back(QString::fromUtf8(step.linesLabel), 0);
        counts.deleted.emplace_back(QString::fromUtf8(step.label), 0);
    }
    longestBatch_ = std::chrono::milliseconds(0);

    // A clearing that was cut short is finished first: its operator asked for it.
    QDateTime reached;
    for (const Row& row : dm_.select(QStringLiteral(
             "SELECT id, upto, step, mark FROM clearlog WHERE finished IS NULL ORDER BY id"))) {
        Run earlier;
        earlier.id = row.integer(QStringLiteral("id"));
        const QDateTime upto = row.time(QStringLiteral("upto"));
        earlier.moment = toDbValue(upto);
        earlier.step = row.text(QStringLiteral("step"));
        earlier.mark = row.text(QStringLiteral("mark"));
        earlier.counts = &counts;
        earlier.progress = &progress;
        run(earlier);
        if (!reached.isValid() || upto > reached)
            reached = upto;
    }
    if (reached.isValid() && reached >= before)
        return counts;

    Run asked;
    asked.moment = toDbValue(before);
    asked.step = latin(steps().front().table);
    asked.counts = &counts;
    asked.progress = &progress;
    asked.id = retryWrites(dm_, [&] {
        Transaction tx(dm_);
        const qint64 id = dm_.insert(QStringLiteral("clearlog"), {{QStringLiteral("upto"), before},
                                                                  {QStringLiteral("started"), clock_.now()},
                                                                  {QStringLiteral("step"), asked.step},
                                                                  {QStringLiteral("mark"), QString()}});
        tx.commit();
        return id;
    });
    run(asked);
    return counts;
}

void HistoryClearing::run(Run& r) {
    const std::vector<Step>& all = steps();
    auto from = std::find_if(all.begin(), all.end(), [&](const Step& s) { return r.step == latin(s.table); });
    if (from == all.end()) {
        // A step this program does not know (or none): everything once more.
        from = all.begin();
        r.mark.clear();
    }
    r.done = 0;
    r.total = 0;
    for (auto it = from; it != all.end(); ++it)
        r.total += dm_.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 < ?")
                                  .arg(latin(it->table), latin(it->time)),
                              {r.moment})
                       .toInt();

    using std::chrono::milliseconds;
    for (auto it = from; it != all.end(); ++it) {
        const Step& step = *it;
        const auto next = std::next(it);
        const QString nextStep = next == all.end() ? QString() : latin(next->table);
        int limit = std::clamp(batching_.firstRows, 1, std::max(1, batching_.maxRows));
        for (;;) {
            milliseconds held{0};   // begin to end of commit
            milliseconds worked{0}; // without the commit, whose cost does not grow with the batch
            const Batch batch = retryWrites(dm_, [&] {
                Transaction tx(dm_);
                QElapsedTimer timer;
                timer.start();
                dm_.lockWriters(kClearingLockKey, dm_.config().lockWaitMs);
                Batch done = step.chain ? clearChain(r, step, limit) : clearRecords(r, step, limit);
                if (done.units > 0 && step.chain) {
                    remember(r, latin(step.table), done.mark);
                } else if (done.units == 0) {
                    // The step is over: the next one is under way from its start.
                    if (nextStep.isEmpty())
                        dm_.exec(QStringLiteral("UPDATE clearlog SET finished = ?, step = '', mark = '' "
                                                "WHERE id = ?"),
                                 {clock_.now(), r.id});
                    else
                        remember(r, nextStep, QString());
                }
                worked = milliseconds(timer.elapsed());
                tx.commit();
                held = milliseconds(timer.elapsed());
                return done;
            });
            longestBatch_ = std::max(longestBatch_, held);
            if (r.counts) {
                for (auto& [label, rows] : r.counts->deleted) {
                    if (label == QString::fromUtf8(step.label))
                        rows += batch.records;
                    else if (step.lines && label == QString::fromUtf8(step.linesLabel))
                        rows += batch.lines;
                }
            }
            if (batch.units == 0) {
                r.step = nextStep;
                r.mark.clear();
                break;
            }
            r.mark = batch.mark;
            r.done += batch.handled;
            if (r.progress && *r.progress)
                (*r.progress)(r.done, std::max(r.done, r.total));
            // Next batch sized for its work to take about the target time: the
            // commit (a flush to disk) is left out, or a slow disk would shrink
            // the batches until flushing was all they did.
            const double target = double(batching_.target.count());
            const double took = std::max(1.0, double(worked.count()));
            const double factor = std::clamp(target / took, 0.25, 2.0);
            limit = std::clamp(int(limit * factor), 1, std::max(1, batching_.maxRows));
        }
    }
}

// The oldest `limit` records before the moment, in the order of their time and
// then `id` (so that a batch stays as small as asked even when thousands of
// records share one time), with their lines: the lines go with exactly the
// records deleted.
HistoryClearing::Batch HistoryClearing::clearRecords(Run& r, const Step& step, int limit) {
    const QString table = latin(step.table);
    const QString time = latin(step.time);
    const auto last =
        dm_.selectOne(QStringLiteral("SELECT %1, id FROM %2 WHERE %1 < ? ORDER BY %1, id LIMIT 1 OFFSET ?")
                          .arg(time, table),
                      {r.moment, limit - 1});
    Batch batch;
    const auto erase = [&](const QString& condition, const Params& params) {
        if (!step.lines) {
            batch.records = dm_.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, condition), params);
        } else {
            const DeletedRows deleted =
                deleteRecordsWithLines(dm_, table, latin(step.lines), condition, params);
            batch.records = deleted.records;
            batch.lines = deleted.lines;
        }
    };
    if (last) {
        // Up to that one, which is before the moment: the index on the time
        // finds the range (one upper bound only, or SQLite may take the
        // moment's and read every record before it), `id` splits its last time.
        const QVariant lastTime = last->value(time);
        erase(QStringLiteral("%1 <= ? AND (%1 < ? OR id <= ?)").arg(time),
              {lastTime, lastTime, last->integer(QStringLiteral("id"))});
    }
    // Fewer records than asked are left (or a time that did not compare equal
    // to itself kept the bounded deletion from taking any): the rest at once,
    // so that a batch that deletes nothing means the step is over.
    if (batch.records == 0)
        erase(QStringLiteral("%1 < ?").arg(time), {r.moment});
    batch.units = batch.records;
    batch.handled = batch.records;
    return batch;
}

// The next `limit` cards (by card number, after the last one done) with rows
// before the moment: each card's latest such row becomes its carry-forward row
// and every row before it goes, in the same transaction, so that each card's
// history is whole after every batch. Running it again over a card that was
// done changes nothing. The step's mark is empty before its first batch, then
// ">" and the last card done (a card number may itself be empty).
HistoryClearing::Batch HistoryClearing::clearChain(Run& r, const Step& step, int limit) {
    const Chain& c = *step.chain;
    const QString table = latin(c.table);
    const QString time = latin(c.time);
    const QString card = latin(c.card);
    const bool started = r.mark.startsWith(QLatin1Char('>'));
    const QString after =
        started ? QStringLiteral("%1 > ?").arg(card) : QStringLiteral("%1 IS NOT NULL").arg(card);
    auto with = [&](QVariantList values) {
        if (started)
            values.prepend(r.mark.mid(1));
        return Params(values);
    };
    const auto cards =
        dm_.select(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3 AND %4 < ? ORDER BY %1 LIMIT ?")
                       .arg(card, table, after, time),
                   with({r.moment, limit}));
    Batch batch;
    if (cards.empty())
        return batch;
    const QString last = cards.back().text(card);
    const QString range = QStringLiteral("%1 AND %2 <= ?").arg(after, card);
    const QString blank = c.remark ? QStringLiteral(", %1 = ''").arg(latin(c.remark)) : QString();
    const int carried =
        dm_.exec(QStringLiteral("UPDATE %1 SET %2 = 0, %3 = %4, %5 = ''%10, %6 = ? WHERE id IN "
                                "(SELECT max(id) FROM %1 WHERE %7 AND %8 < ? GROUP BY %9)")
                     .arg(table, latin(c.start), latin(c.change), latin(c.end), latin(c.serial),
                          latin(c.note), range, time, card, blank),
                 [&] {
                     QVariantList values = with({last, r.moment}).positional();
                     values.prepend(QString::fromUtf8(c.noteText));
                     return Params(values);
                 }());
    // Every row of those cards before the carried one, found through the index
    // on card and id (the carried row is each card's latest before the moment).
    batch.records =
        dm_.exec(QStringLiteral("DELETE FROM %1 WHERE id IN (SELECT m.id FROM %1 m JOIN (SELECT %3 AS c, "
                                "max(id) AS keep FROM %1 WHERE %2 AND %4 < ? GROUP BY %3) k "
                                "ON m.%3 = k.c AND m.id < k.keep)")
                     .arg(table, range, card, time),
                 with({last, r.moment}));
    batch.units = int(cards.size());
    batch.handled = batch.records + carried;
    batch.mark = QLatin1Char('>') + last;
    return batch;
}

void HistoryClearing::remember(Run& r, const QString& step, const QString& mark) {
    dm_.exec(QStringLiteral("UPDATE clearlog SET step = ?, mark = ? WHERE id = ?"), {step, mark, r.id});
}

QString HistoryClearing::report(const Counts& counts) {
    QStringList lines{QStringLiteral("数据清理完毕，共清理 %1 条记录：").arg(counts.total())};
    for (const auto& [label, rows] : counts.deleted)
        lines << QStringLiteral("%1 %2 条").arg(label).arg(rows);
    return lines.join(QLatin1Char('\n'));
}

} // namespace vd
