#pragma once

#include "remote_notices.h"
#include "update_check.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

namespace vd {

class AdStrip;
class Prompter;

// The main window's use of the vendor's service: the notices fetched once at
// start, then the pop-up page opened and the strip shown; the update checks at
// start (asking at most once) and on the toolbar button. Everything in flight
// stops when the window closes. Hosts come from syslib/install.ini; empty ones
// switch the feature off.
class RemoteServices : public QObject {
    Q_OBJECT
public:
    RemoteServices(AdStrip* strip, Prompter& prompter, std::function<void()> restart,
                   QObject* parent = nullptr);
    ~RemoteServices() override;

    // The installation's settings and the program's key and folders.
    static remote::NoticeService noticeServiceFromSettings();
    static remote::UpdateConfig updateConfigFromSettings();

    // The start: an update check, the notices, a second update check.
    void startAtLaunch();
    // The toolbar's "升级检测".
    void checkForUpdates();
    void shutDown();

    remote::NoticeFetcher* notices() const { return notices_; }
    remote::UpdateCheck* updates() const { return updates_; }
    // How the pop-up page is opened (the desktop's browser by default).
    void setPageOpener(std::function<void(const QUrl&)> opener) { openPage_ = std::move(opener); }

signals:
    // The notices ended and the strip shows its page.
    void noticesShown();

private:
    void noticesFinished();

    QPointer<AdStrip> strip_;
    remote::NoticeFetcher* notices_;
    remote::UpdateCheck* updates_;
    std::function<void(const QUrl&)> openPage_;
};

} // namespace vd
