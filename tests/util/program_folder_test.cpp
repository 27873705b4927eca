/*
 * Checks how the program folder and the installation paths are found. A --home argument wins, then
 * the VIPDESK_HOME variable; otherwise the folder comes from where the program is installed. The
 * result always ends with a slash. setProgramFolder overrides what getpath and programPath use,
 * and setInstallation and Installation::find fix where shipped files and libraries are looked up.
 * shopCopy copies a shipped file into the shop's folder once. These settings and environment
 * variables are process-wide, so each test clears what it sets.
 */
#include "util/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates missing parent folders first; an ASSERT failure inside a helper returns only from the
// helper.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// A missing file reads as empty bytes, so comparisons fail instead of the test stopping.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ProgramFolder, HomeArgumentWinsAndAlwaysEndsWithSlash) {
    const QString root = QDir::rootPath();
    // Both "--home x" and "--home=x" are read; the slash is added once, never doubled, and the
    // root stays "/".
    EXPECT_EQ(vd::resolveProgramFolder({"vipdesk", "--home", "/tmp/shop"}), "/tmp/shop/");
    EXPECT_EQ(vd::resolveProgramFolder({"vipdesk", "--home=/tmp/shop/"}), "/tmp/shop/");
    EXPECT_EQ(vd::resolveProgramFolder({"vipdesk", "--home", root}), "/");
}

TEST(ProgramFolder, EnvironmentThenExecutableFolder) {
    qputenv("VIPDESK_HOME", "/tmp/elsewhere");
    EXPECT_EQ(vd::resolveProgramFolder({"vipdesk"}), "/tmp/elsewhere/");
    // The variable must be removed here, or it would win over the executable's folder below.
    qunsetenv("VIPDESK_HOME");
    const QString exeFolder = vd::resolveProgramFolder({"vipdesk"});
    EXPECT_TRUE(exeFolder.endsWith('/'));
    EXPECT_EQ(exeFolder, QDir(QCoreApplication::applicationDirPath()).absolutePath() + "/");
}

TEST(ProgramFolder, OverrideAndRelativePaths) {
    // The override is cleared at the end because later tests read getpath too.
    vd::setProgramFolder("/tmp/x");
    EXPECT_EQ(vd::getpath(), "/tmp/x/");
    EXPECT_EQ(vd::programPath("syslib/syslib.db"), "/tmp/x/syslib/syslib.db");
    vd::setProgramFolder({});
    EXPECT_TRUE(vd::getpath().endsWith('/'));
}

// The reminder library carries its own copy of these helpers and is never
// told the folder: without an override it must still reach the shop's
// syslib/msg.dat, not the one beside the executable.
TEST(ProgramFolder, WithoutOverrideFollowsTheEnvironmentLikeTheProgram) {
    // Clears any override left from earlier, which would otherwise hide the environment variable.
    vd::setProgramFolder({});
    qputenv("VIPDESK_HOME", "/tmp/shop-data");
    EXPECT_EQ(vd::programPath("syslib/msg.dat"), "/tmp/shop-data/syslib/msg.dat");
    qunsetenv("VIPDESK_HOME");
}

// The shipped files are found from where the executable is: beside it, or in
// the installed layout <prefix>/share/vipdesk and <prefix>/lib/vipdesk.
TEST(Installation, FoundFromTheExecutablesFolder) {
    // Three layouts: portable holds wel.htm itself; usr/bin has it in the sibling share/vipdesk,
    // with libraries expected in lib/vipdesk even though that folder is never created; bare has
    // none.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + u'/';
    writeFile(root + "portable/wel.htm", "<html/>");
    writeFile(root + "usr/share/vipdesk/wel.htm", "<html/>");
    QDir().mkpath(root + "usr/bin");
    QDir().mkpath(root + "bare");

    const vd::Installation portable = vd::Installation::find(root + "portable");
    EXPECT_TRUE(portable.portable);
    EXPECT_EQ(portable.files, root + "portable/");
    EXPECT_EQ(portable.libraries, root + "portable/");

    const vd::Installation installed = vd::Installation::find(root + "usr/bin");
    EXPECT_FALSE(installed.portable);
    EXPECT_EQ(installed.files, root + "usr/share/vipdesk/");
    EXPECT_EQ(installed.libraries, root + "usr/lib/vipdesk/");

    // Nothing anywhere: looked for beside the executable, where the missing
    // files are then reported.
    const vd::Installation bare = vd::Installation::find(root + "bare");
    EXPECT_TRUE(bare.portable);
    EXPECT_EQ(bare.files, root + "bare/");
}

