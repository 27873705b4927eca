#include "util/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(ProgramFolder, HomeArgumentWinsAndAlwaysEndsWithSlash) {
    const QString root = QDir::rootPath();
    EXPECT_EQ(vd::resolveProgramFolder({"vipdesk", "--home", "/tmp/shop"}), "/tmp/shop/");
    EXPECT_EQ(vd::resolveProgramFolder({"vipdesk", "--home=/tmp/shop/"}), "/tmp/shop/");
    EXPECT_EQ(vd::resolveProgramFolder({"vipdesk", "--home", root}), "/");
}

TEST(ProgramFolder, EnvironmentThenExecutableFolder) {
    qputenv("VIPDESK_HOME", "/tmp/elsewhere");
    EXPECT_EQ(vd::resolveProgramFolder({"vipdesk"}), "/tmp/elsewhere/");
    qunsetenv("VIPDESK_HOME");
    const QString exeFolder = vd::resolveProgramFolder({"vipdesk"});
    EXPECT_TRUE(exeFolder.endsWith('/'));
    EXPECT_EQ(exeFolder, QDir(QCoreApplication::applicationDirPath()).absolutePath() + "/");
}

TEST(ProgramFolder, OverrideAndRelativePaths) {
    vd::setProgramFolder("/tmp/x");
    EXPECT_EQ(vd::getpath(), "/tmp/x/");
    EXPECT_EQ(vd::programPath("syslib/syslib.db"), "/tmp/x/syslib/syslib.db");
    vd::setProgramFolder({});
    EXPECT_TRUE(vd::getpath().endsWith('/'));
}

} // namespace
