/*
 * Runs one pass over the notice service as a chain of callbacks: a TCP probe to the host, the
 * public-address page, then each step of a fixed table. Each request starts from the answer to the
 * one before. running_ guards the chain: start does nothing while it is set, end emits finished
 * only once, and abort clears it so a pending end emits nothing. start empties texts_, so slots
 * the run never reaches stay empty.
 */
#include "remote_notices.h"

#include "notice_filters.h"

#include <QHostAddress>
#include <QNetworkInformation>
#include <QTcpSocket>
#include <QTimer>

namespace vd::remote {
namespace {

// The notice endpoints after the public-address page, by the slot they fill.
struct NoticeStep {
    const char* path;
    int slot;
    bool address; // kept only when it is a web address
};

QUrl endpoint(const QUrl& host, const QString& path) {
    QUrl url = host;
    url.setPath(path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

bool isLoopback(const QUrl& host) {
    const QString name = host.host();
    return name == QLatin1String("localhost") || QHostAddress(name).isLoopback();
}

// The platform's own view: offline only when it knows the computer is disconnected.
bool platformSaysOffline() {
    // No backend that reports reachability means no verdict, so the fetch goes ahead.
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return false;
    const QNetworkInformation* info = QNetworkInformation::instance();
    return info && info->reachability() == QNetworkInformation::Reachability::Disconnected;
}

} // namespace

NoticeFetcher::NoticeFetcher(NoticeService service, QObject* parent)
    : QObject(parent), service_(std::move(service)), http_(this) {
    // Slot 0 holds this text only until start replaces it with an empty one.
    texts_[PublicAddress] = QStringLiteral("127.0.0.1");
}

void NoticeFetcher::start() {
    if (running_)
        return;
    running_ = true;
    texts_.fill(QString());
    const QUrl& host = service_.host;
    // end is queued rather than called, so finished() comes after start() has returned, and an
    // abort() before then suppresses it. A loopback host skips the platform's offline check.
    if (!host.isValid() || !isWebAddress(host) || (!isLoopback(host) && platformSaysOffline())) {
        QTimer::singleShot(0, this, &NoticeFetcher::end);
        return;
    }
    checkOnline();
}

void NoticeFetcher::abort() {
    if (!running_)
        return;
    running_ = false;
    http_.abortAll();
    if (probe_) {
        probe_->abort();
        probe_->deleteLater();
        probe_ = nullptr;
    }
}

// A connection to the service's host and port must come about before anything is asked.
void NoticeFetcher::checkOnline() {
    probe_ = new QTcpSocket(this);
    // The timer is a child of the probe, so deleting the probe also stops it.
    auto* timer = new QTimer(probe_);
    timer->setSingleShot(true);
    // Whichever of timeout, connected or error comes first acts; it clears probe_, so the others
    // and a later abort find nothing to do.
    const auto done = [this](bool reached) {
        if (!probe_)
            return;
        probe_->disconnect(this);
        probe_->abort();
        probe_->deleteLater();
        probe_ = nullptr;
        if (reached)
            requestPublicAddress();
        else
            end();
    };
    connect(timer, &QTimer::timeout, this, [done] { done(false); });
    connect(probe_, &QTcpSocket::connected, this, [done] { done(true); });
    connect(probe_, &QTcpSocket::errorOccurred, this, [done] { done(false); });
    const QUrl& host = service_.host;
    timer->start(service_.connectTimeoutMs);
    // Without a port in the host, https uses 443 and everything else 80.
    probe_->connectToHost(
        host.host(), static_cast<quint16>(host.port(host.scheme() == QLatin1String("https") ? 443 : 80)));
}

void NoticeFetcher::requestPublicAddress() {
    http_.get(endpoint(service_.host, QStringLiteral("/getip.asp")), service_.limits,
              [this](const HttpResult& r) {
                  texts_[PublicAddress] =
                      r.ok ? publicAddressFromPage(r.body) : QString::fromLatin1(kNoPublicAddress);
                  requestNotice(0);
              });
}

void NoticeFetcher::requestNotice(int step) {
    static const NoticeStep steps[] = {
        {"/dt/getmsg.asp", Notice, false},
        {"/dt/getdv1.asp", SecondNotice, false},
        {"/dt/getadurl2.asp", PopupPage, true},
        {nullptr, StripPage, true},
    };
    if (step >= static_cast<int>(std::size(steps))) {
        end();
        return;
    }
    const NoticeStep& s = steps[step];
    QString path = s.path ? QString::fromLatin1(s.path) : QString();
    if (!s.path) {
        // The strip endpoint is a plain name below /dt/ (a leading "/dt/" is tolerated).
        QString name = service_.stripPath.trimmed();
        if (name.startsWith(QLatin1String("/dt/")))
            name = name.mid(4);
        // A strip name that is empty, holds a slash, ? or #, or starts with a dot ends the run
        // with the strip slot empty. "/dt/ad.asp" becomes "ad.asp" and is requested at
        // "/dt/ad.asp".
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('?')) ||
            name.contains(QLatin1Char('#')) || name.startsWith(QLatin1Char('.'))) {
            end();
            return;
        }
        path = QStringLiteral("/dt/") + name;
    }
    const QByteArray form = QByteArrayLiteral("myid=") + kNoticeClientId;
    http_.postForm(endpoint(service_.host, path), form, service_.limits,
                   [this, step, s](const HttpResult& r) {
                       if (!r.ok) {
                           end();
                           return;
                       }
                       const QString text = noticeText(r.body);
                       if (s.address) {
                           const QUrl url = slotAddress(text);
                           // An answer that is not a single web address leaves the slot empty
                           // rather than holding the raw text.
                           texts_[static_cast<std::size_t>(s.slot)] =
                               url.isValid() ? url.toString(QUrl::FullyEncoded) : QString();
                       } else {
                           texts_[static_cast<std::size_t>(s.slot)] = text;
                       }
                       requestNotice(step + 1);
                   });
}

void NoticeFetcher::end() {
    if (!running_)
        return;
    running_ = false;
    emit finished();
}

} // namespace vd::remote
