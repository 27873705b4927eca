/*
 * Runs one update check as a chain of asynchronous steps. start fetches the version file,
 * fetchSignature fetches its detached signature, and consider verifies, parses and offers it.
 * downloadNext then fetches each listed file in turn into its staged path while hashing it, and
 * install either swaps program files or renames and runs a setup. Each step continues only from
 * the callback of the previous request, and every path ends in end(), which clears running_, may
 * show a message and emits finished. manifest_, staged_ and next_ carry state between the steps,
 * and abort() cancels requests and removes staged files.
 */
#include "update_check.h"

#include "util/prompter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace vd::remote {
namespace {

// The release key; its secret half never enters the repository (README, "Releases").
constexpr char kReleasePublicKeyHex[] = "5a5ee8b871cf27e4d187d8d0afe95dcb093e1dab258443de8b2d551e9543d879";

// Only the path changes, so host and query are kept: a path of /v/version.txt becomes
// /v/version.txt.sig.
QUrl signatureAddress(const QUrl& versionFile) {
    QUrl url = versionFile;
    url.setPath(versionFile.path() + QStringLiteral(".sig"));
    return url;
}

} // namespace

QVersionNumber programVersion() {
    return QVersionNumber::fromString(QLatin1String(VIPDESK_VERSION));
}

bool installedByPackage(const QString& executable, const QString& dpkgInfo, const QString& package) {
    const QFileInfo program(executable);
    // Both the cleaned absolute path and the canonical path are searched for, so a copy started
    // through a symbolic link still matches the real file that dpkg lists.
    QStringList names{QDir::cleanPath(program.absoluteFilePath())};
    if (const QString real = program.canonicalFilePath(); !real.isEmpty() && !names.contains(real))
        names << real;
    // The list is named after the package, with the architecture when dpkg keeps one
    // for several (vipdesk:amd64.list).
    const QStringList lists = QDir(dpkgInfo).entryList(
        {package + QStringLiteral(".list"), package + QStringLiteral(":*.list")}, QDir::Files);
    // A list that cannot be opened is skipped rather than failing the check; a missing dpkgInfo
    // folder gives no lists and so false.
    for (const QString& name : lists) {
        QFile list(QDir(dpkgInfo).filePath(name));
        if (!list.open(QIODevice::ReadOnly))
            continue;
        while (!list.atEnd()) {
            // trimmed() drops the newline that readLine keeps, so whole lines compare with the
            // paths.
            const QString line = QString::fromUtf8(list.readLine()).trimmed();
            if (names.contains(line))
                return true;
        }
    }
    return false;
}

QByteArray releasePublicKey() {
    return QByteArray::fromHex(kReleasePublicKeyHex);
}

// The file being downloaded: written to its staged name and hashed on the way.
struct UpdateCheck::Download {
    QFile file;
    // The digest covers exactly the bytes handed to the sink, in order, and is compared later with
    // the manifest's sha256.
    QCryptographicHash hash{QCryptographicHash::Sha256};
};

UpdateCheck::UpdateCheck(UpdateConfig config, Prompter& prompter, UpdateActions actions, QObject* parent)
    : QObject(parent), config_(std::move(config)), prompter_(prompter), actions_(std::move(actions)),
      http_(this) {}

// Aborting here stops the requests and removes a partly written download and any staged files
// before the object goes away.
UpdateCheck::~UpdateCheck() {
    abort();
}

void UpdateCheck::start(Messages messages) {
    // A second request never narrows the messages: AskOnly during an All check leaves it at All.
    if (running_) {
        if (messages == Messages::All)
            messages_ = Messages::All;
        return;
    }
    messages_ = messages;
    running_ = true;
    if (!config_.versionFile.isValid() || config_.versionFile.isEmpty()) {
        // Deferred to the event loop, so finished is emitted after start returns, as it is on
        // every other path.
        QTimer::singleShot(0, this, [this] {
            end(Outcome::Off, QString::fromUtf8(kUpdateFailed) + QStringLiteral("没有设置升级服务器地址"));
        });
        return;
    }
    http_.get(config_.versionFile, config_.manifestLimits, [this](const HttpResult& r) {
        if (!r.ok)
            end(Outcome::Failed, QString::fromUtf8(kUpdateFailed) + r.error);
        else
            fetchSignature(r.body);
    });
}

