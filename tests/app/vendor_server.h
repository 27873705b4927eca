#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <functional>

class QTcpSocket;

namespace vd::test {

// Runs the event loop until `condition` holds or `ms` have passed; whether it held.
bool waitUntil(const std::function<bool()>& condition, int ms);

// A stand-in for the vendor's web service on 127.0.0.1 (a free port), answering
// each path as told and recording every request it reads. It accepts a bounded
// number of connections and drops the rest, so a runaway client cannot keep a
// test busy; every wait on it is bounded by the test.
class VendorServer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        enum Kind {
            Normal,   // status, headers and body, then the connection closes
            Stall,    // headers promising a body that never comes
            Silent,   // reads the request and never answers
            Streamed, // the body in pieces without a length, then closes
        };
        int status = 200;
        QByteArray body;
        Kind kind = Normal;
        QByteArray location; // a Location header (redirects)
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
    };

    static constexpr int kMaxConnections = 64;

    VendorServer();
    ~VendorServer() override;

    // http://127.0.0.1:<port>
    QUrl base() const;
    QUrl url(const QString& path) const;

    void answer(const QByteArray& path, Answer answer);
    void answer(const QByteArray& path, const QByteArray& body) { answer(path, Answer{200, body}); }

    // Stops listening: later connections are refused by the system.
    void stopListening() { server_.close(); }

    const QList<Request>& requests() const { return requests_; }
    QList<QByteArray> paths() const;
    int connections() const { return connections_; }
    // Connections the client has closed while the server still held them open.
    int droppedByClient() const { return droppedByClient_; }

signals:
    void requestRead(const QByteArray& path);

private:
    void accept();
    void read(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const Request& request);

    QTcpServer server_;
    QHash<QByteArray, Answer> answers_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QList<Request> requests_;
    int connections_ = 0;
    int droppedByClient_ = 0;
};

} // namespace vd::test
