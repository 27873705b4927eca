/*
 * Runs the main window's remote-service start-up and its advertising strip against a loopback
 * VendorServer, so no request leaves the machine. The fixture registers an answer for each
 * endpoint the shell asks for and points the installation settings at that server. openWindow
 * sends both the pop-up opener and the strip's link opener into the shared `opened` list. Each
 * test waits for RemoteServices::noticesShown, the signal that the notice step is over, and then
 * checks which page the strip shows, which links it passed on and which requests reached the
 * server.
 */
#include "app/ad_strip.h"
#include "app/main_window.h"
#include "app/remote_services.h"
#include "data/settings.h"
#include "shell_fixture.h"
#include "util/codepage.h"
#include "vendor_server.h"

#include <QSignalSpy>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>

namespace vd::test {
namespace {

// The main window with the installation pointing at a loopback vendor.
class RemoteShellTest : public ShellTest {
protected:
    // Every answer is registered before a window exists, because the window sends its requests
    // without any further call: ClosingTheWindowStopsTheRequestInFlight only constructs a window
    // and then sees two requests arrive.
    void SetUp() override {
        ShellTest::SetUp();
        server.answer("/getip.asp", "<html><body>203.0.113.9</body></html>");
        // The notice and the strip page are sent as toAnsi bytes rather than UTF-8, so the Chinese
        // text the tests look for appears only if the shell decodes that codepage.
        server.answer("/dt/getmsg.asp", toAnsi(QStringLiteral("今日通知")));
        server.answer("/dt/getdv1.asp", "");
        // getadurl2.asp answers with the pop-up's address and strip.asp with the strip page's
        // address. Both are absolute loopback URLs, so they can be compared with server.url(...).
        server.answer("/dt/getadurl2.asp", server.url(QStringLiteral("/pop.htm")).toEncoded());
        server.answer("/dt/strip.asp", server.url(QStringLiteral("/strip.htm")).toEncoded());
        // The page holds a relative link, which has to resolve against the server's host, and an
        // image that points at a local file, which the strip must not load.
        server.answer("/strip.htm", toAnsi(QStringLiteral("<html><body><a href='/buy'>年终会员卡八折</a>"
                                                          "<img src='file:///etc/passwd'></body></html>")));
        auto install = settings::InstallationSettings::read();
        install.servicehost = server.base().toString();
        // With this endpoint the strip's request is answered by the page registered at
        // /dt/strip.asp above.
        install.stripendpoint = QStringLiteral("strip.asp");
        ASSERT_TRUE(settings::InstallationSettings::write(install).ok());
    }

    // A window whose pop-up page and strip links are noted instead of opened.
    std::unique_ptr<MainWindow> openWindow() {
        auto window = std::make_unique<MainWindow>(services);
        // Both openers are replaced, so the pop-up page and clicked strip links are appended to
        // `opened` instead of reaching the desktop's browser.
        window->remote()->setPageOpener([this](const QUrl& url) { opened << url; });
        window->adStrip()->setOpener([this](const QUrl& url) { opened << url; });
        return window;
    }

