#pragma once

#include "bounded_http.h"
#include "update_files.h"
#include "update_manifest.h"

#include <QObject>
#include <QUrl>
#include <QVersionNumber>
#include <functional>
#include <memory>

namespace vd {
class Prompter;
}

namespace vd::remote {

// The program's own version (the build's project version), compared with #version.
QVersionNumber programVersion();

// Whether `executable` belongs to the package of this name that dpkg installed: its
// file list in `dpkgInfo` names it. Such a copy is upgraded with the system's
// package manager; replacing its files would go behind dpkg's back.
bool installedByPackage(const QString& executable,
                        const QString& dpkgInfo = QStringLiteral("/var/lib/dpkg/info"),
                        const QString& package = QStringLiteral("vipdesk"));

// The Ed25519 key release version files are signed with.
QByteArray releasePublicKey();

struct UpdateConfig {
    QUrl versionFile;            // empty switches the check off
    QByteArray publicKey;        // 32 bytes; releasePublicKey() in the program
    QVersionNumber current;      // programVersion() in the program
    QStringList programFiles;    // the files an update may replace (programFiles())
    bool packageManaged = false; // installed by the package manager: files are never replaced
    QString downloadFolder;      // where a setup is downloaded to
    RequestLimits manifestLimits{15000, kMaxManifestBytes};
    int fileTimeoutMs = 300000; // per downloaded file
    qint64 maxFileBytes = 512LL * 1024 * 1024;
};

// What an update does outside the program's files; tests replace them.
struct UpdateActions {
    std::function<bool(const QString& setup)> runSetup;
    std::function<bool(const QUrl& page)> openInBrowser;
    std::function<void()> restart;
};

// Our own texts.
inline constexpr char kUpToDate[] = "当前已是最新版本";
inline constexpr char kVerificationFailed[] = "升级文件校验失败，已放弃升级";
inline constexpr char kUpdateFailed[] = "升级失败：";
inline constexpr char kUsePackageManager[] = "发现新版本 %1，请用软件包管理器升级";

// One update check at a time: fetches the version file and its signature, and only
// when the signature holds reads it; a strictly newer version with files is offered
// with its #message. On consent #method 2 opens the file's first address in the
// browser; otherwise every file is downloaded and checked against its digest and
// size before anything is run or replaced.
//
// With Messages::All every outcome is told; with Messages::AskOnly only the
// question is asked, at most once per run, and after a consent its failures are
// told as well (the operator is waiting for them).
//
// A copy the package manager installed never replaces its files: a newer version
// that would do so is only told (once per run at start), with the advice to upgrade
// through the package manager. A setup or a page is downloaded as usual.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    enum class Messages { AskOnly, All };
    enum class Outcome {
        Off,
        Failed,
        Refused,
        UpToDate,
        Declined,
        Skipped,
        Updated,
        Aborted,
        ForPackageManager
    };
    Q_ENUM(Outcome)

    UpdateCheck(UpdateConfig config, Prompter& prompter, UpdateActions actions, QObject* parent = nullptr);
    ~UpdateCheck() override;

    // Starts a check; while one runs, a further request only widens its messages.
    void start(Messages messages);
    void abort();
    bool running() const { return running_; }
    bool askedThisRun() const { return asked_; }

signals:
    void finished(vd::remote::UpdateCheck::Outcome outcome);

private:
    struct Download;
    void fetchSignature(const QByteArray& text);
    void consider(const QByteArray& text, const QByteArray& signature);
    void downloadNext();
    void install();
    void end(Outcome outcome, const QString& text = {}, bool always = false);

    UpdateConfig config_;
    Prompter& prompter_;
    UpdateActions actions_;
    BoundedHttp http_;
    Messages messages_ = Messages::AskOnly;
    bool running_ = false;
    bool asked_ = false;
    UpdateManifest manifest_;
    QList<Replacement> staged_;
    int next_ = 0;
    std::unique_ptr<Download> download_;
};

} // namespace vd::remote
