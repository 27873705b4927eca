/*
 * Tests the update manifest parser, the plain-file-name rule and the detached signature check.
 * Each manifest test starts from the one valid text that validFile builds and changes a single
 * substring with QByteArray::replace, so a refusal can be traced to that one change. parseManifest
 * gives a value that tests false on refusal and, when handed a QString, fills it with the reason.
 * The signature test makes its own libsodium key pairs, so sodium_init has to succeed before any
 * crypto_sign call.
 */
#include "app/update_manifest.h"
#include "util/codepage.h"

#include <gtest/gtest.h>
#include <sodium.h>

namespace vd::remote {
namespace {

// 64 hex characters, which fromHex turns into 32 bytes, the length of a SHA-256 digest; the
// upper-case 'B' in the second digest checks that either case of hex is read.
const QByteArray kDigestA = QByteArray(64, 'a');
const QByteArray kDigestB = QByteArray(64, 'B');

// Every line ends in CRLF, and the message runs over two lines inside its braces. File 1 takes its
// local name from the last segment of its address. File 2's ".s_" ending is mapped back through
// the rep1 pair "so=s_", and its size of 0 is accepted.
QByteArray validFile() {
    return "#version=1.2.3\r\n"
           "#date=2026-12-01\r\n"
           "#url=https://dl.example.com/\r\n"
           "#url0=https://dl.example.com/notes.htm\r\n"
           "#message={本次升级：\r\n"
           "<b>修正</b>小票打印}\r\n"
           "#method=0\r\n"
           "#rep1=so=s_\r\n"
           "#url1=https://dl.example.com/1.3/vipdesk\r\n"
           "#digest1=" +
           kDigestA +
           "\r\n"
           "#size1=1024\r\n"
           "#url2=https://dl.example.com/1.3/libremindpad.s_\r\n"
           "#digest2=" +
           kDigestB +
           "\r\n"
           "#size2=0\r\n";
}

TEST(UpdateManifest, ReadsEveryKey) {
    QString error;
    const auto manifest = parseManifest(validFile(), &error);
    ASSERT_TRUE(manifest) << error.toStdString();
    EXPECT_EQ(manifest->version, QVersionNumber(1, 2, 3));
    EXPECT_EQ(manifest->date, QStringLiteral("2026-12-01"));
    EXPECT_EQ(manifest->url0, QStringLiteral("https://dl.example.com/notes.htm"));
    // The text between the braces, over its lines, markup and all.
    EXPECT_EQ(manifest->message, QStringLiteral("本次升级：\n<b>修正</b>小票打印"));
    // A method of 0 reads as ReplaceFiles, the same as 3 and an empty value (see
    // MethodAndEncoding).
    EXPECT_EQ(manifest->method, UpdateMethod::ReplaceFiles);
    ASSERT_EQ(manifest->files.size(), 2);
    EXPECT_EQ(manifest->files[0].localName, QStringLiteral("vipdesk"));
    // The digest is kept as raw bytes: the 64 hex characters in the file become 32 bytes.
    EXPECT_EQ(manifest->files[0].sha256, QByteArray::fromHex(kDigestA));
    EXPECT_EQ(manifest->files[0].size, 1024);
    // The extension pair turns the downloaded ".s_" back into ".so".
    EXPECT_EQ(manifest->files[1].localName, QStringLiteral("libremindpad.so"));
    EXPECT_EQ(manifest->files[1].url, QUrl(QStringLiteral("https://dl.example.com/1.3/libremindpad.s_")));
}

TEST(UpdateManifest, MethodAndEncoding) {
    // The result is dereferenced without a check, so every value passed here must give a manifest
    // that parses.
    const auto method = [](const QByteArray& value) {
        QByteArray text = validFile();
        text.replace("#method=0", "#method=" + value);
        return parseManifest(text, nullptr)->method;
    };
    EXPECT_EQ(method("1"), UpdateMethod::RunSetup);
    EXPECT_EQ(method("2"), UpdateMethod::OpenInBrowser);
    EXPECT_EQ(method("3"), UpdateMethod::ReplaceFiles);
    // An empty value falls back to ReplaceFiles, just as 0 and 3 do.
    EXPECT_EQ(method(""), UpdateMethod::ReplaceFiles);

    // A file saved in code page 936 reads as well as one in UTF-8.
    const QByteArray ansi = toAnsi(QString::fromUtf8(validFile()));
    // Makes sure the conversion really changed the bytes; otherwise the next check would only
    // repeat the UTF-8 case.
    ASSERT_NE(ansi, validFile());
    EXPECT_EQ(parseManifest(ansi, nullptr)->message, QStringLiteral("本次升级：\n<b>修正</b>小票打印"));
}

// A page opened in the browser is not downloaded: it needs no digest, size or
// plain file name; a downloaded file still does.
TEST(UpdateManifest, OnlyDownloadedFilesNeedDigestAndSize) {
    QByteArray text = validFile();
    // Strips both digests and both sizes, and the next replace leaves file 2's address ending in
    // "/", so it has no plain name.
    for (const QByteArray& line :
         QList<QByteArray>{"#digest1=" + kDigestA, "#size1=1024", "#digest2=" + kDigestB, "#size2=0"})
        text.replace(line + "\r\n", "");
    text.replace("#url2=https://dl.example.com/1.3/libremindpad.s_", "#url2=https://dl.example.com/1.3/");
    // Under method 0 the files are downloaded, so the stripped entries make the whole manifest
    // fail.
    EXPECT_FALSE(parseManifest(text, nullptr));

    // The same text with method 2 is accepted, because nothing is downloaded.
    text.replace("#method=0", "#method=2");
    QString error;
    const auto page = parseManifest(text, &error);
    ASSERT_TRUE(page) << error.toStdString();
    EXPECT_EQ(page->method, UpdateMethod::OpenInBrowser);
    ASSERT_EQ(page->files.size(), 2);
    EXPECT_EQ(page->files[0].url, QUrl(QStringLiteral("https://dl.example.com/1.3/vipdesk")));
    EXPECT_EQ(page->files[1].url, QUrl(QStringLiteral("https://dl.example.com/1.3/")));

    // Its address is still a web address.
    text.replace("#url1=https://dl.example.com/1.3/vipdesk", "#url1=file:///etc/passwd");
    EXPECT_FALSE(parseManifest(text, nullptr));
}

TEST(UpdateManifest, RefusesWhatItCannotTrust) {
    // Each case swaps `from` for `to` in validFile(). The assertion at the start of the loop
    // insists that `from` occurs, so a mistyped case cannot pass without testing anything.
    struct Case {
        const char* what;
        QByteArray from;
        QByteArray to;
    };
    const Case cases[] = {
        {"no version", "#version=1.2.3", ""},
        {"version not a number", "#version=1.2.3", "#version=1.2.3-beta"},
        {"unknown key", "#method=0", "#exec=rm -rf /"},
        {"line without key", "#method=0", "method=0"},
        {"repeated key", "#method=0", "#method=0\r\n#method=1"},
        {"gap in files", "#url2=", "#url3="},
        {"file without digest", "#digest2=" + kDigestB, ""},
        {"digest not SHA-256", "#digest1=" + kDigestA, "#digest1=abcd"},
        {"size not a number", "#size1=1024", "#size1=-5"},
        {"file address not web", "#url1=https://dl.example.com/1.3/vipdesk", "#url1=file:///usr/bin/vipdesk"},
        {"path in name", "#url1=https://dl.example.com/1.3/vipdesk",
         "#url1=https://dl.example.com/1.3/..%2Fvipdesk"},
        {"hidden name", "#url1=https://dl.example.com/1.3/vipdesk",
         "#url1=https://dl.example.com/1.3/.profile"},
        {"name outside the plain set", "#url1=https://dl.example.com/1.3/vipdesk",
         "#url1=https://dl.example.com/1.3/vip%20desk"},
        {"pair making a path", "#rep1=so=s_", "#rep1=/so=s_"},
        {"same file twice", "#url2=https://dl.example.com/1.3/libremindpad.s_",
         "#url2=https://dl.example.com/other/vipdesk"},
        {"message without end", "小票打印}", "小票打印"},
        {"text behind message", "小票打印}", "小票打印} #method=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray text = validFile();
        ASSERT_TRUE(text.contains(c.from));
        text.replace(c.from, c.to);
        QString error;
        // Each refusal must also fill the error text, not just return nothing.
        EXPECT_FALSE(parseManifest(text, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(PlainFileName, AcceptsOnlyNamesWithoutPathOrLeadingDot) {
    for (const char* name : {"vipdesk", "libremindpad.so", "wel.htm", "a-b_c.1"})
        EXPECT_TRUE(isPlainFileName(QString::fromUtf8(name))) << name;
    for (const char* name : {"", ".", "..", ".hidden", "../vipdesk", "a/b", "a\\b", "会员.htm", "a b", "a:b"})
        EXPECT_FALSE(isPlainFileName(QString::fromUtf8(name))) << name;
    // Length is bounded as well: a name of 129 characters is refused.
    EXPECT_FALSE(isPlainFileName(QString(129, QLatin1Char('a'))));
}

TEST(ManifestSignature, HoldsOnlyForTheSignedTextAndKey) {
    ASSERT_GE(sodium_init(), 0);
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    unsigned char otherPk[crypto_sign_PUBLICKEYBYTES], otherSk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    crypto_sign_keypair(otherPk, otherSk);
    const QByteArray text = validFile();
    QByteArray signature(crypto_sign_BYTES, '\0');
    // The signature covers the exact bytes of the text, CRLFs included, so any change to them must
    // break it.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(text.constData()), text.size(), sk);
    const QByteArray key(reinterpret_cast<const char*>(pk), sizeof pk);
    const QByteArray otherKey(reinterpret_cast<const char*>(otherPk), sizeof otherPk);

    EXPECT_TRUE(signatureHolds(text, signature, key));
    EXPECT_FALSE(signatureHolds(text, signature, otherKey));
    QByteArray changed = text;
    changed.replace("#method=0", "#method=1");
    EXPECT_FALSE(signatureHolds(changed, signature, key));
    // 63 bytes is one short of crypto_sign_BYTES (64); signatureHolds expects the raw signature,
    // so the base64 form on the next line is refused too.
    EXPECT_FALSE(signatureHolds(text, signature.left(63), key));
    EXPECT_FALSE(signatureHolds(text, signature.toBase64(), key));
    EXPECT_FALSE(signatureHolds(text, QByteArray(64, '\0'), key));
    // 31 bytes is one short of a 32-byte public key.
    EXPECT_FALSE(signatureHolds(text, signature, key.left(31)));
}

} // namespace
} // namespace vd::remote
