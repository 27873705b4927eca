/*
 * Runs UpdateCheck against a local VendorServer and a temporary installation. It checks that an
 * update is acted on only when the version file is signed with the test's own libsodium key and
 * the downloaded files match their listed SHA-256 digest and size. publish() writes and serves
 * that version file with its detached signature and the files. config() points the check at it,
 * and actions() records setups, browser pages and restarts instead of running them. run() starts a
 * check and waits on its finished signal for the outcome. The cases cover replacement with .old
 * copies, rollback, refusals that must leave every file as it was, message levels, setup and page
 * methods, packaged copies, and aborting a download.
 */
#include "app/update_check.h"
#include "support/scripted_prompter.h"
#include "vendor_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sodium.h>

namespace vd::remote {
namespace {

using test::ScriptedPrompter;
using test::VendorServer;
using Messages = UpdateCheck::Messages;
using Outcome = UpdateCheck::Outcome;

// One file of a release. When listed is left null, publish() lists the content itself. A listed
// value of the same length but different bytes stages a digest mismatch without a size mismatch.
struct Published {
    QByteArray name;    // as served, below /files/
    QByteArray content; // what the server sends
    QByteArray listed;  // what the version file promises; the content when empty
};

// An installation with two program files and a page, a release key of the test's
// own, and the update server on the loopback address.
class UpdateCheckTest : public ::testing::Test {
public: // the case tables serve through the fixture
    void SetUp() override {
        // sodium_init must succeed before any other libsodium call. A fresh key pair for each test
        // means only signatures made with secretKey_ verify against the publicKey_ that config()
        // hands over.
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(publicKey_, secretKey_);
        ASSERT_TRUE(install_.isValid() && downloads_.isValid());
        // The program files, a page, the shop settings and an unrelated program are all present,
        // so refusal cases can check that none of them changed.
        write(QStringLiteral("vipdesk"), "old program");
        write(QStringLiteral("libremindpad.so"), "old library");
        write(QStringLiteral("wel.htm"), "old page");
        write(QStringLiteral("mypos.ini"), "[pos]");
        // Another program sharing the folder, as in /usr/local/bin.
        write(QStringLiteral("python3"), "another program");
    }

