/*
 * Builds the notice fetcher and the update check from the installation settings and wires their
 * results into the window. When the notices finish, the pop-up address is opened through openPage_
 * and the strip is shown. The update check gets its actions as lambdas, so setup runs detached and
 * pages open in the desktop's browser. shutDown stops all three, and the destructor calls it.
 */
#include "remote_services.h"

#include "ad_strip.h"
#include "data/settings.h"
#include "notice_filters.h"
#include "util/program_folder.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace vd {

remote::NoticeService RemoteServices::noticeServiceFromSettings() {
    const auto install = settings::InstallationSettings::read();
    remote::NoticeService service;
    const QString host = install.servicehost.trimmed();
    // An empty host leaves service.host invalid, which makes the fetcher's start end at once with
    // finished().
    if (!host.isEmpty())
        service.host = QUrl(host, QUrl::StrictMode);
    service.stripPath = install.stripendpoint;
    return service;
}

remote::UpdateConfig RemoteServices::updateConfigFromSettings() {
    const auto install = settings::InstallationSettings::read();
    remote::UpdateConfig config;
    const QString address = install.updateurl.trimmed();
    if (!address.isEmpty()) {
        const QUrl url(address, QUrl::StrictMode);
        // An address that is not http or https with a host leaves versionFile at its default.
        if (remote::isWebAddress(url))
            config.versionFile = url;
    }
    config.publicKey = remote::releasePublicKey();
    config.current = remote::programVersion();
    const Installation here = installation();
    config.programFiles =
        remote::programFiles(QCoreApplication::applicationFilePath(), here.files, here.libraries);
    // A packaged copy is upgraded by the package manager, not behind its back.
    config.packageManaged = remote::installedByPackage(QCoreApplication::applicationFilePath());
    config.downloadFolder =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/update");
    return config;
}

RemoteServices::RemoteServices(AdStrip* strip, Prompter& prompter, std::function<void()> restart,
                               QObject* parent)
    : QObject(parent), strip_(strip) {
    notices_ = new remote::NoticeFetcher(noticeServiceFromSettings(), this);
    remote::UpdateActions actions;
    actions.runSetup = [](const QString& setup) { return QProcess::startDetached(setup, {}); };
    actions.openInBrowser = [](const QUrl& page) { return QDesktopServices::openUrl(page); };
    actions.restart = std::move(restart);
    updates_ = new remote::UpdateCheck(updateConfigFromSettings(), prompter, std::move(actions), this);
    openPage_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    connect(notices_, &remote::NoticeFetcher::finished, this, &RemoteServices::noticesFinished);
}

RemoteServices::~RemoteServices() {
    shutDown();
}

void RemoteServices::startAtLaunch() {
    updates_->start(remote::UpdateCheck::Messages::AskOnly);
    notices_->start();
    // The second check at start; while the first still runs it adds nothing.
    updates_->start(remote::UpdateCheck::Messages::AskOnly);
}

void RemoteServices::checkForUpdates() {
    updates_->start(remote::UpdateCheck::Messages::All);
}

void RemoteServices::shutDown() {
    notices_->abort();
    updates_->abort();
    if (strip_)
        strip_->abort();
}

void RemoteServices::noticesFinished() {
    // The slot is checked again with slotAddress, so only a valid web address is opened; an empty
    // slot opens nothing.
    const QUrl popup = remote::slotAddress(notices_->slot(remote::NoticeFetcher::PopupPage));
    if (popup.isValid() && openPage_)
        openPage_(popup);
    if (strip_)
        strip_->showPage(remote::slotAddress(notices_->slot(remote::NoticeFetcher::StripPage)));
    emit noticesShown();
}

} // namespace vd
