#include "util/desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace vd {

QString tempFolder() {
    QString folder = QDir::tempPath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

void createSubfolder(const QString& folder, const QString& name) {
    const QDir parent(folder);
    const QStringList entries =
        parent.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    if (entries.contains(name, Qt::CaseSensitive))
        return;
    parent.mkdir(name); // a failure shows when the folder is used
}

void waitWithEvents(int milliseconds) {
    if (milliseconds <= 0)
        return;
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
        return;
    }
    // A local event loop instead of polling: the application stays responsive and
    // the processor stays idle. The timer may fire a little early, hence the loop.
    QElapsedTimer clock;
    clock.start();
    for (qint64 left = milliseconds; left > 0; left = milliseconds - clock.elapsed()) {
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace vd
