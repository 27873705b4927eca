#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace vd::remote {

// Limits of one request to the vendor's servers.
struct RequestLimits {
    int timeoutMs = 15000;       // from sending to the last byte
    qint64 maxBytes = 64 * 1024; // a longer answer is a failure
};

// The outcome of one request: the answer of a 2xx status, or why there is none.
struct HttpResult {
    bool ok = false;
    QByteArray body;
    QString error;         // Chinese, for the operator when a message is due
    bool tooLarge = false; // the answer passed its cap
};

// Requests on the calling (user-interface) thread through Qt's asynchronous
// network access: a deadline on every request, a cap on every answer, redirects
// reported as failures rather than followed. abortAll() stops everything in
// flight without calling back, as does destroying the object.
class BoundedHttp : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const HttpResult&)>;

    explicit BoundedHttp(QObject* parent = nullptr);
    ~BoundedHttp() override;

    // GET; `done` runs once on the event loop unless aborted first.
    void get(const QUrl& url, const RequestLimits& limits, Done done);
    // POST of a form body (already encoded).
    void postForm(const QUrl& url, const QByteArray& form, const RequestLimits& limits, Done done);
    // GET streamed to `sink` in pieces (the answer is not kept); the result's body stays empty.
    void download(const QUrl& url, const RequestLimits& limits, std::function<bool(const QByteArray&)> sink,
                  Done done);

    void abortAll();

private:
    void send(QNetworkReply* reply, const RequestLimits& limits, std::function<bool(const QByteArray&)> sink,
              Done done);

    QNetworkAccessManager* manager_;
    quint64 generation_ = 0; // raised by abortAll: answers of earlier requests are dropped
};

// The request headers every call to the vendor carries.
void setVendorHeaders(QNetworkRequest& request);

} // namespace vd::remote
