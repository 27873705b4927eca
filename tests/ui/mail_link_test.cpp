/*
 * Checks that vd::openMailMessage passes a mailto URL to whatever handler QDesktopServices has for
 * that scheme. The address must come through as the URL path, and the subject and body must be
 * query items that decode back to the given text, spaces and Chinese characters included.
 */
#include "ui/mail_link.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's mail program.
class MailCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Qt calls this slot by name once it is registered for mailto, so no real mail program starts;
    // each call adds one URL.
    void open(const QUrl& url) { urls.append(url); }
};

TEST(MailLink, OpensTheMailtoLink) {
    MailCatcher catcher;
    // The catcher has to be registered before the call and removed straight after it, so only this
    // call reaches it and later tests go back to the normal handler.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    const bool opened = vd::openMailMessage(QStringLiteral("shop@example.com"), QStringLiteral("会员 问题"),
                                            QStringLiteral("Hello there"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));

    EXPECT_TRUE(opened);
    ASSERT_EQ(catcher.urls.size(), 1);
    const QUrl& url = catcher.urls.first();
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QStringLiteral("shop@example.com"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("会员 问题"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("Body"), QUrl::FullyDecoded),
              QStringLiteral("Hello there"));
}

} // namespace

#include "mail_link_test.moc"
