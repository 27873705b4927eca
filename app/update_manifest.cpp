/*
 * Reads and checks a signed version file. signatureHolds verifies a detached Ed25519 signature
 * with libsodium. parseManifest decodes the text, collects "#key=value" lines into single and
 * numbered keys plus a braced #message that may span lines, and then builds an UpdateManifest,
 * refusing the whole file on any unknown, duplicate, malformed or gapped entry. localNameFor and
 * isPlainFileName decide the name under which a downloaded file is saved.
 */
#include "update_manifest.h"

#include "notice_filters.h"
#include "util/codepage.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <map>
#include <sodium.h>

namespace vd::remote {
namespace {

// UTF-8 when the whole file is valid UTF-8, else code page 936.
QString decodeManifest(const QByteArray& text) {
    // Stateless, and hasError is read after the whole buffer, so a single invalid byte anywhere
    // switches the decoding.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(text);
    if (!utf8.hasError())
        return decoded;
    return fromAnsi(text);
}

// "#url12" -> ("#url", 12); a key without a number gives -1.
std::pair<QString, int> splitNumber(const QString& key) {
    // Counts digits from the end: "#digest3" gives ("#digest", 3).
    int digits = 0;
    while (digits < key.size() && key.at(key.size() - 1 - digits).isDigit())
        ++digits;
    // More than four digits is no number: "#url12345" gives -1.
    if (digits == 0 || digits > 4)
        return {key, -1};
    const QString number = key.right(digits);
    // A leading zero is refused ("#url01" gives -1), so each number has one spelling; a lone "0"
    // passes here and is refused later.
    if (number.size() > 1 && number.startsWith(QLatin1Char('0')))
        return {key, -1};
    return {key.left(key.size() - digits), number.toInt()};
}

} // namespace

bool signatureHolds(const QByteArray& text, const QByteArray& signature, const QByteArray& publicKey) {
    // Wrong lengths are refused before libsodium reads any of the buffers.
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    // libsodium must be initialised before use; a failure counts as a bad signature.
    if (sodium_init() < 0)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(text.constData()),
                                       static_cast<unsigned long long>(text.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

bool isPlainFileName(const QString& name) {
    // The first character cannot be a dot, so "..", hidden names and separators are all excluded;
    // at most 128 characters.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,127}$"));
    return plain.match(name).hasMatch();
}

QString localNameFor(const QUrl& url, const QList<QPair<QString, QString>>& extensionPairs) {
    // Encoded, so that an escaped separator stays visible and fails the plain-name rule.
    QString name = url.fileName(QUrl::FullyEncoded);
    // Every occurrence is replaced: the pair (exe, bin) turns "setup.bin" into "setup.exe".
    for (const auto& [newExtension, oldExtension] : extensionPairs)
        name.replace(QLatin1Char('.') + oldExtension, QLatin1Char('.') + newExtension);
    return name;
}

std::optional<UpdateManifest> parseManifest(const QByteArray& bytes, QString* error) {
    const auto refuse = [error](const QString& why) -> std::optional<UpdateManifest> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Checked here as well, so a caller that skipped the download cap still cannot pass a huge
    // file.
    if (bytes.size() > kMaxManifestBytes)
        return refuse(QStringLiteral("升级信息文件过大"));
    const QStringList lines = decodeManifest(bytes).split(QLatin1Char('\n'));
    std::map<QString, QString> plain;                   // #version, #date, #url, #url0, #message, #method
    std::map<QString, std::map<int, QString>> numbered; // #url, #rep, #digest, #size by number
    QString message;
    bool inMessage = false;
    bool haveMessage = false;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Inside a message, text up to the first '}' is kept; anything other than spaces after it
        // refuses the file.
        if (inMessage) {
            const qsizetype close = line.indexOf(QLatin1Char('}'));
            if (close < 0) {
                message += QLatin1Char('\n') + line;
                continue;
            }
            if (!line.mid(close + 1).trimmed().isEmpty())
                return refuse(QStringLiteral("升级说明格式错误"));
            message += QLatin1Char('\n') + line.left(close);
            inMessage = false;
            continue;
        }
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // '=' at index 2 or later leaves at least one character after '#' for the key.
        if (!line.startsWith(QLatin1Char('#')) || equals < 2)
            return refuse(QStringLiteral("升级信息中有无法识别的行：%1").arg(line.left(40)));
        // Keys are case-insensitive: "#Version" and "#version" are the same key, and so a
        // duplicate.
        const QString key = line.left(equals).trimmed().toLower();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("#message")) {
            if (haveMessage || !value.startsWith(QLatin1Char('{')))
                return refuse(QStringLiteral("升级说明格式错误"));
            haveMessage = true;
            // "{text}" gives "text"; "{text" opens a message that continues on the next lines;
            // "{a}b" is refused.
            const qsizetype close = value.indexOf(QLatin1Char('}'));
            if (close < 0) {
                message = value.mid(1);
                inMessage = true;
            } else if (close != value.size() - 1) {
                return refuse(QStringLiteral("升级说明格式错误"));
            } else {
                message = value.mid(1, close - 1);
            }
            continue;
        }
        if (key == QLatin1String("#version") || key == QLatin1String("#date") ||
            key == QLatin1String("#url") || key == QLatin1String("#url0") ||
            key == QLatin1String("#method")) {
            if (!plain.emplace(key, value).second)
                return refuse(QStringLiteral("升级信息中 %1 重复").arg(key));
            continue;
        }
        const auto [stem, number] = splitNumber(key);
        static const QStringList stems = {QStringLiteral("#url"), QStringLiteral("#rep"),
                                          QStringLiteral("#digest"), QStringLiteral("#size")};
        // number < 1 covers both a key without a number (-1) and "0".
        if (number < 1 || !stems.contains(stem))
            return refuse(QStringLiteral("升级信息中有无法识别的项：%1").arg(key.left(40)));
        if (!numbered[stem].emplace(number, value).second)
            return refuse(QStringLiteral("升级信息中 %1 重复").arg(key));
    }
    if (inMessage)
        return refuse(QStringLiteral("升级说明缺少结束的“}”"));

    UpdateManifest manifest;
    manifest.message = message;
    // A missing #version reads as empty and then fails the form below, which allows one to four
    // parts of up to six digits, e.g. "2.10.3" but not "v2".
    manifest.version = QVersionNumber::fromString(plain[QStringLiteral("#version")]);
    static const QRegularExpression versionForm(QStringLiteral("^\\d{1,6}(\\.\\d{1,6}){0,3}$"));
    if (!versionForm.match(plain[QStringLiteral("#version")]).hasMatch())
        return refuse(QStringLiteral("升级信息中没有有效的版本号"));
    manifest.date = plain[QStringLiteral("#date")];
    manifest.url = plain[QStringLiteral("#url")];
    manifest.url0 = plain[QStringLiteral("#url0")];
    const QString method = plain[QStringLiteral("#method")];
    // "1" is a setup, "2" a page for the browser; any other value, or none, replaces files.
    manifest.method = method == QLatin1String("1")   ? UpdateMethod::RunSetup
                      : method == QLatin1String("2") ? UpdateMethod::OpenInBrowser
                                                     : UpdateMethod::ReplaceFiles;

    // Numbered entries run 1, 2, 3 ... without gaps; digests and sizes go with files.
    const auto contiguous = [](const std::map<int, QString>& entries) {
        // The map is sorted, so keys 1, 2, 4 fail at 4.
        int expected = 1;
        for (const auto& entry : entries)
            if (entry.first != expected++)
                return false;
        return true;
    };
    for (const auto& [stem, entries] : numbered)
        if (!contiguous(entries))
            return refuse(QStringLiteral("升级信息中 %1 的编号不连续").arg(stem));

    for (const auto& [number, pair] : numbered[QStringLiteral("#rep")]) {
        // "#rep1=exe=bin" arrives as "exe=bin": the new extension first, then the one it replaces.
        const QStringList parts = pair.split(QLatin1Char('='));
        static const QRegularExpression extension(QStringLiteral("^[A-Za-z0-9_-]{1,16}$"));
        if (parts.size() != 2 || !extension.match(parts[0]).hasMatch() ||
            !extension.match(parts[1]).hasMatch())
            return refuse(QStringLiteral("升级信息中 #rep%1 格式错误").arg(number));
        manifest.extensionPairs.append({parts[0], parts[1]});
    }

    // A page opened in the browser is not downloaded: its address, signed with the
    // rest of the file, is all it needs. Files the program downloads carry a digest
    // and a size and are saved under a plain name.
    const bool downloads = manifest.method != UpdateMethod::OpenInBrowser;
    const auto& urls = numbered[QStringLiteral("#url")];
    const auto& digests = numbered[QStringLiteral("#digest")];
    const auto& sizes = numbered[QStringLiteral("#size")];
    // Since every numbered set runs from 1 without gaps, equal counts mean each address has the
    // digest and size of the same number.
    if (downloads ? digests.size() != urls.size() || sizes.size() != urls.size()
                  : digests.size() > urls.size() || sizes.size() > urls.size())
        return refuse(QStringLiteral("升级信息中每个文件都要有校验值和大小"));
    for (const auto& [number, address] : urls) {
        UpdateFile file;
        file.url = QUrl(address, QUrl::StrictMode);
        if (!isWebAddress(file.url))
            return refuse(QStringLiteral("升级信息中 #url%1 不是网址").arg(number));
        if (const auto digest = digests.find(number); digest != digests.end()) {
            static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
            if (!hex.match(digest->second).hasMatch())
                return refuse(QStringLiteral("升级信息中 #digest%1 格式错误").arg(number));
            // 64 hex digits give the 32 bytes a SHA-256 result has.
            file.sha256 = QByteArray::fromHex(digest->second.toLatin1());
        }
        if (const auto size = sizes.find(number); size != sizes.end()) {
            static const QRegularExpression count(QStringLiteral("^\\d{1,12}$"));
            if (!count.match(size->second).hasMatch())
                return refuse(QStringLiteral("升级信息中 #size%1 格式错误").arg(number));
            // At most twelve digits, so the value always fits in a qint64.
            file.size = size->second.toLongLong();
        }
        if (downloads) {
            file.localName = localNameFor(file.url, manifest.extensionPairs);
            if (!isPlainFileName(file.localName))
                return refuse(QStringLiteral("升级文件名不合规：%1").arg(file.localName.left(60)));
            // Two addresses with the same local name would share a target and staged path, so the
            // file is refused.
            for (const UpdateFile& earlier : manifest.files)
                if (earlier.localName == file.localName)
                    return refuse(QStringLiteral("升级文件重复：%1").arg(file.localName));
        }
        manifest.files.append(file);
    }
    // The file list may be empty; consider treats that as nothing to install.
    return manifest;
}

} // namespace vd::remote
