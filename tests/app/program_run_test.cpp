// Runs the real program as a shop would: from the build's bin folder and from
// an installed copy, on an empty program folder, with nobody at the screen.

#include "app/update_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kBinFolder = QStringLiteral(VIPDESK_BIN_DIR);

struct Outcome {
    bool finished = false; // ended by itself within the time allowed
    int exitCode = -1;
    QString err;
    QString out;
};

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString path(const QString& relative) const { return dir_.path() + u'/' + relative; }

    // Offscreen, with the user's data folder inside the test's own folder.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.remove(QStringLiteral("VIPDESK_HOME"));
        return env;
    }

    // As environment(), but no display can be opened.
    QProcessEnvironment withoutDisplay() const {
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

    Outcome run(const QString& program, const QStringList& arguments, int seconds = 150) const {
        return run(program, arguments, environment(), seconds);
    }
    Outcome run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                int seconds) const {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        Outcome o;
        if (!process.waitForStarted(30000)) {
            o.err = process.errorString();
            return o;
        }
        o.finished = process.waitForFinished(seconds * 1000);
        if (!o.finished) {
            process.kill();
            process.waitForFinished();
        }
        o.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        o.err += QString::fromUtf8(process.readAllStandardError());
        o.out = QString::fromUtf8(process.readAllStandardOutput());
        return o;
    }

    // Screenshots of the program on `home`'s data, into shots/.
    Outcome screenshots(const QString& program, const QStringList& home) const {
        return run(program,
                   home + QStringList{QStringLiteral("--screenshots"), path(QStringLiteral("shots"))});
    }

    // The first screenshot whose name ends with `name`.
    QImage shot(const QString& name) const {
        const QStringList files = QDir(path(QStringLiteral("shots")))
                                      .entryList({QStringLiteral("*-") + name + QStringLiteral(".png")});
        return files.isEmpty() ? QImage() : QImage(path(QStringLiteral("shots/") + files.first()));
    }

    // The main window on the home page wears the purple style: its menu bar.
    void expectStyled() const {
        const QImage home = shot(QStringLiteral("home"));
        ASSERT_FALSE(home.isNull());
        EXPECT_EQ(QColor(home.pixel(4, 4)), QColor(0x4e, 0x2a, 0x78)) << "no style sheet";
    }

    // The member menu was built in the program folder from its copy of the page.
    void expectMenus(const QString& home) const {
        QFile left(home + QStringLiteral("/menu/left.htm"));
        ASSERT_TRUE(left.open(QIODevice::ReadOnly)) << left.fileName().toStdString();
        EXPECT_TRUE(left.readAll().contains("id=\"button2\""));
        EXPECT_TRUE(QFile::exists(home + QStringLiteral("/menu/myleft.html")));
        EXPECT_TRUE(QFile::exists(home + QStringLiteral("/syslib/syslib.db")));
    }

private:
    QTemporaryDir dir_;
};

TEST_F(ProgramRun, EmptyHomeGetsItsPagesMenusAndStyle) {
    const QString home = path(QStringLiteral("home"));
    const Outcome o = screenshots(kBinFolder + QStringLiteral("/vipdesk"), {QStringLiteral("--home"), home});
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_FALSE(o.err.contains(QStringLiteral("page file missing"))) << o.err.toStdString();
    expectMenus(home);
    expectStyled();
    EXPECT_FALSE(QFile::exists(home + QStringLiteral("/wel.htm"))) << "shipped pages stay where they ship";
}

