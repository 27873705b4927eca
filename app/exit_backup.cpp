/*
 * Runs the backup taken when the main window closes. exitBackup holds the decision steps: switched
 * off, asking the operator, checking the folder, then copying through the copier it is given.
 * runExitBackup reads those options from the system parameters and supplies a copier that calls
 * backupShop. Every failure is shown to the operator, and an empty text is returned.
 */
#include "exit_backup.h"

#include "data/data_module.h"
#include "data/db_backup.h"
#include "data/settings.h"
#include "util/clock.h"
#include "util/prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vd {

QString exitBackupFileName(const QDateTime& moment) {
    const QDate d = moment.date();
    const QTime t = moment.time();
    // Each number is inserted unpadded, so the name is only unique to the second: two exits in the
    // same second produce the same name.
    return QStringLiteral("%1-%2-%3(%4-%5-%6).db")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

QString exitBackup(const ExitBackupOptions& options, Prompter& prompter, const QDateTime& now,
                   const DatabaseCopier& copy) {
    if (!options.mdbback)
        return {};
    // Whether the operator was asked decides the folder message: choose again, or go to the system
    // settings.
    const bool asked = options.showtip;
    if (asked && !prompter.confirm(QStringLiteral("信息提示"), QStringLiteral("是否进行自动备份数据库?")))
        return {};
    const QString folder = options.path.trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        prompter.info(asked ? QStringLiteral("你所选择的目录不存在请重新选择一下存放路径")
                            : QStringLiteral("你所选择的目录不存在请到系统设置中重新选择"));
        return {};
    }
    // Lets the window repaint around the blocking copy.
    QCoreApplication::processEvents();
    const QString target = QDir(folder).filePath(exitBackupFileName(now));
    QString error;
    if (!copy(target, &error)) {
        prompter.error(QStringLiteral("数据库自动备份失败：%1").arg(error));
        return {};
    }
    QCoreApplication::processEvents();
    return target;
}

void runExitBackup(Database& dm, Prompter& prompter, const Clock& clock) {
    // Without database files, for example on a shared server, nothing is copied.
    if (!dm.dialect().hasDatabaseFiles())
        return;
    using settings::SystemParameters;
    ExitBackupOptions options;
    options.mdbback = SystemParameters::mdbback();
    options.showtip = SystemParameters::showtip();
    options.path = SystemParameters::path();
    exitBackup(options, prompter, clock.now(),
               [&dm](const QString& target, QString* error) { return backupShop(dm, target, error); });
}

} // namespace vd
