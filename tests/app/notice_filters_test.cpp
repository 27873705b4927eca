#include "app/notice_filters.h"
#include "util/codepage.h"

#include <gtest/gtest.h>

namespace vd::remote {
namespace {

TEST(SlotAddress, OnlyAWholeWebAddressIsTaken) {
    struct Case {
        const char* answer;
        const char* taken; // empty: nothing
    };
    const Case cases[] = {
        {"https://ads.example.com/strip?id=7", "https://ads.example.com/strip?id=7"},
        {"  http://ads.example.com/a.htm \r\n", "http://ads.example.com/a.htm"},
        {"HTTPS://Ads.Example.com/", "https://ads.example.com/"},
        {"", ""},
        {"暂无广告", ""},
        // The service's error page mentions an address among other text.
        {"<html><body>Error 500, see http://help.example.com</body></html>", ""},
        {"see http://ads.example.com", ""},
        {"http://a.example.com http://b.example.com", ""},
        {"http://a.example.com\nhttp://b.example.com", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"ftp://ads.example.com/x", ""},
        {"xhttps://ads.example.com/", ""},
        {"ad:https://ads.example.com/", ""},
        {"http://", ""},
        {"http:///path", ""},
        {"https://user:secret@ads.example.com/", ""},
        {"//ads.example.com/strip", ""},
        {"/dt/strip.htm", ""},
        {"https://ads.example.com/\"onmouseover=x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const QUrl url = slotAddress(QString::fromUtf8(c.answer));
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromUtf8(c.taken));
        if (url.isValid()) {
            EXPECT_TRUE(isWebAddress(url));
        }
    }
}

TEST(PublicAddressPage, KeepsTheBodyTextWithoutTags) {
    struct Case {
        QByteArray page;
        const char* slot;
    };
    const Case cases[] = {
        {"<HTML><HEAD><TITLE>IP</TITLE></HEAD><BODY>\r\n<B>203.0.113.9</B>\r\n</BODY></HTML>", "203.0.113.9"},
        {"  <body>Your IP: 198.51.100.4</body>  ", "your ip: 198.51.100.4"},
        // No body: nothing usable.
        {"<html>198.51.100.4</html>", "127.0.0.0"},
        {"", "127.0.0.0"},
        {"<body></body>", "127.0.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        EXPECT_EQ(publicAddressFromPage(c.page), QString::fromUtf8(c.slot));
    }
}

TEST(NoticeText, IsDecodedFromCodePage936) {
    const QString notice = QStringLiteral("今日会员日，全场九折");
    EXPECT_EQ(noticeText(toAnsi(notice)), notice);
}

} // namespace
} // namespace vd::remote
