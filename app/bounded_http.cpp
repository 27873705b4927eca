/*
 * Sends GET and POST requests through one QNetworkAccessManager and watches each reply through a
 * shared Transfer record. Every reply gets a deadline timer, a size check on its declared length
 * and on each piece read, and a status check. Whichever check fires first calls finish, which
 * stops the reply, schedules it for deletion and queues the caller's callback. abortAll raises
 * generation_, so callbacks already queued for earlier requests are dropped.
 */
#include "bounded_http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace vd::remote {
namespace {

// One request's progress; the reply's deadline and byte count.
struct Transfer {
    RequestLimits limits;
    std::function<bool(const QByteArray&)> sink; // empty: keep the body
    BoundedHttp::Done done;
    qint64 received = 0;
    QByteArray body;
    QString failure; // set when we stopped the transfer ourselves
    // This flag guards finish, so a reply that both times out and completes reports only once.
    bool finished = false;
};

QString statusFailure(int status) {
    // Redirect statuses get their own message because the manager is set never to follow them.
    if (status >= 300 && status < 400)
        return QStringLiteral("服务器要求转向其他地址（HTTP %1），未跟随").arg(status);
    return QStringLiteral("服务器应答错误（HTTP %1）").arg(status);
}

} // namespace

void setVendorHeaders(QNetworkRequest& request) {
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Accept", "text/html, */*, exe/exe");
    request.setRawHeader("Accept-Charset", "gb2312");
    // With manual redirects, a 3xx answer reaches the finished handler as a status, where
    // statusFailure reports it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Answers always come from the network, cookies are not stored, and HTTP/2 is not offered.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
}

BoundedHttp::BoundedHttp(QObject* parent) : QObject(parent), manager_(new QNetworkAccessManager(this)) {
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager_->setStrictTransportSecurityEnabled(false);
}

BoundedHttp::~BoundedHttp() {
    abortAll();
}

void BoundedHttp::get(const QUrl& url, const RequestLimits& limits, Done done) {
    QNetworkRequest request(url);
    setVendorHeaders(request);
    send(manager_->get(request), limits, {}, std::move(done));
}

void BoundedHttp::postForm(const QUrl& url, const QByteArray& form, const RequestLimits& limits, Done done) {
    QNetworkRequest request(url);
    setVendorHeaders(request);
    send(manager_->post(request, form), limits, {}, std::move(done));
}

void BoundedHttp::download(const QUrl& url, const RequestLimits& limits,
                           std::function<bool(const QByteArray&)> sink, Done done) {
    QNetworkRequest request(url);
    setVendorHeaders(request);
    send(manager_->get(request), limits, std::move(sink), std::move(done));
}

void BoundedHttp::abortAll() {
    ++generation_;
    // Replies are children of the manager, so this finds every one still alive. Disconnecting
    // first keeps the signals from abort away from the handlers in send.
    for (QNetworkReply* reply : manager_->findChildren<QNetworkReply*>()) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void BoundedHttp::send(QNetworkReply* reply, const RequestLimits& limits,
                       std::function<bool(const QByteArray&)> sink, Done done) {
    auto transfer = std::make_shared<Transfer>();
    transfer->limits = limits;
    transfer->sink = std::move(sink);
    transfer->done = std::move(done);

    // Ends the transfer once: the caller hears of it after the reply is gone.
    const auto finish = [this, reply, transfer](HttpResult result) {
        if (transfer->finished)
            return;
        transfer->finished = true;
        reply->disconnect(this);
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
        // The callback runs on a later turn of the event loop, after the reply has been scheduled
        // for deletion. It runs only if abortAll has not been called since finish captured the
        // generation.
        QTimer::singleShot(0, this, [this, generation = generation_, transfer, result] {
            if (generation == generation_)
                transfer->done(result);
        });
    };
    const auto fail = [finish](const QString& why) { finish({false, {}, why}); };
    // The fourth field sets HttpResult::tooLarge, so callers can tell an oversized answer from
    // other failures.
    const auto tooLarge = [finish] { finish({false, {}, QStringLiteral("服务器应答过大"), true}); };

    // The timer is parented to the reply and is deleted with it. If it fires before then, the
    // finished guard ignores it.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [fail] { fail(QStringLiteral("连接服务器超时")); });
    deadline->start(limits.timeoutMs);

    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, transfer, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length above the cap ends the request before any body is read, e.g. 70000
        // bytes against the default 65536.
        if (length.isValid() && length.toLongLong() > transfer->limits.maxBytes)
            tooLarge();
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, transfer, fail, tooLarge] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A status of 0, meaning the attribute is not yet set, counts as success here.
        if (status != 0 && (status < 200 || status >= 300))
            return; // the error page is not read; finished reports the status
        const QByteArray piece = reply->readAll();
        transfer->received += piece.size();
        if (transfer->received > transfer->limits.maxBytes) {
            tooLarge();
            return;
        }
        if (transfer->sink) {
            // A sink that returns false stops the transfer as a failure.
            if (!transfer->sink(piece))
                fail(QStringLiteral("无法保存下载的文件"));
        } else {
            transfer->body.append(piece);
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, transfer, finish, fail, tooLarge] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 0 && (status < 200 || status >= 300)) {
            fail(statusFailure(status));
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            fail(QStringLiteral("无法连接服务器：%1").arg(reply->errorString()));
            return;
        }
        const QByteArray rest = reply->readAll();
        transfer->received += rest.size();
        // The last bytes are counted too, so the cap holds even when nothing arrived through
        // readyRead.
        if (transfer->received > transfer->limits.maxBytes) {
            tooLarge();
            return;
        }
        if (transfer->sink) {
            if (!rest.isEmpty() && !transfer->sink(rest)) {
                fail(QStringLiteral("无法保存下载的文件"));
                return;
            }
        } else {
            transfer->body.append(rest);
        }
        // For a download the body was never filled, so ok comes with an empty body.
        finish({true, std::move(transfer->body), {}});
    });
}

} // namespace vd::remote
