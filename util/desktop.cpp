#include "util/desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace vd {

QString GetTempDirectory() {
    QString folder = QDir::tempPath();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

void mycreate(const QString& S, const QString& sub) {
    const QDir folder(S);
    const QStringList entries =
        folder.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    if (entries.contains(sub, Qt::CaseSensitive))
        return;
    folder.mkdir(sub); // a failure shows when the folder is used
}

void Delay(int MSecs) {
    if (MSecs <= 0)
        return;
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(MSecs));
        return;
    }
    // A local event loop instead of polling: the application stays responsive and
    // the processor stays idle. The timer may fire a little early, hence the loop.
    QElapsedTimer clock;
    clock.start();
    for (qint64 left = MSecs; left > 0; left = MSecs - clock.elapsed()) {
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace vd