TEST_F(ProgramRun, InstalledCopyRunsWithItsDataInTheUsersDataFolder) {
    const QString prefix = path(QStringLiteral("prefix"));
    QProcess install;
    install.start(
        QStringLiteral(CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(VIPDESK_BUILD_DIR), QStringLiteral("--prefix"), prefix});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    for (const char* file :
         {"share/applications/vipdesk.desktop", "share/icons/hicolor/scalable/apps/vipdesk.svg",
          "share/vipdesk/style/amethyst.qss", "lib/vipdesk/libremindpad.so", "share/man/man1/vipdesk.1.gz",
          "share/doc/vipdesk/copyright"})
        EXPECT_TRUE(QFile::exists(prefix + u'/' + QLatin1String(file))) << file;
    QFile entry(prefix + QStringLiteral("/share/applications/vipdesk.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray desktop = entry.readAll();
    EXPECT_TRUE(desktop.contains("\nExec=" + QFile::encodeName(prefix) + "/bin/vipdesk\n"))
        << desktop.toStdString();
    EXPECT_TRUE(desktop.contains("\nIcon=vipdesk\n"));
    // What an update may replace is what was installed here.
    for (const QString& file : vd::remote::programFiles(prefix + QStringLiteral("/bin/vipdesk"),
                                                        prefix + QStringLiteral("/share/vipdesk"),
                                                        prefix + QStringLiteral("/lib/vipdesk")))
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();

    const Outcome o = screenshots(prefix + QStringLiteral("/bin/vipdesk"), {});
    ASSERT_TRUE(o.finished);
    EXPECT_EQ(o.exitCode, 0) << o.err.toStdString();
    EXPECT_FALSE(o.err.contains(QStringLiteral("page file missing"))) << o.err.toStdString();
    expectMenus(path(QStringLiteral("data/vipdesk")));
    expectStyled();
    EXPECT_FALSE(QFile::exists(prefix + QStringLiteral("/bin/syslib")))
        << "nothing written beside the program";
}

// A headless task answers every prompt itself, closes any window that would
// wait, finishes, and fails listing what it saw.
TEST_F(ProgramRun, HeadlessTasksNeverWaitAndListWhatTheySaw) {
    const QString program = kBinFolder + QStringLiteral("/vipdesk");
    // The member menu cannot be written: a folder stands where it goes.
    const QString blocked = path(QStringLiteral("blocked"));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/menu/left.htm")));
    // No database can be made: a file stands where its folder goes.
    const QString broken = path(QStringLiteral("broken"));
    QDir().mkpath(broken);
    QFile syslib(broken + QStringLiteral("/syslib"));
    ASSERT_TRUE(syslib.open(QIODevice::WriteOnly));
    syslib.close();

    struct Case {
        QStringList arguments;
        int exitCode;
        QString listed;
    };
    const Case cases[] = {
        {{QStringLiteral("--home"), blocked, QStringLiteral("--screenshots"), path(QStringLiteral("shots"))},
         2,
         QStringLiteral("无法写入文件")},
        {{QStringLiteral("--home"), broken, QStringLiteral("--screenshots"), path(QStringLiteral("shots"))},
         1,
         QStringLiteral("无法建立数据库文件夹")},
        {{QStringLiteral("--home"), broken, QStringLiteral("--demo")}, 1, QStringLiteral("意外的提示")},
    };
    for (const Case& c : cases) {
        const Outcome o = run(program, c.arguments, 120);
        const std::string what = c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(o.finished) << what << ": waited";
        EXPECT_EQ(o.exitCode, c.exitCode) << what << "\n" << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(c.listed)) << what << "\n" << o.err.toStdString();
    }
}

// Options that only ask something end at once, without a display and without
// touching the shop; a command line the program does not understand is refused
// instead of starting the program.
TEST_F(ProgramRun, HelpVersionAndUnknownOptionsEndWithoutStarting) {
    const QString program = kBinFolder + QStringLiteral("/vipdesk");
    const QString home = path(QStringLiteral("home"));
    struct Case {
        QStringList arguments;
        bool display;
        int exitCode;
        QStringList out; // each on standard output
        QString err;     // on standard error
    };
    const Case cases[] = {
        {{QStringLiteral("--help")},
         false,
         0,
         {QStringLiteral("--home <DIR>"), QStringLiteral("--demo"), QStringLiteral("--scale"),
          QStringLiteral("--verify"), QStringLiteral("--screenshots <DIR>"), QStringLiteral("--version")},
         {}},
        {{QStringLiteral("--home"), home, QStringLiteral("-h")}, false, 0, {QStringLiteral("--verify")}, {}},
        {{QStringLiteral("--version")},
         false,
         0,
         {QStringLiteral("vipdesk %1\n").arg(QStringLiteral(VIPDESK_VERSION))},
         {}},
        {{QStringLiteral("--home"), home, QStringLiteral("--bogus")},
         false,
         1,
         {},
         QStringLiteral("'bogus'")},
        {{QStringLiteral("--home"), home, QStringLiteral("--demo"), QStringLiteral("--bogus")},
         false,
         1,
         {},
         QStringLiteral("'bogus'")},
        {{QStringLiteral("--home"), home, QStringLiteral("--screenshots")},
         false,
         1,
         {},
         QStringLiteral("--screenshots")},
        // Qt's own options are taken; anything else with a single dash is not.
        {{QStringLiteral("--home"), home, QStringLiteral("-style"), QStringLiteral("fusion"),
          QStringLiteral("-x")},
         true,
         1,
         {},
         QStringLiteral("'x'")},
    };
    for (const Case& c : cases) {
        const std::string what = c.arguments.join(u' ').toStdString();
        const Outcome o = run(program, c.arguments, c.display ? environment() : withoutDisplay(), 30);
        EXPECT_TRUE(o.finished) << what << ": the program started";
        EXPECT_EQ(o.exitCode, c.exitCode) << what << "\n" << o.err.toStdString();
        for (const QString& text : c.out)
            EXPECT_TRUE(o.out.contains(text)) << what << ": " << text.toStdString() << "\n"
                                              << o.out.toStdString();
        EXPECT_TRUE(o.err.contains(c.err)) << what << "\n" << o.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(home + QStringLiteral("/syslib"))) << "the shop was touched";
}

// The data check from the command line: the demo shop passes; a recharge row
// or a balance changed behind the program's back is named with its card (and
// serial), and the exit code says so.
TEST_F(ProgramRun, VerifyPassesTheDemoShopAndNamesABrokenRow) {
    const QString program = kBinFolder + QStringLiteral("/vipdesk");
    const QString home = path(QStringLiteral("home"));
    const QStringList atHome{QStringLiteral("--home"), home};
    ASSERT_EQ(run(program, atHome + QStringList{QStringLiteral("--demo")}).exitCode, 0);

    Outcome o = run(program, atHome + QStringList{QStringLiteral("--verify")});
    EXPECT_EQ(o.exitCode, 0) << o.out.toStdString() << o.err.toStdString();
    EXPECT_TRUE(o.out.startsWith(QStringLiteral("数据检查完毕，未发现问题"))) << o.out.toStdString();

    QString serial, card;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("corrupt"));
        db.setDatabaseName(home + QStringLiteral("/syslib/syslib.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT lsh, cardnum FROM inpay ORDER BY id LIMIT 1")) &&
                    query.next());
        serial = query.value(0).toString();
        card = query.value(1).toString();
        ASSERT_TRUE(query.exec(
            QStringLiteral("UPDATE inpay SET nowhave = nowhave + 1 WHERE lsh = '%1'").arg(serial)));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("corrupt"));

    o = run(program, atHome + QStringList{QStringLiteral("--verify")});
    EXPECT_EQ(o.exitCode, 3);
    EXPECT_TRUE(o.out.startsWith(QStringLiteral("数据检查完毕，发现 1 处问题："))) << o.out.toStdString();
    EXPECT_TRUE(o.out.contains(QStringLiteral("充值前后余额不符 卡号 %1 流水号 %2：").arg(card, serial)))
        << o.out.toStdString();
    EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();

    // A balance set behind the program's back leaves the member's balance
    // history behind.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("corrupt"));
        db.setDatabaseName(home + QStringLiteral("/syslib/syslib.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(
            QStringLiteral("UPDATE inpay SET nowhave = nowhave - 1 WHERE lsh = '%1'").arg(serial)));
        ASSERT_TRUE(query.exec(
            QStringLiteral("UPDATE member SET yuer = yuer + 0.01 WHERE cardnum = '%1'").arg(card)));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("corrupt"));
    o = run(program, atHome + QStringList{QStringLiteral("--verify")});
    EXPECT_EQ(o.exitCode, 3);
    EXPECT_TRUE(o.out.startsWith(QStringLiteral("数据检查完毕，发现 1 处问题："))) << o.out.toStdString();
    EXPECT_TRUE(o.out.contains(QStringLiteral("余额与余额记录不符 卡号 %1").arg(card)))
        << o.out.toStdString();

    // A folder without a shop is not taken for an empty, sound one.
    const QString nothing = path(QStringLiteral("nothing"));
    o = run(program, {QStringLiteral("--home"), nothing, QStringLiteral("--verify")});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_TRUE(o.err.contains(QStringLiteral("没有找到数据库文件"))) << o.err.toStdString();
    EXPECT_FALSE(QFile::exists(nothing + QStringLiteral("/syslib/syslib.db")));
}

} // namespace
