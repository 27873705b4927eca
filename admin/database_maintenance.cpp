#include "admin/database_maintenance.h"

#include "data/data_module.h"
#include "data/db_backup.h"
#include "data/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    if (!dm_.dialect().isSqlite())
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
    if (!dm_.dialect().isSqlite())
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

const std::vector<HistoryClearing::Step>& HistoryClearing::steps() {
    static const std::vector<Step> list{
        {"buydemo", "会员交易明细", "lsh IN (SELECT lsh FROM dindang WHERE buytime < ?)"},
        {"dindang", "会员交易记录", "buytime < ?"},
        {"inpay", "会员冲值记录", "mytime < ?"},
        {"getlpminxi", "会员兑换明细", "lsh IN (SELECT lsh FROM getliping WHERE gettime < ?)"},
        {"getliping", "会员兑换记录", "gettime < ?"},
        {"mingxi", "会员积分记录", "chgdate < ?"},
        {"undolog", "会员撤单记录", "undotime < ?"},
    };
    return list;
}

int HistoryClearing::Counts::total() const {
    int sum = 0;
    for (const auto& [table, rows] : deleted)
        sum += rows;
    return sum;
}

HistoryClearing::HistoryClearing(Database& dm) : dm_(dm) {}

HistoryClearing::Counts HistoryClearing::clear(const QDateTime& before,
                                               const std::function<void(int, int)>& progress) {
    const QVariant moment = toDbValue(before);
    const int total = int(steps().size());
    return retryWrites(dm_, [&] {
        Counts counts;
        Transaction tx(dm_);
        int done = 0;
        for (const Step& step : steps()) {
            const QString table = QString::fromLatin1(step.table);
            if (table == QLatin1String("mingxi")) {
                // Each member's latest row before the moment becomes the start of
                // what remains: it carries the points reached so far.
                dm_.exec(QStringLiteral(
                             "UPDATE mingxi SET oldnum = 0, chgnum = endnum, lsh = '', dem = ? "
                             "WHERE id IN (SELECT max(id) FROM mingxi WHERE chgdate < ? GROUP BY cardnum)"),
                         {QStringLiteral("清理前积分结转"), moment});
            }
            QString condition = QString::fromLatin1(step.condition);
            if (table == QLatin1String("mingxi"))
                condition += QStringLiteral(" AND id NOT IN (SELECT max(id) FROM mingxi WHERE chgdate < ? "
                                            "GROUP BY cardnum)");
            Params params = table == QLatin1String("mingxi") ? Params{moment, moment} : Params{moment};
            const int rows =
                dm_.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, condition), params);
            counts.deleted.emplace_back(QString::fromUtf8(step.label), rows);
            if (progress)
                progress(++done, total);
        }
        tx.commit();
        return counts;
    });
}

QString HistoryClearing::report(const Counts& counts) {
    QStringList lines{QStringLiteral("数据清理完毕，共清理 %1 条记录：").arg(counts.total())};
    for (const auto& [label, rows] : counts.deleted)
        lines << QStringLiteral("%1 %2 条").arg(label).arg(rows);
    return lines.join(QLatin1Char('\n'));
}

} // namespace vd
