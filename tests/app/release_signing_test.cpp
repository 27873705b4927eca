#include "app/update_manifest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vd::remote {
namespace {

QByteArray run(const QStringList& arguments, int* exitCode = nullptr) {
    QProcess tool;
    tool.start(QStringLiteral(VIPDESK_SIGN_TOOL), arguments);
    EXPECT_TRUE(tool.waitForFinished(20000));
    if (exitCode)
        *exitCode = tool.exitCode();
    return tool.readAllStandardOutput();
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the release tool signs is what the program accepts, and nothing else.
TEST(ReleaseSigning, TheToolsSignatureHoldsInTheProgram) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString secret = dir.filePath(QStringLiteral("release.key"));
    const QString pub = dir.filePath(QStringLiteral("release.pub"));
    int code = -1;
    run({QStringLiteral("keygen"), secret, pub}, &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(QFile::permissions(secret) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // A second keygen never overwrites a secret key.
    run({QStringLiteral("keygen"), secret, pub}, &code);
    EXPECT_NE(code, 0);

    const QString version = dir.filePath(QStringLiteral("version.txt"));
    const QByteArray text = "#version=1.1\r\n#message={新版本}\r\n";
    QFile file(version);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    run({QStringLiteral("sign"), secret, version}, &code);
    ASSERT_EQ(code, 0);

    const QByteArray key = QByteArray::fromHex(readAll(pub).trimmed());
    const QByteArray signature = readAll(version + QStringLiteral(".sig"));
    EXPECT_TRUE(signatureHolds(text, signature, key));
    EXPECT_FALSE(signatureHolds(text + "#method=1\r\n", signature, key));

    // The digest lines are those the version file needs for that file.
    const QByteArray digest = run({QStringLiteral("digest"), version});
    EXPECT_TRUE(
        digest.contains("#digestN=" + QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex()));
    EXPECT_TRUE(digest.contains("#sizeN=" + QByteArray::number(text.size())));
}

} // namespace
} // namespace vd::remote