    void write(const QString& name, const QByteArray& content) {
        QFile file(installed(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QString installed(const QString& name) const { return QDir(install_.path()).filePath(name); }
    // A missing file reads as the marker text, so an expectation on its content also fails when
    // the file is gone.
    QByteArray read(const QString& name) const {
        QFile file(installed(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Staged downloads end in .uTMP in either the install or the download folder. Any such file
    // left after a check means it did not clean up.
    QStringList leftovers() const {
        return QDir(install_.path()).entryList({QStringLiteral("*.uTMP")}, QDir::Files) +
               QDir(downloads_.path()).entryList({QStringLiteral("*.uTMP")}, QDir::Files);
    }

    QByteArray sign(const QByteArray& text, const unsigned char* secret) const {
        // The detached signature is crypto_sign_BYTES long and covers exactly the bytes served.
        // The length pointer is null because that size is fixed.
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(text.constData()), text.size(), secret);
        return signature;
    }

    // The version file for `files`, served with its signature and the files.
    QByteArray publish(const QByteArray& version, const QList<Published>& files,
                       const QByteArray& extra = {}) {
        // Lines end in CRLF. extra comes right after the header lines, before the numbered file
        // entries.
        QByteArray text = "#version=" + version + "\r\n#date=2026-12-01\r\n" + extra;
        int n = 0;
        for (const Published& f : files) {
            // Entries are numbered from 1: url1, digest1 and size1 describe the first file, and so
            // on.
            const QByteArray number = QByteArray::number(++n);
            // The digest and size describe listed, while the server sends content. For example,
            // {"vipdesk", "new program and more", "new program"} promises 11 bytes but serves 20.
            const QByteArray listed = f.listed.isNull() ? f.content : f.listed;
            text += "#url" + number + "=" + server_.base().toEncoded() + "/files/" + f.name + "\r\n#digest" +
                    number + "=" + QCryptographicHash::hash(listed, QCryptographicHash::Sha256).toHex() +
                    "\r\n#size" + number + "=" + QByteArray::number(listed.size()) + "\r\n";
            server_.answer("/files/" + f.name, f.content);
        }
        server_.answer("/ver.txt", text);
        server_.answer("/ver.txt.sig", sign(text, secretKey_));
        // The exact signed bytes are returned, so a case can alter them afterwards and serve them
        // under the old signature.
        return text;
    }

    UpdateConfig config() const {
        UpdateConfig c;
        c.versionFile = server_.url(QStringLiteral("/ver.txt"));
        c.publicKey = QByteArray(reinterpret_cast<const char*>(publicKey_), sizeof publicKey_);
        // The current version is 1.0: 0.9 and 1.0.0 are not newer than it, and 1.1 and 2.0 are.
        c.current = QVersionNumber(1, 0);
        c.programFiles = programFiles(installed(QStringLiteral("vipdesk")), install_.path(), install_.path());
        c.downloadFolder = downloads_.path();
        // Short timeouts keep a stalled server from holding a test for long.
        c.manifestLimits.timeoutMs = 3000;
        c.fileTimeoutMs = 3000;
        return c;
    }

    UpdateActions actions() {
        UpdateActions a;
        // Each action records its argument and reports success, so a test can check what was
        // handed over without running anything.
        a.runSetup = [this](const QString& setup) {
            setups_ << setup;
            return true;
        };
        a.openInBrowser = [this](const QUrl& page) {
            pages_ << page;
            return true;
        };
        a.restart = [this] { ++restarts_; };
        return a;
    }

    Outcome run(UpdateCheck& check, Messages messages) {
        // The spy is attached before start(), so a finished signal emitted at once is still
        // caught. Exactly one emission within 15 seconds is required; otherwise the test fails and
        // Aborted is returned.
        QSignalSpy finished(&check, &UpdateCheck::finished);
        check.start(messages);
        if (!finished.wait(15000) || finished.size() != 1) {
            ADD_FAILURE() << "the check did not end";
            return Outcome::Aborted;
        }
        return finished.first().first().value<Outcome>();
    }
    Outcome runOnce(Messages messages, const UpdateConfig& c) {
        // A fresh UpdateCheck each time, so nothing a check remembers carries over between runs.
        // StartChecksAskAtMostOncePerRun keeps a single object instead.
        UpdateCheck check(c, prompter_, actions());
        return run(check, messages);
    }
    Outcome runOnce(Messages messages) { return runOnce(messages, config()); }

    unsigned char publicKey_[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey_[crypto_sign_SECRETKEYBYTES];
    QTemporaryDir install_;
    QTemporaryDir downloads_;
    VendorServer server_;
    ScriptedPrompter prompter_;
    QStringList setups_;
    QList<QUrl> pages_;
    int restarts_ = 0;
};

// New contents for both program files. wel.htm is not listed, so it must keep its old content.
const QList<Published> kRelease = {{"vipdesk", "new program"}, {"libremindpad.so", "new library"}};

TEST_F(UpdateCheckTest, ReplacesEveryFileKeepingTheOldOnesAndRestarts) {
    // The message is written in braces, so it may span lines. The CRLF inside becomes a plain
    // newline in the question.
    publish("1.1", kRelease, "#message={新版本 1.1：\r\n<b>小票</b>打印更快}\r\n");
    prompter_.yes();
    // AskOnly still asks the Yes/No question, and the scripted Yes lets the check download,
    // replace and restart.
    EXPECT_EQ(runOnce(Messages::AskOnly), Outcome::Updated);

    // The question carries the message as it is written, markup included.
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown()[0].kind, ScriptedPrompter::Kind::Confirm);
    EXPECT_EQ(prompter_.shown()[0].text, QStringLiteral("新版本 1.1：\n<b>小票</b>打印更快"));
    EXPECT_EQ(read(QStringLiteral("vipdesk")), "new program");
    EXPECT_EQ(read(QStringLiteral("libremindpad.so")), "new library");
    EXPECT_EQ(read(QStringLiteral("vipdesk.old")), "old program");
    EXPECT_EQ(read(QStringLiteral("libremindpad.so.old")), "old library");
    EXPECT_EQ(read(QStringLiteral("wel.htm")), "old page");
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_EQ(restarts_, 1);
    // Requests come in order: the version file, its signature, then each listed file. Nothing is
    // asked for the page.
    EXPECT_EQ(server_.paths(), (QList<QByteArray>{"GET /ver.txt", "GET /ver.txt.sig", "GET /files/vipdesk",
                                                  "GET /files/libremindpad.so"}));
}

TEST_F(UpdateCheckTest, RefusesAndLeavesTheInstallationAsItWas) {
    struct Case {
        const char* what;
        std::function<void(UpdateCheckTest&)> serve;
        // For cases that refuse after the question, a Yes is queued. prompter_.unused() of 0 then
        // shows that the question was in fact reached.
        bool asks; // the refusal comes after the operator agreed
        const char* message;
    };
    const Case cases[] = {
        {"missing signature",
         [](UpdateCheckTest& t) {
             t.publish("1.1", kRelease);
             // The version file and its files are still served; only the signature answers 404.
             t.server_.answer("/ver.txt.sig", VendorServer::Answer{404, "no"});
         },
         false, kVerificationFailed},
        {"signature by another key",
         [](UpdateCheckTest& t) {
             const QByteArray text = t.publish("1.1", kRelease);
             // A second key pair gives a well-formed signature by a key the check does not hold.
             unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
             crypto_sign_keypair(pk, sk);
             t.server_.answer("/ver.txt.sig", t.sign(text, sk));
         },
         false, kVerificationFailed},
        {"file changed after signing",
         [](UpdateCheckTest& t) {
             QByteArray text = t.publish("1.1", kRelease);
             // The signed bytes with only the version changed, served without a new signature.
             t.server_.answer("/ver.txt", text.replace("#version=1.1", "#version=9.9"));
         },
         false, kVerificationFailed},
        {"older signed version", [](UpdateCheckTest& t) { t.publish("0.9", kRelease); }, false, kUpToDate},
        {"same signed version", [](UpdateCheckTest& t) { t.publish("1.0.0", kRelease); }, false, kUpToDate},
        {"digest failure on the second file",
         [](UpdateCheckTest& t) {
             // Same size as listed: only the digest tells.
             t.publish("1.1",
                       {{"vipdesk", "new program"}, {"libremindpad.so", "new librarX", "new library"}});
         },
         true, kVerificationFailed},
        {"file longer than listed",
         [](UpdateCheckTest& t) {
             // The file is listed as 11 bytes but 20 are served, so the size check must refuse it.
             t.publish("1.1", {{"vipdesk", "new program and more", "new program"}});
         },
         true, kVerificationFailed},
        {"file missing on the server",
         [](UpdateCheckTest& t) {
             t.publish("1.1", kRelease);
             t.server_.answer("/files/libremindpad.so", VendorServer::Answer{404, "gone"});
         },
         true, "升级失败：服务器应答错误（HTTP 404）"},
        {"name of no installed file",
         [](UpdateCheckTest& t) {
             // A listed name outside the program's files refuses the whole release before any
             // question, even though the first file is valid.
             t.publish("1.1", {{"vipdesk", "new program"}, {"evil.so", "x"}});
         },
         false, "升级失败：evil.so 不是本程序的文件"},
        {"another program in the program's folder",
         [](UpdateCheckTest& t) {
             // python3 lies in the install folder but is not the program's file, so being in that
             // folder is not enough.
             t.publish("1.1", {{"vipdesk", "new program"}, {"python3", "#!/bin/sh\nrm -rf ~\n"}});
         },
         false, "升级失败：python3 不是本程序的文件"},
        {"shop settings beside the program",
         [](UpdateCheckTest& t) {
             // The shop settings beside the program are not replaceable either.
             t.publish("1.1", {{"mypos.ini", "[pos]\r\nhacked=1"}});
         },
         false, "升级失败：mypos.ini 不是本程序的文件"},
        {"hidden name",
         [](UpdateCheckTest& t) {
             t.publish("1.1", {{".bashrc", "x"}});
         },
         false, "升级失败：升级文件名不合规：.bashrc"},
        {"name climbing out",
         [](UpdateCheckTest& t) {
             // The message quotes the name as written, with the slash still percent-encoded.
             t.publish("1.1", {{"..%2Fvipdesk", "x"}});
         },
         false, "升级失败：升级文件名不合规：..%2Fvipdesk"},
    };
    // The cases run one after another on the same fixture and installation, so each pass also
    // shows that the earlier ones left nothing behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.serve(*this);
        if (c.asks)
            prompter_.yes();
        prompter_.clear();
        // All lets every outcome reach the operator, so the last text shown is the refusal.
        const Outcome outcome = runOnce(Messages::All);
        EXPECT_NE(outcome, Outcome::Updated);
        EXPECT_EQ(prompter_.last(), QString::fromUtf8(c.message));
        EXPECT_EQ(read(QStringLiteral("vipdesk")), "old program");
        EXPECT_EQ(read(QStringLiteral("libremindpad.so")), "old library");
        EXPECT_EQ(read(QStringLiteral("mypos.ini")), "[pos]");
        EXPECT_EQ(read(QStringLiteral("python3")), "another program");
        EXPECT_FALSE(QFile::exists(installed(QStringLiteral("vipdesk.old"))));
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
        EXPECT_EQ(restarts_, 0);
        EXPECT_EQ(prompter_.unused(), 0u);
    }
}

TEST_F(UpdateCheckTest, AFailedReplacementPutsEveryFileBack) {
    publish("1.1", kRelease);
    // The second file's old copy cannot be made: a folder holds its name.
    ASSERT_TRUE(QDir(install_.path()).mkpath(QStringLiteral("libremindpad.so.old/keep")));
    prompter_.yes();
    // Failed, not Refused: verification passed and the failure came while replacing. Both files
    // must read their old contents, and no staged file may remain.
    EXPECT_EQ(runOnce(Messages::AskOnly), Outcome::Failed);
    EXPECT_TRUE(prompter_.last().startsWith(QString::fromUtf8(kUpdateFailed)));
    EXPECT_EQ(read(QStringLiteral("vipdesk")), "old program");
    EXPECT_EQ(read(QStringLiteral("libremindpad.so")), "old library");
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_EQ(restarts_, 0);
}

TEST_F(UpdateCheckTest, StartChecksAskAtMostOncePerRun) {
    publish("1.1", kRelease);
    // One UpdateCheck for the whole test, so what it remembers between runs is what is being
    // checked.
    UpdateCheck check(config(), prompter_, actions());
    prompter_.no();
    EXPECT_EQ(run(check, Messages::AskOnly), Outcome::Declined);
    // The second check at start stays quiet; the toolbar's check asks again.
    EXPECT_EQ(run(check, Messages::AskOnly), Outcome::Skipped);
    prompter_.no();
    EXPECT_EQ(run(check, Messages::All), Outcome::Declined);
    EXPECT_EQ(prompter_.shown().size(), 2u);
    EXPECT_EQ(read(QStringLiteral("vipdesk")), "old program");
}

TEST_F(UpdateCheckTest, SpeaksOnlyWhenItsMessagesAllowIt) {
    struct Case {
        const char* what;
        std::function<void(UpdateCheckTest&)> serve;
        const char* told; // with all messages; nothing is told without
    };
    const Case cases[] = {
        {"up to date", [](UpdateCheckTest& t) { t.publish("1.0", kRelease); }, kUpToDate},
        {"server error",
         [](UpdateCheckTest& t) {
             t.server_.answer("/ver.txt", VendorServer::Answer{500, "x"});
         },
         "升级失败：服务器应答错误（HTTP 500）"},
        {"bad signature",
         [](UpdateCheckTest& t) {
             t.publish("1.1", kRelease);
             // 64 bytes of the right size that are not a valid signature.
             t.server_.answer("/ver.txt.sig", QByteArray(64, 'x'));
         },
         kVerificationFailed},
        {"redirected",
         [](UpdateCheckTest& t) {
             // The redirect is not followed, and the message names the code 301.
             t.server_.answer("/ver.txt",
                              VendorServer::Answer{301, {}, VendorServer::Answer::Normal, "/other"});
         },
         "升级失败：服务器要求转向其他地址（HTTP 301），未跟随"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.serve(*this);
        prompter_.clear();
        // With AskOnly none of these outcomes is a question, so nothing is shown. With All,
        // exactly the one expected text is shown.
        runOnce(Messages::AskOnly);
        EXPECT_TRUE(prompter_.shown().empty());
        runOnce(Messages::All);
        EXPECT_EQ(prompter_.texts(), QStringList{QString::fromUtf8(c.told)});
    }
    // Switched off: nothing is asked of any server.
    UpdateConfig off = config();
    // An empty version address switches checking off: Off is returned, nothing is shown, and the
    // server's request count stays the same.
    off.versionFile = QUrl();
    prompter_.clear();
    const auto requests = server_.requests().size();
    EXPECT_EQ(runOnce(Messages::AskOnly, off), Outcome::Off);
    EXPECT_TRUE(prompter_.shown().empty());
    EXPECT_EQ(server_.requests().size(), requests);
}

TEST_F(UpdateCheckTest, SetupIsRunOnlyWhenVerified) {
    for (const bool verified : {true, false}) {
        SCOPED_TRACE(verified ? "verified" : "tampered");
        setups_.clear();
        // A tampered file keeps the listed size: only its digest differs.
        const QByteArray served = verified ? "#!/bin/sh\necho setup\n" : "#!/bin/sh\nrm -rf ~\n";
        QByteArray listed = served;
        if (!verified)
            listed[0] = 'x';
        // #method=1 makes the single listed file a setup, saved in the download folder and handed
        // to runSetup instead of replacing installed files.
        publish("2.0", {{"vipdesk-setup.run", served, listed}}, "#method=1\r\n");
        prompter_.yes();
        // A mismatch is Refused and the download deleted. A match is saved under its listed name
        // and runSetup gets that path.
        EXPECT_EQ(runOnce(Messages::All), verified ? Outcome::Updated : Outcome::Refused);
        const QString saved = QDir(downloads_.path()).filePath(QStringLiteral("vipdesk-setup.run"));
        if (!verified) {
            EXPECT_TRUE(setups_.isEmpty());
            EXPECT_FALSE(QFile::exists(saved));
            continue;
        }
        EXPECT_EQ(setups_, QStringList{saved});
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), served);
        // Removed so the tampered pass can check that no such file appears.
        file.remove();
        // It replaces nothing of the installation.
        EXPECT_EQ(read(QStringLiteral("vipdesk")), "old program");
    }
    // Neither pass opens a page.
    EXPECT_TRUE(pages_.isEmpty());
}

// Method 2 opens the first address of the signed version file in the browser:
// nothing is downloaded, so no digest is needed, but the version file's own
// signature still decides.
TEST_F(UpdateCheckTest, PageOpensTheFirstSignedAddress) {
    // Written by hand because there is nothing to serve: only url entries, with no digests or
    // sizes.
    const QByteArray first = server_.base().toEncoded() + "/release/2.0.htm";
    const QByteArray text = "#version=2.0\r\n#method=2\r\n#url1=" + first +
                            "\r\n#url2=" + server_.base().toEncoded() + "/release/other.htm\r\n";
    server_.answer("/ver.txt", text);
    server_.answer("/ver.txt.sig", sign(text, secretKey_));
    prompter_.yes();
    EXPECT_EQ(runOnce(Messages::All), Outcome::Updated);
    EXPECT_EQ(pages_, QList<QUrl>{QUrl(QString::fromLatin1(first))});
    EXPECT_EQ(server_.paths(), (QList<QByteArray>{"GET /ver.txt", "GET /ver.txt.sig"}));
    EXPECT_TRUE(QDir(downloads_.path()).isEmpty());
    EXPECT_EQ(read(QStringLiteral("vipdesk")), "old program");
    EXPECT_EQ(prompter_.unused(), 0u);

    // Another address put in after signing opens nothing.
    pages_.clear();
    QByteArray changed = text;
    // Changed after signing and served under the old signature.
    server_.answer("/ver.txt", changed.replace("/release/2.0.htm", "/phishing.htm"));
    prompter_.clear();
    EXPECT_EQ(runOnce(Messages::All), Outcome::Refused);
    EXPECT_TRUE(pages_.isEmpty());
    EXPECT_EQ(prompter_.texts(), QStringList{QString::fromUtf8(kVerificationFailed)});
}

// A copy the package manager installed: a release that replaces files is only
// announced, once per run at start, and nothing is downloaded or replaced; a setup
// or a page is still handed over.
TEST_F(UpdateCheckTest, APackagedCopyLeavesItsFilesToThePackageManager) {
    publish("1.1", kRelease, "#message={新版本 1.1：小票打印更快}\r\n");
    UpdateConfig packaged = config();
    packaged.packageManaged = true;
    UpdateCheck check(packaged, prompter_, actions());
    // For a packaged copy, AskOnly announces the release once, a second AskOnly is Skipped, and
    // All announces again. Each announcement is a plain message, not a question.
    EXPECT_EQ(run(check, Messages::AskOnly), Outcome::ForPackageManager);
    EXPECT_EQ(run(check, Messages::AskOnly), Outcome::Skipped);
    EXPECT_EQ(run(check, Messages::All), Outcome::ForPackageManager);
    const QString told = QStringLiteral("发现新版本 1.1，请用软件包管理器升级");
    EXPECT_EQ(prompter_.texts(), (QStringList{told, told}));
    EXPECT_EQ(prompter_.shown().front().kind, ScriptedPrompter::Kind::Message);
    EXPECT_EQ(read(QStringLiteral("vipdesk")), "old program");
    EXPECT_EQ(read(QStringLiteral("libremindpad.so")), "old library");
    EXPECT_FALSE(QFile::exists(installed(QStringLiteral("vipdesk.old"))));
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_EQ(restarts_, 0);
    // No listed file is ever requested.
    for (const QByteArray& request : server_.paths())
        EXPECT_FALSE(request.contains("/files/")) << request.toStdString();

    // Nothing newer: the usual answer.
    publish("1.0", kRelease);
    prompter_.clear();
    EXPECT_EQ(runOnce(Messages::All, packaged), Outcome::UpToDate);
    EXPECT_EQ(prompter_.texts(), QStringList{QString::fromUtf8(kUpToDate)});

    // A setup (method 1) or a page (method 2) is still handed over: exactly one of runSetup and
    // openInBrowser is called.
    for (const char* method : {"1", "2"}) {
        SCOPED_TRACE(method);
        setups_.clear();
        pages_.clear();
        publish("2.0", {{"vipdesk-setup.run", "#!/bin/sh\n"}}, "#method=" + QByteArray(method) + "\r\n");
        prompter_.yes();
        EXPECT_EQ(runOnce(Messages::All, packaged), Outcome::Updated);
        EXPECT_EQ(setups_.size() + pages_.size(), 1);
        // Deletes the saved setup so the next method starts from an empty download folder.
        QFile::remove(QDir(downloads_.path()).filePath(QStringLiteral("vipdesk-setup.run")));
    }
}

// dpkg's file list of the package tells a packaged program from a build or a copy
// installed by hand.
TEST(InstalledByPackage, OnlyAProgramInThePackagesFileList) {
    QTemporaryDir info;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(info.isValid() && elsewhere.isValid());
    const auto writeList = [&](const QString& name, const QByteArray& lines) {
        QFile list(QDir(info.path()).filePath(name));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(lines);
    };
    const QString built = QDir(elsewhere.path()).filePath(QStringLiteral("vipdesk"));
    struct Case {
        const char* what;
        QString listName;
        QByteArray lines;
        QString executable;
        bool packaged;
    };
    // Only a line equal to the executable's path, in the list named for the package with or
    // without an architecture suffix, counts as packaged. A folder line, another package's list, a
    // build elsewhere or no list at all does not.
    const Case cases[] = {
        {"listed", "vipdesk.list", "/.\n/usr\n/usr/bin\n/usr/bin/vipdesk\n/usr/lib/vipdesk\n",
         "/usr/bin/vipdesk", true},
        {"listed with its architecture", "vipdesk:amd64.list", "/usr/bin/vipdesk\n", "/usr/bin/vipdesk",
         true},
        {"a build beside the package", "vipdesk.list", "/usr/bin/vipdesk\n", built, false},
        {"only the folder listed", "vipdesk.list", "/usr/bin\n", "/usr/bin/vipdesk", false},
        {"another package's list", "vipdesk-tools.list", "/usr/bin/vipdesk\n", "/usr/bin/vipdesk", false},
        {"no list", {}, {}, "/usr/bin/vipdesk", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lists from the previous case are deleted first, so only this case's list is seen.
        for (const QString& old : QDir(info.path()).entryList(QDir::Files))
            QFile::remove(QDir(info.path()).filePath(old));
        if (!c.listName.isEmpty())
            writeList(c.listName, c.lines);
        EXPECT_EQ(installedByPackage(c.executable, info.path()), c.packaged);
    }
}

TEST_F(UpdateCheckTest, AbortStopsADownloadAndRemovesWhatItStaged) {
    publish("1.1", kRelease);
    // The second file is served with Answer::Silent and the file timeout is raised to a minute, so
    // its download is still open when abort() is called.
    server_.answer("/files/libremindpad.so", VendorServer::Answer{200, "new", VendorServer::Answer::Silent});
    UpdateConfig c = config();
    c.fileTimeoutMs = 60000;
    UpdateCheck check(c, prompter_, actions());
    QSignalSpy finished(&check, &UpdateCheck::finished);
    prompter_.yes();
    check.start(Messages::All);
    // Four requests means the version file, its signature and both files have been asked for, so
    // the second download has begun.
    ASSERT_TRUE(test::waitUntil([&] { return server_.requests().size() == 4; }, 10000));
    // abort() ends the check at once: it is no longer running, staged files are removed, and no
    // finished signal follows.
    check.abort();
    EXPECT_FALSE(check.running());
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_FALSE(finished.wait(200));
    EXPECT_EQ(read(QStringLiteral("vipdesk")), "old program");
}

} // namespace
} // namespace vd::remote
