#include "admin/database_maintenance.h"

#include "data/data_module.h"
#include "data/db_backup.h"
#include "data/schema.h"

#include <QDir>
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
    const QFileInfo info(backupFile);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".piclib.db"));
}

MaintenanceOutcome DatabaseBackup::backup(const QString& target) {
    if (!dm_.dialect().isSqlite())
        return {false, serverText()};
    QString why;
    if (!backupDatabase(dm_, target, &why) || !backupDatabase(dm_, pictureFileName(target), &why, Db::Pic))
        return {false, QStringLiteral("数据库备份失败：") + why};
    return {true, QStringLiteral("备份完毕")};
}

MaintenanceOutcome DatabaseBackup::restore(const QString& candidate, const QDateTime& now) {
    if (!dm_.dialect().isSqlite())
        return {false, serverText()};
    const QString problem = restoreProblem(dm_, candidate);
    if (!problem.isEmpty()) {
        qWarning("Restore refused: %s", qPrintable(problem));
        return {false, QStringLiteral("选择的数据库有错，请重新选择")};
    }
    // The live data is kept in syslib/ first, whatever happens next.
    const QString safety = QFileInfo(dm_.config().mainFile)
                               .dir()
                               .filePath(now.toString(QStringLiteral("'恢复前'yyyy-MM-dd(HH-mm-ss)'.db'")));
    QString why;
    if (!backupDatabase(dm_, safety, &why))
        return {false, QStringLiteral("数据库备份失败：") + why};
    if (!restoreDatabase(dm_, candidate, &why))
        return {false, QStringLiteral("数据库恢复失败：") + why};
    try {
        if (afterReplace_)
            afterReplace_();
        schema::upgrade(dm_);
    } catch (...) {
        QString back;
        if (!restoreDatabase(dm_, safety, &back))
            qWarning("Restore: putting the live data back failed: %s", qPrintable(back));
        throw;
    }
    return {true, QStringLiteral("恢复完毕，请退出系统重新登陆")};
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