// Points the installation at a shipped tree under the temporary folder and overrides the program
// folder with home; TearDown resets both and XDG_DATA_HOME.
class InstallationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        shipped = dir_.path() + "/share/vipdesk/";
        home = dir_.path() + "/home/";
        QDir().mkpath(home);
        vd::setInstallation({shipped, dir_.path() + "/lib/vipdesk", false});
        vd::setProgramFolder(home);
    }
    void TearDown() override {
        vd::setInstallation({});
        vd::setProgramFolder({});
        qunsetenv("XDG_DATA_HOME");
    }

    QTemporaryDir dir_;
    QString shipped;
    QString home;
};

TEST_F(InstallationTest, InstalledCopyKeepsItsDataInTheUsersDataFolder) {
    qunsetenv("VIPDESK_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path() + "/data"));
    // With XDG_DATA_HOME set to <tmp>/data, an installed copy keeps its data in
    // <tmp>/data/vipdesk/, and --home still wins over it.
    EXPECT_EQ(vd::resolveProgramFolder({"vipdesk"}), dir_.path() + "/data/vipdesk/");
    EXPECT_EQ(vd::resolveProgramFolder({"vipdesk", "--home", "/tmp/shop"}), "/tmp/shop/");
    EXPECT_EQ(vd::installedPath("style/amethyst.qss"), shipped + "style/amethyst.qss");
    EXPECT_EQ(vd::installedLibrary("libremindpad.so"), dir_.path() + "/lib/vipdesk/libremindpad.so");

    // In a portable installation the program folder is the files folder, and with the libraries
    // entry empty the library is found beside the files.
    vd::setInstallation({dir_.path() + "/portable", {}, true});
    EXPECT_EQ(vd::resolveProgramFolder({"vipdesk"}), dir_.path() + "/portable/");
    EXPECT_EQ(vd::installedLibrary("libremindpad.so"), dir_.path() + "/portable/libremindpad.so");
}

TEST_F(InstallationTest, ShopCopyIsMadeOnceAndKeepsTheShopsEdits) {
    writeFile(shipped + "menu/myleft.html", "shipped");
    // The shipped file is read-only, yet the copy must come out writable by its owner.
    QFile::setPermissions(shipped + "menu/myleft.html",
                          QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

    const QString copy = vd::shopCopy("menu/myleft.html");
    EXPECT_EQ(copy, home + "menu/myleft.html");
    EXPECT_EQ(readFile(copy), "shipped");
    EXPECT_TRUE(QFile::permissions(copy) & QFile::WriteOwner) << "the shop's copy is there to be edited";

    // A second call finds the copy and leaves the shop's edit in place.
    writeFile(copy, "edited by the shop");
    EXPECT_EQ(vd::shopCopy("menu/myleft.html"), copy);
    EXPECT_EQ(readFile(copy), "edited by the shop");

    // Nothing shipped: the shipped name is handed back for the caller to report.
    EXPECT_EQ(vd::shopCopy("menu/missing.html"), shipped + "menu/missing.html");
    // No empty copy is made when the shipped file is missing.
    EXPECT_FALSE(QFile::exists(home + "menu/missing.html"));
}

} // namespace
