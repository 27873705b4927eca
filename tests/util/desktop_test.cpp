#include "util/desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(TempFolder, SystemTemporaryFolderWithTrailingSlash) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    const QString folder = vd::tempFolder();
    qputenv("TMPDIR", saved);
    EXPECT_EQ(folder, QDir(dir.path()).canonicalPath() + u'/');
}

class CreateSubfolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString base() const { return dir_.path() + u'/'; }
    bool isFolder(const QString& name) const { return QFileInfo(base() + name).isDir(); }

    QTemporaryDir dir_;
};

TEST_F(CreateSubfolder, CreatesAMissingFolderAndKeepsAnExistingOne) {
    vd::createSubfolder(base(), QStringLiteral("backup"));
    ASSERT_TRUE(isFolder(QStringLiteral("backup")));
    QFile file(base() + QStringLiteral("backup/keep.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    vd::createSubfolder(base(), QStringLiteral("backup"));
    EXPECT_TRUE(QFile::exists(base() + QStringLiteral("backup/keep.txt")));
}

TEST_F(CreateSubfolder, NamesCompareExactly) {
    ASSERT_TRUE(QDir(base()).mkdir(QStringLiteral("Data")));
    vd::createSubfolder(base(), QStringLiteral("data"));
    EXPECT_TRUE(isFolder(QStringLiteral("data")));
}

TEST_F(CreateSubfolder, FailureIsSilent) {
    QFile file(base() + QStringLiteral("taken"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    vd::createSubfolder(base(), QStringLiteral("taken"));
    EXPECT_FALSE(isFolder(QStringLiteral("taken")));
    vd::createSubfolder(base() + QStringLiteral("missing/"), QStringLiteral("sub"));
    EXPECT_FALSE(QFileInfo::exists(base() + QStringLiteral("missing")));
}

TEST(WaitWithEvents, KeepsHandlingEventsWhileWaiting) {
    bool handled = false;
    QObject context;
    QMetaObject::invokeMethod(
        &context, [&handled] { handled = true; }, Qt::QueuedConnection);
    QElapsedTimer clock;
    clock.start();
    vd::waitWithEvents(30);
    EXPECT_TRUE(handled);
    EXPECT_GE(clock.elapsed(), 30);
}

} // namespace
