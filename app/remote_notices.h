#pragma once

#include "bounded_http.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <array>

class QTcpSocket;

namespace vd::remote {

// Where the notice service is and how long it may take; from syslib/install.ini.
struct NoticeService {
    QUrl host;            // "http://host[:port]"; empty switches the notices off
    QString stripPath;    // the strip endpoint below "/dt/"; empty: no strip request
    RequestLimits limits; // for each request
    int connectTimeoutMs = 5000;
};

// The identifier sent with every request as the form field myid.
inline constexpr char kNoticeClientId[] = "201606";

// Fetches the notices once: the public-address page, the two notice texts, the
// pop-up page and the strip page, in this order, each after the last answered.
// Slots: 0 public address, 1 and 2 notice texts, 3 pop-up address, 6 strip
// address; 3 and 6 only hold a web address (see slotAddress). A failing notice
// request ends the run with the later slots empty. finished() comes once, also
// when the service is off or unreachable; abort() ends the run without it.
class NoticeFetcher : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlots = 10;
    enum Slot { PublicAddress = 0, Notice = 1, SecondNotice = 2, PopupPage = 3, StripPage = 6 };

    NoticeFetcher(NoticeService service, QObject* parent = nullptr);

    void start();
    void abort();
    bool running() const { return running_; }

    const std::array<QString, kSlots>& slotTexts() const { return texts_; }
    QString slot(int index) const { return texts_.at(static_cast<std::size_t>(index)); }

signals:
    void finished();

private:
    void checkOnline();
    void requestPublicAddress();
    void requestNotice(int step);
    void end();

    NoticeService service_;
    BoundedHttp http_;
    std::array<QString, kSlots> texts_;
    bool running_ = false;
    QTcpSocket* probe_ = nullptr;
};

} // namespace vd::remote
