/*
 * Turns the HTML menus shown in a QTextBrowser into command clicks and trims the member menu to
 * the user's rights. MenuClicks filters the browser's viewport, swallows right-button and
 * context-menu events, and on a left release asks anchorIdAt for the anchor name under the
 * pointer, emitting it only when one is found. buildMemberMenu removes from the page source the
 * stretches tied to each right not granted.
 */
#include "menu_page.h"

#include "ui/session.h"
#include "util/markers.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <vector>

namespace vd {

QString anchorIdAt(const QTextBrowser* browser, const QPoint& pos) {
    // Viewport coordinates plus the scroll offsets give document coordinates; ExactHit yields a
    // negative position when the point is not on text.
    const QPointF docPos(pos.x() + browser->horizontalScrollBar()->value(),
                         pos.y() + browser->verticalScrollBar()->value());
    QTextDocument* doc = browser->document();
    const int at = doc->documentLayout()->hitTest(docPos, Qt::ExactHit);
    if (at < 0)
        return {};
    // Qt's importer puts the anchor's names (and the anchor flag) on the first
    // character of an <a> only; the rest of the link carries its href. So walk
    // back from the clicked character over the same link to its first fragment.
    const QTextBlock block = doc->findBlock(at);
    // Holds the formats of fragments starting at or before the hit, so its last entry is the
    // clicked fragment.
    std::vector<QTextCharFormat> upToHit;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() > at)
            break;
        upToHit.push_back(fragment.charFormat());
    }
    if (upToHit.empty())
        return {};
    const QTextCharFormat& hit = upToHit.back();
    if (!hit.isAnchor() && hit.anchorHref().isEmpty())
        return {};
    const QString href = hit.anchorHref();
    for (auto f = upToHit.rbegin(); f != upToHit.rend(); ++f) {
        if (!f->anchorNames().isEmpty())
            return f->anchorNames().constFirst();
        // Reaching another link's start, or a fragment with a different href, ends the search
        // empty rather than borrowing a neighbour's name.
        if (f->isAnchor() && f != upToHit.rbegin())
            return {}; // the start of another link
        if (href.isEmpty() || f->anchorHref() != href)
            return {};
    }
    return {};
}

QString buildMemberMenu(const QString& source, const Rights& rights) {
    QString page = source;
    for (int flag : {kRightFields, kRightLevels, kRightAddMember, kRightRecharge}) {
        if (rights.granted(flag))
            continue;
        // The tag carries the flag's own number, so each right governs only the text between its
        // own opening and closing tag.
        const QString tag = QStringLiteral("myvip%1").arg(flag);
        page = removeStretches(page, QLatin1Char('<') + tag + QLatin1Char('>'),
                               QStringLiteral("</") + tag + QLatin1Char('>'));
    }
    return page;
}

MenuClicks::MenuClicks(QTextBrowser* browser) : QObject(browser), browser_(browser) {
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    browser->setContextMenuPolicy(Qt::NoContextMenu);
    browser->viewport()->installEventFilter(this);
}

bool MenuClicks::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Right presses are swallowed so they neither select nor open anything; left presses pass
        // on to the browser.
        return mouse->button() == Qt::RightButton;
    }
    case QEvent::ContextMenu:
        return true;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return mouse->button() == Qt::RightButton;
        const QString id = anchorIdAt(browser_, mouse->position().toPoint());
        if (!id.isEmpty())
            emit clicked(id);
        // A left release is always consumed, even off a link, so the browser never acts on it.
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace vd