// Emits nothing; with running_ false, any later end() returns at once.
void UpdateCheck::abort() {
    http_.abortAll();
    if (download_) {
        download_->file.remove();
        download_.reset();
    }
    discardStaged(staged_);
    staged_.clear();
    running_ = false;
}

void UpdateCheck::fetchSignature(const QByteArray& text) {
    // The signature keeps the manifest's timeout but has its own much smaller size cap.
    const RequestLimits limits{config_.manifestLimits.timeoutMs, kMaxSignatureBytes};
    http_.get(signatureAddress(config_.versionFile), limits, [this, text](const HttpResult& r) {
        // A missing signature counts as a refusal, not a network failure, because the file cannot
        // be trusted without it.
        if (!r.ok)
            end(Outcome::Refused, QString::fromUtf8(kVerificationFailed));
        else
            consider(text, r.body);
    });
}

void UpdateCheck::consider(const QByteArray& text, const QByteArray& signature) {
    // The raw bytes are verified before parsing, so nothing in an unsigned file is ever
    // interpreted.
    if (!signatureHolds(text, signature, config_.publicKey)) {
        end(Outcome::Refused, QString::fromUtf8(kVerificationFailed));
        return;
    }
    QString error;
    std::optional<UpdateManifest> manifest = parseManifest(text, &error);
    if (!manifest) {
        end(Outcome::Failed, QString::fromUtf8(kUpdateFailed) + error);
        return;
    }
    // An older or equal version, even correctly signed, is never installed again;
    // trailing zeros do not make a version newer (1.0.0 is 1.0).
    if (manifest->version.normalized() <= config_.current.normalized() || manifest->files.isEmpty()) {
        end(Outcome::UpToDate, QString::fromUtf8(kUpToDate));
        return;
    }
    // Once something was offered this run, a further AskOnly check ends Skipped without a word.
    if (messages_ == Messages::AskOnly && asked_) {
        end(Outcome::Skipped);
        return;
    }
    manifest_ = *std::move(manifest);
    staged_.clear();
    const QString version = manifest_.version.toString();
    // Setting asked_ here makes later AskOnly checks in this run end Skipped, so the advice
    // appears once.
    if (config_.packageManaged && manifest_.method == UpdateMethod::ReplaceFiles) {
        asked_ = true;
        end(Outcome::ForPackageManager, QString::fromUtf8(kUsePackageManager).arg(version), true);
        return;
    }
    // Where each downloaded file goes; a page for the browser is not downloaded.
    if (manifest_.method != UpdateMethod::OpenInBrowser) {
        // staged_ is built in the same order as manifest_.files; downloadNext pairs them by index.
        for (const UpdateFile& file : manifest_.files) {
            const QString target = manifest_.method == UpdateMethod::ReplaceFiles
                                       ? installedFileFor(file.localName, config_.programFiles)
                                       : QDir(config_.downloadFolder).filePath(file.localName);
            // One listed file that is not a program file refuses the whole update before the
            // question is asked.
            if (target.isEmpty()) {
                end(Outcome::Refused, QString::fromUtf8(kUpdateFailed) +
                                          QStringLiteral("%1 不是本程序的文件").arg(file.localName));
                return;
            }
            staged_.append({target, stagedPathFor(target)});
        }
    }
    asked_ = true;
    const QString question = manifest_.message.trimmed().isEmpty()
                                 ? QStringLiteral("发现新版本 %1，是否现在升级？").arg(version)
                                 : manifest_.message;
    if (!prompter_.confirm(QStringLiteral("升级确认"), question)) {
        staged_.clear();
        end(Outcome::Declined);
        return;
    }
    if (manifest_.method == UpdateMethod::OpenInBrowser) {
        // The first address of the signed file, as it is written there.
        const QUrl page = manifest_.files.first().url;
        // A missing action counts as a failure; always is true because the operator has just
        // consented.
        if (!actions_.openInBrowser || !actions_.openInBrowser(page)) {
            end(Outcome::Failed,
                QString::fromUtf8(kUpdateFailed) + QStringLiteral("无法打开 %1").arg(page.toString()), true);
            return;
        }
        end(Outcome::Updated);
        return;
    }
    // Only a setup needs the download folder; replaced files are staged beside their targets.
    if (manifest_.method == UpdateMethod::RunSetup && !QDir().mkpath(config_.downloadFolder)) {
        end(Outcome::Failed, QString::fromUtf8(kUpdateFailed) + QStringLiteral("无法建立下载目录"), true);
        return;
    }
    next_ = 0;
    downloadNext();
}

