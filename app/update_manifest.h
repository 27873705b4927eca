#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVersionNumber>
#include <optional>

// The version file of the update server and the rules it must pass. The file is a
// text of lines "#key=value": #version, #date, #url, #url0, #url1..#urlN (files,
// numbered without gaps), #message (text in braces, may run over several lines),
// #method, #rep1..#repN ("new=old" extension pairs for the local names), and for
// each file the program downloads #digestN (SHA-256, hex) and #sizeN (bytes); a
// page that #method 2 opens in the browser needs neither. It is trusted only with
// a valid detached Ed25519 signature beside it (<address>.sig, 64 bytes).
namespace vd::remote {

// What the program does with the files of an update.
enum class UpdateMethod { ReplaceFiles, RunSetup, OpenInBrowser };

struct UpdateFile {
    QUrl url;
    QString localName; // after the extension pairs; a plain name (empty for a page)
    QByteArray sha256; // 32 bytes; empty when not listed (a page)
    qint64 size = 0;
};

struct UpdateManifest {
    QVersionNumber version;
    QString date;
    QString url;
    QString url0;
    QString message; // without its braces; plain text
    UpdateMethod method = UpdateMethod::ReplaceFiles;
    QList<QPair<QString, QString>> extensionPairs; // new, old
    QList<UpdateFile> files;
};

// Answer size limits for the version file and its signature.
inline constexpr qint64 kMaxManifestBytes = 64 * 1024;
inline constexpr qint64 kMaxSignatureBytes = 64;

// Whether `signature` is a valid detached Ed25519 signature of `text` by `publicKey`
// (32 bytes). Wrong sizes never verify.
bool signatureHolds(const QByteArray& text, const QByteArray& signature, const QByteArray& publicKey);

// The version file read strictly: an unknown key, a repeated key, a malformed value, a
// gap in the numbering, a downloaded file without digest and size, or a local name
// that is not plain make it fail with the reason in `error`. Only for a file whose
// signature held.
std::optional<UpdateManifest> parseManifest(const QByteArray& text, QString* error);

// A plain file name: letters, digits, '.', '_' and '-', not starting with a dot,
// at most 128 characters.
bool isPlainFileName(const QString& name);

// The local name of a downloaded file: the last part of its address's path with each
// ".old" extension replaced by ".new".
QString localNameFor(const QUrl& url, const QList<QPair<QString, QString>>& extensionPairs);

} // namespace vd::remote
