/*
 * Sends a finished ESC/POS byte stream to the receipt printer by the way given at construction: a
 * device file written without blocking, a TCP connection, or the system `lp` command fed raw.
 * send() refuses an empty address first, then picks the route. Each route turns every failure into
 * a sentence for the operator and returns empty on success. The device and network routes each
 * start one deadline and share it across opening, the status check and writing, so later waits get
 * only the time that is left.
 */
#include "sales/escpos_port.h"

#include "sales/escpos_writer.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTcpSocket>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vd {
namespace {

// The one time-out message for all three routes, so the operator reads the same words whether the
// device, the socket or lp stayed silent.
QString noAnswer(const QString& printer) {
    return QStringLiteral("小票打印机 %1 在3秒内没有响应，请检查打印机的电源、纸张和连线").arg(printer);
}

QString paperOut() {
    return QStringLiteral("小票打印机缺纸，请装好纸后重新打印");
}

// The C library's text for an errno value, read in the local 8-bit encoding.
QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes a file descriptor when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    // A failed open leaves -1 here, which is not closed, so every return in toDevice, including
    // those right after a failed open, leaves no descriptor open.
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Copying is deleted so that two objects can never close the same descriptor.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

EscPosPort::EscPosPort(Way way, QString address, int timeoutMs)
    : way_(way), address_(std::move(address)), timeoutMs_(timeoutMs) {}

QString EscPosPort::send(const QByteArray& bytes) const {
    // Checked before the way, so even the System way with no address gets this message rather than
    // the System refusal below.
    if (address_.trimmed().isEmpty())
        return QStringLiteral("尚未设置小票打印机的地址，请在“POS小票设定”中填写");
    switch (way_) {
    case Way::Device:
        return toDevice(bytes);
    case Way::Network:
        return toNetwork(bytes);
    case Way::Queue:
        return toQueue(bytes);
    case Way::System:
        // System falls out of the switch to the refusal below, as does any value not listed.
        break;
    }
    return QStringLiteral("小票打印方式为系统打印机，不能直接发送到小票打印机");
}

QString EscPosPort::toDevice(const QByteArray& bytes) const {
    const QString path = address_.trimmed();
    // Started before the open, so the open, the status query and every wait for room all share
    // this one time-out.
    const QDeadlineTimer deadline(timeoutMs_);
    // Never created: a device that is not there is a printer unplugged.
    const FileDescriptor fd(::open(path.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENODEV || error == ENXIO)
            return QStringLiteral("找不到小票打印机 %1，请检查打印机是否已连接并打开电源").arg(path);
        if (error == EACCES || error == EPERM)
            return QStringLiteral("没有权限使用小票打印机 %1，请让系统管理员把当前用户加入 lp 组").arg(path);
        if (error == EBUSY)
            return QStringLiteral("小票打印机 %1 正被其它程序使用，请稍后重新打印").arg(path);
        return QStringLiteral("无法打开小票打印机 %1：%2").arg(path, systemError(error));
    }
    // The printer's own report, where the driver gives one (usblp, parport).
    int status = 0;
    // A failing ioctl, from a driver without the status call, is ignored and the bytes are sent
    // anyway; only a successful answer with the paper-out bit stops the receipt.
    if (::ioctl(fd.get(), LPGETSTATUS, &status) == 0 && (status & LP_POUTPA))
        return paperOut();
    qsizetype sent = 0;
    // Writes until every byte is taken; a short write advances `sent` and goes round again. With
    // O_NONBLOCK, a full printer buffer shows up as EAGAIN instead of hanging the counter.
    while (sent < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.constData() + sent, std::size_t(bytes.size() - sent));
        if (n > 0) {
            sent += n;
            continue;
        }
        const int error = errno;
        // A signal cut the write short before anything went; try again at once.
        if (n < 0 && error == EINTR)
            continue;
        // A return of 0 also skips this branch and reaches the wait below, as EAGAIN does.
        if (n < 0 && error != EAGAIN && error != EWOULDBLOCK) {
            if (error == ENODEV || error == EIO)
                return QStringLiteral("小票打印机 %1 已断开，请检查打印机是否已连接并打开电源").arg(path);
            return QStringLiteral("向小票打印机 %1 发送数据失败：%2").arg(path, systemError(error));
        }
        // The printer's buffer is full: wait for room, as long as the time allows.
        pollfd wait{fd.get(), POLLOUT, 0};
        // With no time left, or when poll times out (0) or fails (below 0), the send stops with
        // the time-out message.
        const int left = int(deadline.remainingTime());
        if (left <= 0 || ::poll(&wait, 1, left) <= 0)
            return noAnswer(path);
    }
    return {};
}

