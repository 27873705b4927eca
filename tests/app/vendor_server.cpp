/*
 * Serves HTTP/1.1 on the loopback address so tests can script the replies a client gets. accept
 * takes each pending socket. read gathers its bytes in buffers_ until the header and the body
 * promised by Content-Length have both arrived. respond then writes the answer registered for that
 * exact path, or a 404. The "open" socket property marks an answer that has begun but not been
 * closed by the server, so the disconnected handler can count connections the client dropped
 * early. waitUntil runs the event loop so these slots fire while a test waits.
 */
#include "vendor_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <memory>

namespace vd::test {

// Checks the condition before touching events, so a condition that already holds returns at once.
// Each round processes events for up to 20 ms and sleeps 1 ms, and it gives up once more than `ms`
// have passed since the start.
bool waitUntil(const std::function<bool()>& condition, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

VendorServer::VendorServer() {
    connect(&server_, &QTcpServer::newConnection, this, &VendorServer::accept);
    // Port 0 lets the system choose a free port; base() reads the chosen port back through
    // serverPort().
    server_.listen(QHostAddress::LocalHost, 0);
}

VendorServer::~VendorServer() {
    server_.close();
    // Detaching first keeps abort from reaching the disconnected handler, which would edit
    // buffers_ and the drop count while the server is being destroyed.
    for (QTcpSocket* socket : buffers_.keys()) {
        socket->disconnect(this);
        socket->abort();
    }
}

QUrl VendorServer::base() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
}

QUrl VendorServer::url(const QString& path) const {
    QUrl u = base();
    u.setPath(path);
    return u;
}

void VendorServer::answer(const QByteArray& path, Answer answer) {
    // A later answer for the same path replaces the earlier one. Paths are matched byte for byte
    // against the request line, so a query string has to be part of the key.
    answers_.insert(path, std::move(answer));
}

QList<QByteArray> VendorServer::paths() const {
    QList<QByteArray> list;
    for (const Request& r : requests_)
        list << r.method + ' ' + r.path;
    return list;
}

void VendorServer::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // connections_ also counts the refused connections and never goes down, so the limit
        // applies over the server's whole life: the 65th connection and every one after it are
        // aborted.
        if (++connections_ > kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setParent(this);
        buffers_.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Only a socket still in buffers_ is counted, and only while "open" is true, meaning
            // the server had started an answer it had not itself closed (Silent, Stall, or an
            // unfinished Streamed).
            if (buffers_.remove(socket) && socket->property("open").toBool())
                ++droppedByClient_;
            socket->deleteLater();
        });
    }
}

void VendorServer::read(QTcpSocket* socket) {
    // operator[] makes an empty buffer if the socket has none.
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request request;
    // Splitting on '\n' leaves the '\r' on each line; trimmed() removes it.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // A colon at position 0 or no colon at all means there is no header name, so the line is
        // skipped.
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
    }
    // A missing or non-numeric Content-Length reads as 0, meaning no body.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // Example: with the blank line at 100 and a length of 10, the request is complete only once
    // 114 bytes have arrived.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();
    requests_.append(request);
    // The request is recorded and answered before the signal, so a slot that reacts to requestRead
    // already finds it in requests().
    respond(socket, request);
    emit requestRead(request.path);
}

void VendorServer::respond(QTcpSocket* socket, const Request& request) {
    const auto found = answers_.constFind(request.path);
    // An unregistered path gets a Normal 404 with the body "not found".
    const Answer answer = found == answers_.constEnd() ? Answer{404, "not found"} : *found;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nConnection: close\r\n";
    if (!answer.location.isEmpty())
        head += "Location: " + answer.location + "\r\n";
    // Set before the switch so that Silent and Stall, which never close, count as held open if the
    // client gives up.
    socket->setProperty("open", true);
    switch (answer.kind) {
    case Answer::Silent:
        return;
    case Answer::Stall:
        // Promises 1000 bytes but sends only the given body, and leaves the connection open.
        socket->write(head + "Content-Length: 1000\r\n\r\n" + answer.body);
        return;
    case Answer::Streamed: {
        socket->write(head + "\r\n");
        // Pieces of 64 KB as the client takes them, then the end of the connection.
        auto offset = std::make_shared<qsizetype>(0);
        const QByteArray body = answer.body;
        auto* pump = new QTimer(socket);
        connect(pump, &QTimer::timeout, socket, [socket, offset, body, pump] {
            // Holds back while more than 256 KB are still unsent, so the body goes out only as
            // fast as the client reads it.
            if (socket->bytesToWrite() > 256 * 1024)
                return;
            // QByteArray::mid clamps the last piece. Example: a 150 KB body goes out as 64, 64 and
            // 22 KB; the offset then reaches 192 KB, which is past the size, so the timer stops
            // and the connection closes.
            if (*offset >= body.size()) {
                pump->stop();
                socket->setProperty("open", false);
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid(*offset, 64 * 1024));
            *offset += 64 * 1024;
        });
        // An interval of 0 fires on every pass of the event loop.
        pump->start(0);
        return;
    }
    case Answer::Normal:
        socket->write(head + "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n" +
                      answer.body);
        // Cleared before the close so that the disconnection this causes is not counted as dropped
        // by the client.
        socket->setProperty("open", false);
        socket->disconnectFromHost();
        return;
    }
}

} // namespace vd::test
