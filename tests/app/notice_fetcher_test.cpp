/*
 * Tests NoticeFetcher against a local VendorServer that plays the notice service. Each test
 * programs the server's answers with answerAll and overrides, builds a NoticeService with
 * serviceAt, runs the fetcher through runToEnd and then checks two things: the ordered list of
 * requests the server saw, and the texts left in the fetcher's slots. The requests go one after
 * another, so a failure cuts off every later request. runToEnd only returns once the fetcher has
 * emitted finished.
 */
#include "app/remote_notices.h"
#include "util/codepage.h"
#include "vendor_server.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vd::remote {
namespace {

using test::VendorServer;

// The service answering every endpoint; the strip endpoint is /dt/strip.asp.
void answerAll(VendorServer& server) {
    server.answer("/getip.asp", "<HTML><BODY>\r\n<B>203.0.113.9</B>\r\n</BODY></HTML>");
    // These texts are encoded with toAnsi, so the slot checks only pass if the fetcher decodes the
    // bytes back into the same Unicode text.
    server.answer("/dt/getmsg.asp", toAnsi(QStringLiteral("今日会员日，全场九折")));
    server.answer("/dt/getdv1.asp", toAnsi(QStringLiteral("新版本即将发布")));
    server.answer("/dt/getadurl2.asp", "https://pop.example.com/welcome.htm\r\n");
    server.answer("/dt/strip.asp", "http://ads.example.com/strip.htm");
}

NoticeService serviceAt(const VendorServer& server) {
    NoticeService service;
    service.host = server.base();
    service.stripPath = QStringLiteral("strip.asp");
    // The 64 * 1024 value is far below the 10 MB bodies used in the failing cases. The 1500 ms
    // timeout is what cuts off the stalled and silent answers well before runToEnd's 10000 ms wait
    // runs out.
    service.limits = {1500, 64 * 1024};
    service.connectTimeoutMs = 1500;
    return service;
}

// Runs the notices to their end (bounded in time); false when they never end.
bool runToEnd(NoticeFetcher& fetcher) {
    QSignalSpy finished(&fetcher, &NoticeFetcher::finished);
    fetcher.start();
    // The size check demands exactly one finished signal, so a run that reports its end twice
    // fails as well as one that never ends.
    return finished.wait(10000) && finished.size() == 1;
}

// Lists the method and path of each request in the order sent. mid(0, n) gives the requests
// expected before a run stops early.
const QList<QByteArray> kAllRequests = {"GET /getip.asp", "POST /dt/getmsg.asp", "POST /dt/getdv1.asp",
                                        "POST /dt/getadurl2.asp", "POST /dt/strip.asp"};

TEST(NoticeFetcher, AsksEveryEndpointInOrderAndFillsTheSlots) {
    VendorServer server;
    answerAll(server);
    NoticeFetcher fetcher(serviceAt(server));
    // Before start the address slot already holds a default text, which the run replaces with the
    // address taken from the getip page.
    EXPECT_EQ(fetcher.slot(NoticeFetcher::PublicAddress), QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(runToEnd(fetcher));

    EXPECT_EQ(server.paths(), kAllRequests);
    for (const VendorServer::Request& r : server.requests()) {
        SCOPED_TRACE(r.path.toStdString());
        EXPECT_EQ(r.headers.value("content-type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(r.headers.value("accept"), "text/html, */*, exe/exe");
        EXPECT_EQ(r.headers.value("accept-charset"), "gb2312");
        // Only the POST requests carry the form body; the GET for the address page has an empty
        // body.
        EXPECT_EQ(r.body, r.method == "POST" ? QByteArray("myid=201606") : QByteArray());
    }
    // Slots with no endpoint answering them stay default-constructed, that is, empty.
    const std::array<QString, NoticeFetcher::kSlots> expected = {
        QStringLiteral("203.0.113.9"),
        QStringLiteral("今日会员日，全场九折"),
        QStringLiteral("新版本即将发布"),
        QStringLiteral("https://pop.example.com/welcome.htm"),
        {},
        {},
        QStringLiteral("http://ads.example.com/strip.htm"),
        {},
        {},
        {},
    };
    EXPECT_EQ(fetcher.slotTexts(), expected);
}

TEST(NoticeFetcher, PageAndStripSlotsHoldOnlyAWebAddress) {
    struct Case {
        QByteArray popup;
        QByteArray strip;
        const char* popupSlot;
        const char* stripSlot;
    };
    // An HTML error text and plain text are rejected, and so are the file: and javascript: schemes
    // and an address containing a space. A plain https address is kept.
    const Case cases[] = {
        {"<html>Server Error: see http://help.example.com</html>", "暂无广告", "", ""},
        {"file:///etc/passwd", "javascript:alert(1)", "", ""},
        {"https://pop.example.com/", "http://ads.example.com/a b", "https://pop.example.com/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup.toStdString());
        VendorServer server;
        answerAll(server);
        server.answer("/dt/getadurl2.asp", toAnsi(QString::fromUtf8(c.popup)));
        server.answer("/dt/strip.asp", toAnsi(QString::fromUtf8(c.strip)));
        NoticeFetcher fetcher(serviceAt(server));
        ASSERT_TRUE(runToEnd(fetcher));
        EXPECT_EQ(fetcher.slot(NoticeFetcher::PopupPage), QString::fromUtf8(c.popupSlot));
        EXPECT_EQ(fetcher.slot(NoticeFetcher::StripPage), QString::fromUtf8(c.stripSlot));
    }
}

TEST(NoticeFetcher, AFailingRequestEndsTheRunQuietly) {
    using Answer = VendorServer::Answer;
    struct Case {
        const char* what;
        QByteArray path;
        Answer answer;
        int requests; // made before the run ended
    };
    // The request count includes the failing one. For example, a 500 from getmsg leaves getip and
    // getmsg, which is 2. The redirect case stops at 4, so /dt/elsewhere.asp is never followed.
    const Case cases[] = {
        {"server error", "/dt/getmsg.asp", Answer{500, "boom"}, 2},
        {"stalled answer", "/dt/getdv1.asp", Answer{200, "part", Answer::Stall}, 3},
        {"no answer at all", "/dt/getmsg.asp", Answer{200, {}, Answer::Silent}, 2},
        {"redirect", "/dt/getadurl2.asp", Answer{302, {}, Answer::Normal, "/dt/elsewhere.asp"}, 4},
        {"10 MB body", "/dt/getmsg.asp", Answer{200, QByteArray(10 * 1024 * 1024, 'x'), Answer::Streamed}, 2},
        {"10 MB body with length", "/dt/getmsg.asp", Answer{200, QByteArray(10 * 1024 * 1024, 'x')}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VendorServer server;
        answerAll(server);
        server.answer(c.path, c.answer);
        NoticeFetcher fetcher(serviceAt(server));
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(runToEnd(fetcher));
        // Checks that stalled or silent answers are ended by the fetcher's own timeout and do not
        // simply run until the spy's wait gives up.
        EXPECT_LT(clock.elapsed(), 8000);
        EXPECT_EQ(server.paths(), kAllRequests.mid(0, c.requests));
        // The public address came before the failure; nothing from the failing
        // request or later is kept.
        EXPECT_EQ(fetcher.slot(NoticeFetcher::PublicAddress), QStringLiteral("203.0.113.9"));
        EXPECT_TRUE(fetcher.slot(NoticeFetcher::PopupPage).isEmpty());
        EXPECT_TRUE(fetcher.slot(NoticeFetcher::StripPage).isEmpty());
    }
}

TEST(NoticeFetcher, AFailingPublicAddressPageStillLetsTheNoticesCome) {
    VendorServer server;
    answerAll(server);
    server.answer("/getip.asp", VendorServer::Answer{500, "<body>1.2.3.4</body>"});
    NoticeFetcher fetcher(serviceAt(server));
    ASSERT_TRUE(runToEnd(fetcher));
    // A failed address page leaves a fallback address rather than the body's 1.2.3.4. The later
    // notices are still fetched.
    EXPECT_EQ(fetcher.slot(NoticeFetcher::PublicAddress), QStringLiteral("127.0.0.0"));
    EXPECT_EQ(fetcher.slot(NoticeFetcher::StripPage), QStringLiteral("http://ads.example.com/strip.htm"));
}

TEST(NoticeFetcher, NothingIsAskedWhenOffOrUnreachable) {
    VendorServer server;
    answerAll(server);
    const QUrl refusing = server.base();
    server.stopListening(); // connections to its port are now refused

    NoticeService unreachable = serviceAt(server);
    unreachable.host = refusing;
    NoticeService off = serviceAt(server);
    off.host = QUrl();
    for (const NoticeService& service : {unreachable, off}) {
        NoticeFetcher fetcher(service);
        ASSERT_TRUE(runToEnd(fetcher));
        // After a run that asks nothing, every slot is empty, including the address slot that held
        // a default before start.
        EXPECT_EQ(fetcher.slotTexts(), (std::array<QString, NoticeFetcher::kSlots>{}));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(NoticeFetcher, AStripEndpointOutsideDtIsNotAsked) {
    // An empty path, a path that climbs out, a nested path and a path with a query are all
    // refused. The first four requests still go out.
    for (const char* strip : {"", "../admin.asp", "x/y.asp", "a.asp?x=1"}) {
        SCOPED_TRACE(strip);
        VendorServer server;
        answerAll(server);
        NoticeService service = serviceAt(server);
        service.stripPath = QString::fromUtf8(strip);
        NoticeFetcher fetcher(service);
        ASSERT_TRUE(runToEnd(fetcher));
        EXPECT_EQ(server.paths(), kAllRequests.mid(0, 4));
        EXPECT_TRUE(fetcher.slot(NoticeFetcher::StripPage).isEmpty());
    }
}

TEST(NoticeFetcher, AbortStopsTheRequestInFlightWithoutFinishing) {
    VendorServer server;
    answerAll(server);
    server.answer("/dt/getmsg.asp", VendorServer::Answer{200, {}, VendorServer::Answer::Silent});
    NoticeService service = serviceAt(server);
    // The timeout is raised so the silent answer cannot end the run before abort does.
    service.limits.timeoutMs = 60000;
    NoticeFetcher fetcher(service);
    QSignalSpy finished(&fetcher, &NoticeFetcher::finished);
    QSignalSpy read(&server, &VendorServer::requestRead);
    fetcher.start();
    ASSERT_TRUE(read.wait(5000));
    // Waits until the server has read both getip and the silent getmsg request, so that abort hits
    // a request in flight.
    while (read.size() < 2)
        ASSERT_TRUE(read.wait(5000));
    fetcher.abort();
    EXPECT_FALSE(fetcher.running());
    EXPECT_TRUE(test::waitUntil([&] { return server.droppedByClient() == 1; }, 5000));
    // A finished signal that arrived after abort would fail the test.
    EXPECT_FALSE(finished.wait(300));
    EXPECT_EQ(server.paths(), kAllRequests.mid(0, 2));
}

} // namespace
} // namespace vd::remote