QString EscPosPort::toNetwork(const QByteArray& bytes) const {
    const QString address = address_.trimmed();
    QString host = address;
    quint16 port = 9100;
    if (const qsizetype colon = address.lastIndexOf(u':'); colon > 0 && !address.startsWith(u'[')) {
        bool ok = false;
        const uint number = address.mid(colon + 1).toUInt(&ok);
        if (!ok || number == 0 || number > 65535)
            return QStringLiteral("小票打印机的网络地址 %1 不对，请写成“地址:端口”，例如 192.168.1.100:9100")
                .arg(address);
        host = address.left(colon);
        port = quint16(number);
    }
    const QDeadlineTimer deadline(timeoutMs_);
    // Each wait gets what is left of the one deadline, never below 0, because a negative wait
    // means no time-out to Qt's waitFor calls.
    const auto left = [&] { return int(std::max<qint64>(0, deadline.remainingTime())); };
    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(left())) {
        switch (socket.error()) {
        case QAbstractSocket::ConnectionRefusedError:
            return QStringLiteral("小票打印机 %1 拒绝连接，请检查打印机的地址和端口").arg(address);
        case QAbstractSocket::HostNotFoundError:
            return QStringLiteral("找不到小票打印机 %1，请检查打印机的地址").arg(address);
        case QAbstractSocket::SocketTimeoutError:
            return noAnswer(address);
        default:
            return QStringLiteral("无法连接小票打印机 %1：%2").arg(address, socket.errorString());
        }
    }
    socket.write(escpos::kPaperStatusQuery);
    QByteArray answer;
    // Waits until the one status byte arrives; a failed wait with the deadline gone or a socket
    // time-out reads as no answer, and any other failure as the printer dropping the connection.
    while (answer.isEmpty()) {
        if (!socket.waitForReadyRead(left()))
            return deadline.hasExpired() || socket.error() == QAbstractSocket::SocketTimeoutError
                       ? noAnswer(address)
                       : QStringLiteral("小票打印机 %1 断开了连接，请检查打印机后重新打印").arg(address);
        answer = socket.read(1);
    }
    const auto status = static_cast<unsigned char>(answer.at(0));
    // The byte counts as a status answer only when its fixed bits match; any other byte is not
    // taken as paper-out, and the receipt is sent.
    if ((status & escpos::kStatusMask) == escpos::kStatusFixed && (status & escpos::kPaperOutBits))
        return paperOut();
    socket.write(bytes);
    // write() only queues the bytes; this waits until the socket has handed them all on, each wait
    // bounded by what remains of the deadline.
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(left()))
            return socket.error() == QAbstractSocket::SocketTimeoutError
                       ? noAnswer(address)
                       : QStringLiteral("向小票打印机 %1 发送数据失败：%2")
                             .arg(address, socket.errorString());
    socket.disconnectFromHost();
    // Whether the close finishes in time is not checked: the send already counts as done once the
    // bytes are written.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(left());
    return {};
}

// Unlike the other routes, each wait here gets the whole time-out on its own, so starting and
// finishing lp can together take up to twice it.
QString EscPosPort::toQueue(const QByteArray& bytes) const {
    const QString queue = address_.trimmed();
    QProcess lp;
    lp.start(QStringLiteral("lp"),
             {QStringLiteral("-d"), queue, QStringLiteral("-o"), QStringLiteral("raw")});
    // lp not found, or not started in time, both give this message.
    if (!lp.waitForStarted(timeoutMs_))
        return QStringLiteral("找不到系统的打印命令 lp，无法使用打印队列 %1").arg(queue);
    lp.write(bytes);
    // Closing lp's input ends the job's data; without it lp would wait for more and run into the
    // time-out.
    lp.closeWriteChannel();
    if (!lp.waitForFinished(timeoutMs_)) {
        // A job that overruns is killed and given half a second to end before the QProcess goes.
        lp.kill();
        lp.waitForFinished(500);
        return noAnswer(queue);
    }
    // A crash or a non-zero exit is reported with whatever lp wrote to its error output.
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0)
        return QStringLiteral("打印队列 %1 没有接受小票：%2")
            .arg(queue, QString::fromLocal8Bit(lp.readAllStandardError()).trimmed());
    return {};
}

} // namespace vd
