#pragma once

#include <QTextBrowser>
#include <QUrl>
#include <QWidget>
#include <functional>

namespace vd {

namespace remote {
class BoundedHttp;
}

// The advertising strip at the right end of the toolbar row (`Panel4`, 262 × 45)
// with its browser `ad`. It shows either a web page the notice service names or
// the shipped page addtool2.htm. It never loads anything from the disk for a web
// page, shows no context menu, scroll bars or selection, and opens only http(s)
// links, in the desktop's browser.
class AdStrip : public QWidget {
    Q_OBJECT
public:
    using Opener = std::function<void(const QUrl&)>;

    explicit AdStrip(QWidget* parent = nullptr);
    ~AdStrip() override;

    // Shows `address` when it is a web address, else the shipped page.
    void showPage(const QUrl& address);
    // Stops a page being fetched.
    void abort();

    QTextBrowser* browser() const { return browser_; }
    // What a clicked link does (the desktop's browser by default).
    void setOpener(Opener opener) { opener_ = std::move(opener); }
    // The page shown: the web address, or the shipped page's file.
    QUrl shown() const { return shown_; }

private:
    void showShippedPage();
    void linkClicked(const QUrl& url);

    QTextBrowser* browser_;
    remote::BoundedHttp* http_;
    Opener opener_;
    QUrl shown_;
};

} // namespace vd
