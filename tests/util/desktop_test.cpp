/*
 * Exercises three desktop helpers against a scratch temporary folder. GetTempDirectory must follow
 * TMPDIR and return its canonical path with a trailing slash. mycreate must make a named folder
 * under a base path that ends in a slash, keep an existing folder's contents and fail without
 * complaint. Delay must keep handling events while it waits.
 */
#include "util/desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(GetTempDirectory, SystemTemporaryFolderWithTrailingSlash) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The saved value is put back right after the call, so later tests see the folder they started
    // with.
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    const QString folder = vd::GetTempDirectory();
    qputenv("TMPDIR", saved);
    // canonicalPath resolves links, so the expected value matches even when the temporary folder
    // is reached through one.
    EXPECT_EQ(folder, QDir(dir.path()).canonicalPath() + u'/');
}

class Mycreate : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString base() const { return dir_.path() + u'/'; }
    bool isFolder(const QString& name) const { return QFileInfo(base() + name).isDir(); }

    QTemporaryDir dir_;
};

TEST_F(Mycreate, CreatesAMissingFolderAndKeepsAnExistingOne) {
    vd::mycreate(base(), QStringLiteral("backup"));
    ASSERT_TRUE(isFolder(QStringLiteral("backup")));
    QFile file(base() + QStringLiteral("backup/keep.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    vd::mycreate(base(), QStringLiteral("backup"));
    EXPECT_TRUE(QFile::exists(base() + QStringLiteral("backup/keep.txt")));
}

TEST_F(Mycreate, NamesCompareExactly) {
    ASSERT_TRUE(QDir(base()).mkdir(QStringLiteral("Data")));
    // A folder whose name differs only in case must not keep mycreate from making "data".
    vd::mycreate(base(), QStringLiteral("data"));
    EXPECT_TRUE(isFolder(QStringLiteral("data")));
}

TEST_F(Mycreate, FailureIsSilent) {
    QFile file(base() + QStringLiteral("taken"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A plain file already holds the name, so no folder appears and no error is raised.
    vd::mycreate(base(), QStringLiteral("taken"));
    EXPECT_FALSE(isFolder(QStringLiteral("taken")));
    // Only the last level is created: with the base folder missing, nothing is made at all.
    vd::mycreate(base() + QStringLiteral("missing/"), QStringLiteral("sub"));
    EXPECT_FALSE(QFileInfo::exists(base() + QStringLiteral("missing")));
}

TEST(Delay, KeepsHandlingEventsWhileWaiting) {
    bool handled = false;
    QObject context;
    // A queued call runs only when events are processed, so handled becomes true only if Delay
    // pumps the event loop during its wait.
    QMetaObject::invokeMethod(
        &context, [&handled] { handled = true; }, Qt::QueuedConnection);
    QElapsedTimer clock;
    clock.start();
    vd::Delay(30);
    EXPECT_TRUE(handled);
    EXPECT_GE(clock.elapsed(), 30);
}

} // namespace