void UpdateCheck::downloadNext() {
    // Once every file has been downloaded and checked, control passes to install.
    if (next_ >= manifest_.files.size()) {
        install();
        return;
    }
    const UpdateFile& file = manifest_.files.at(next_);
    const Replacement& place = staged_.at(next_);
    download_ = std::make_unique<Download>();
    download_->file.setFileName(place.staged);
    // Truncate discards whatever an earlier attempt left at the staged path.
    if (!download_->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        download_.reset();
        discardStaged(staged_);
        end(Outcome::Failed,
            QString::fromUtf8(kUpdateFailed) + QStringLiteral("无法写入 %1").arg(place.staged), true);
        return;
    }
    // The cap is the smaller of the listed size and the limit: listed 10 MB against 512 MB allows
    // 10 MB, so a longer download is cut off.
    const RequestLimits limits{config_.fileTimeoutMs, std::min(file.size, config_.maxFileBytes)};
    Download* d = download_.get();
    // The sink reports false when the file took fewer bytes than it received.
    const auto sink = [d](const QByteArray& piece) {
        d->hash.addData(piece);
        return d->file.write(piece) == piece.size();
    };
    http_.download(file.url, limits, sink, [this, file](const HttpResult& r) {
        // Flush result, size and digest are read before download_ is reset, since the callback
        // owns nothing else.
        const bool written = download_->file.flush();
        const qint64 size = download_->file.size();
        download_->file.close();
        const QByteArray digest = download_->hash.result();
        download_.reset();
        // A plain network error is Failed; an over-long download falls through and is Refused, as
        // a verification failure.
        if (!r.ok && !r.tooLarge) {
            discardStaged(staged_);
            end(Outcome::Failed, QString::fromUtf8(kUpdateFailed) + r.error, true);
            return;
        }
        // All four must hold: 1000 bytes listed and 1000 received with a different digest is still
        // refused.
        if (!r.ok || !written || size != file.size || digest != file.sha256) {
            discardStaged(staged_);
            end(Outcome::Refused, QString::fromUtf8(kVerificationFailed), true);
            return;
        }
        ++next_;
        downloadNext();
    });
}

void UpdateCheck::install() {
    // replaceFiles swaps every file or none; finished is emitted before restart is called.
    if (manifest_.method == UpdateMethod::ReplaceFiles) {
        QString error;
        if (!replaceFiles(staged_, &error)) {
            staged_.clear();
            end(Outcome::Failed, QString::fromUtf8(kUpdateFailed) + error, true);
            return;
        }
        staged_.clear();
        end(Outcome::Updated);
        if (actions_.restart)
            actions_.restart();
        return;
    }
    // A setup: verified and named as listed, then run.
    for (const Replacement& r : staged_) {
        // QFile::rename does not overwrite, so a previous download of the same name is removed
        // first.
        QFile::remove(r.target);
        if (!QFile::rename(r.staged, r.target)) {
            discardStaged(staged_);
            staged_.clear();
            end(Outcome::Failed,
                QString::fromUtf8(kUpdateFailed) + QStringLiteral("无法保存 %1").arg(r.target), true);
            return;
        }
    }
    // The first listed file is the one run as the setup.
    const QString setup = staged_.first().target;
    staged_.clear();
    QFile::setPermissions(setup, QFile::permissions(setup) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    if (!actions_.runSetup || !actions_.runSetup(setup)) {
        end(Outcome::Failed, QString::fromUtf8(kUpdateFailed) + QStringLiteral("无法打开 %1").arg(setup),
            true);
        return;
    }
    end(Outcome::Updated);
}

// A check ends once: the running_ guard drops any later call. Example: an AskOnly check that finds
// nothing new ends UpToDate silently, while a download failure after consent passes always and is
// shown.
void UpdateCheck::end(Outcome outcome, const QString& text, bool always) {
    if (!running_)
        return;
    running_ = false;
    if (!text.isEmpty() && (always || messages_ == Messages::All))
        prompter_.info(text);
    emit finished(outcome);
}

} // namespace vd::remote