    VendorServer server;
    // Every URL either opener received, in order; a test clears it before the step it checks.
    QList<QUrl> opened;
};

QString stripText(MainWindow& window) {
    return window.adStrip()->browser()->toPlainText();
}

TEST_F(RemoteShellTest, ShowsThePopupAndTheStripOnceTheNoticesEnd) {
    auto window = openWindow();
    // The strip is found by its object name and starts hidden; it appears only once the notices
    // are over.
    AdStrip* strip = window->findChild<AdStrip*>(QStringLiteral("Panel4"));
    ASSERT_TRUE(strip);
    EXPECT_TRUE(strip->isHidden());
    QSignalSpy shown(window->remote(), &RemoteServices::noticesShown);
    ASSERT_TRUE(shown.wait(10000));
    EXPECT_EQ(opened, QList<QUrl>{server.url(QStringLiteral("/pop.htm"))});
    EXPECT_FALSE(strip->isHidden());
    EXPECT_EQ(strip->size(), QSize(262, 45));
    ASSERT_TRUE(
        waitUntil([&] { return stripText(*window).contains(QStringLiteral("年终会员卡八折")); }, 5000));
    EXPECT_EQ(strip->shown(), server.url(QStringLiteral("/strip.htm")));
    EXPECT_EQ(strip->browser()->objectName(), QStringLiteral("ad"));
    EXPECT_EQ(strip->browser()->contextMenuPolicy(), Qt::NoContextMenu);

    // The page's relative link opens on the vendor's host, in the desktop's browser.
    opened.clear();
    // anchorClicked is emitted directly with the relative href. The strip resolves it against the
    // host of the page it shows, so "/buy" becomes server.url("/buy").
    emit strip->browser()->anchorClicked(QUrl(QStringLiteral("/buy")));
    EXPECT_EQ(opened, QList<QUrl>{server.url(QStringLiteral("/buy"))});
}

TEST_F(RemoteShellTest, AStripAnswerThatIsNoAddressShowsTheShippedPage) {
    // Three answers that are not an http address: plain text, HTML that merely mentions a URL, and
    // a file URL. Each must leave the strip on the installed addtool2.htm.
    for (const char* answer : {"暂无广告", "<html>see http://ads.example.com</html>", "file:///etc/passwd"}) {
        SCOPED_TRACE(answer);
        server.answer("/dt/strip.asp", toAnsi(QString::fromUtf8(answer)));
        // The pop-up endpoint gets the same answer, so the same check covers it: nothing may reach
        // `opened`.
        server.answer("/dt/getadurl2.asp", toAnsi(QString::fromUtf8(answer)));
        opened.clear();
        // A new window for each answer, because the requests are sent once per window.
        auto window = openWindow();
        QSignalSpy shown(window->remote(), &RemoteServices::noticesShown);
        ASSERT_TRUE(shown.wait(10000));
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(window->adStrip()->shown(),
                  QUrl::fromLocalFile(installedPath(QStringLiteral("addtool2.htm"))));
        EXPECT_TRUE(stripText(*window).contains(QStringLiteral("Kelvora会员管理系统")));
    }
}

TEST_F(RemoteShellTest, WithoutHostsNothingIsAskedAndTheStripIsLocal) {
    // Writing default Values clears every host, so the shell has nowhere to send requests and must
    // still emit noticesShown.
    ASSERT_TRUE(settings::InstallationSettings::write(settings::InstallationSettings::Values{}).ok());
    auto window = openWindow();
    QSignalSpy shown(window->remote(), &RemoteServices::noticesShown);
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(window->adStrip()->shown().isLocalFile());

    // The toolbar's update check says why it cannot check.
    QAction* check = nullptr;
    for (QAction* action : window->findChild<QToolBar*>(QStringLiteral("tb1"))->actions())
        if (action->text() == QStringLiteral("升级检测"))
            check = action;
    ASSERT_TRUE(check);
    check->trigger();
    ASSERT_TRUE(waitUntil([&] { return !prompter.shown().empty(); }, 5000));
    EXPECT_EQ(prompter.last(), QStringLiteral("升级失败：没有设置升级服务器地址"));
}

TEST_F(RemoteShellTest, ClosingTheWindowStopsTheRequestInFlight) {
    // getmsg.asp never answers, so the notice step cannot end by itself; only closing the window
    // can end the request.
    server.answer("/dt/getmsg.asp", VendorServer::Answer{200, {}, VendorServer::Answer::Silent});
    auto window = openWindow();
    QSignalSpy shown(window->remote(), &RemoteServices::noticesShown);
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 2; }, 10000));
    window->close();
    // droppedByClient counts connections the client closed before an answer. Exactly one means the
    // open request was aborted, and noticesShown must not follow.
    EXPECT_TRUE(waitUntil([&] { return server.droppedByClient() == 1; }, 5000));
    EXPECT_FALSE(shown.wait(300));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(server.requests().size(), 2);
}

// Uses no fixture: loadResource must return an invalid QVariant for a local file as image, style
// sheet or HTML, and only the https link may reach the opener.
TEST(AdStrip, ReadsNothingFromDiskAndOpensOnlyWebLinks) {
    AdStrip strip;
    QList<QUrl> opened;
    strip.setOpener([&](const QUrl& url) { opened << url; });
    for (int type :
         {QTextDocument::ImageResource, QTextDocument::StyleSheetResource, QTextDocument::HtmlResource})
        EXPECT_FALSE(strip.browser()
                         ->loadResource(type, QUrl::fromLocalFile(QStringLiteral("/etc/passwd")))
                         .isValid());
    // An empty URL makes the strip show its installed page, which gives the clicked links a page
    // to resolve against.
    strip.showPage(QUrl()); // the shipped page
    for (const char* link : {"file:///etc/passwd", "javascript:alert(1)", "mailto:a@b.example",
                             "smb://host/share", "https://shop.example.com/"})
        emit strip.browser()->anchorClicked(QUrl(QString::fromUtf8(link)));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://shop.example.com/"))});
}

} // namespace
} // namespace vd::test
