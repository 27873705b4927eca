#pragma once

#include <QObject>
#include <QString>

class QTextBrowser;
class QPoint;

namespace vd {

struct Rights;

// The id of the anchor under `pos` (viewport coordinates) of a menu page, or an
// empty text when the click is not on a link (plain text, an image, a margin).
QString anchorIdAt(const QTextBrowser* browser, const QPoint& pos);

// The member menu as shown: the source page with the sections of every right the
// user lacks removed (d4, d9, d6, d5, in that order).
QString buildMemberMenu(const QString& source, const Rights& rights);

// Turns a menu browser into a command pad: links never navigate, a left click on
// an anchor reports its id, and right clicks show no context menu.
class MenuClicks : public QObject {
    Q_OBJECT
public:
    explicit MenuClicks(QTextBrowser* browser);

signals:
    void clicked(const QString& id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTextBrowser* browser_;
};

} // namespace vd
