/*
 * Shows either a fetched web page or the shipped file in a browser that loads no resources of its
 * own. showPage aborts any earlier fetch before starting, so only the latest answer is drawn. A
 * failed fetch or an address that is not a web address falls back to the shipped page. shown_
 * records what is displayed and is the base for resolving clicked links.
 */
#include "ad_strip.h"

#include "bounded_http.h"
#include "notice_filters.h"
#include "util/codepage.h"
#include "util/program_folder.h"

#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QStringDecoder>
#include <QTextDocument>

namespace vd {
namespace {

// A browser that fetches nothing by itself: no images, style sheets or frames
// from the disk or elsewhere; only the page it is given.
class StripBrowser final : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int, const QUrl&) override { return {}; }

protected:
    void contextMenuEvent(QContextMenuEvent*) override {}
};

// A page's text: its declared UTF-8, else code page 936 as the service speaks.
QString pageText(const QByteArray& body) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    // Any invalid UTF-8 byte sends the whole body to fromAnsi rather than mixing the two
    // decodings.
    return utf8.hasError() ? fromAnsi(body) : text;
}

// The cap of 256 KiB applies both to the download and to the shipped file.
constexpr qint64 kMaxStripPage = 256 * 1024;

} // namespace

AdStrip::AdStrip(QWidget* parent)
    : QWidget(parent), browser_(new StripBrowser(this)), http_(new remote::BoundedHttp(this)) {
    setObjectName(QStringLiteral("Panel4"));
    setFixedSize(262, 45);
    browser_->setObjectName(QStringLiteral("ad"));
    browser_->setFrameShape(QFrame::NoFrame);
    browser_->document()->setDocumentMargin(2);
    browser_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    browser_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    browser_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    browser_->setContextMenuPolicy(Qt::NoContextMenu);
    // With both turned off, anchorClicked is the only way a link acts, so linkClicked decides
    // every navigation.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    connect(browser_, &QTextBrowser::anchorClicked, this, &AdStrip::linkClicked);
    opener_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // The strip stays hidden until the first showPage.
    hide();
}

AdStrip::~AdStrip() = default;

void AdStrip::abort() {
    http_->abortAll();
}

void AdStrip::showPage(const QUrl& address) {
    show();
    http_->abortAll();
    if (!remote::isWebAddress(address)) {
        showShippedPage();
        return;
    }
    shown_ = address;
    // The old page is cleared while the new one loads.
    browser_->clear();
    http_->get(address, {15000, kMaxStripPage}, [this, address](const remote::HttpResult& r) {
        if (!r.ok) {
            showShippedPage();
            return;
        }
        browser_->setHtml(pageText(r.body));
    });
}

void AdStrip::showShippedPage() {
    const QString path = installedPath(QStringLiteral("addtool2.htm"));
    shown_ = QUrl::fromLocalFile(path);
    QFile file(path);
    // A missing, unreadable or oversized file leaves the strip blank rather than half drawn.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxStripPage) {
        browser_->clear();
        return;
    }
    browser_->setHtml(QString::fromUtf8(file.readAll()));
}

void AdStrip::linkClicked(const QUrl& url) {
    // Links on a web page resolve against its address, so a relative b.htm becomes b.htm in the
    // page's folder. On the shipped page the link is taken as written and is opened only if it is
    // itself a web address.
    const QUrl target = shown_.isLocalFile() ? url : shown_.resolved(url);
    if (remote::isWebAddress(target) && opener_)
        opener_(target);
}

} // namespace vd
