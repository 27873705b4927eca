#pragma once

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QTextBrowser;
class QStackedLayout;

namespace vd {

// Holds an embedded screen in `parent`: the screen fills the room it is given and
// scrolls where that is less than it needs, so that no screen makes the main
// window grow past the operator's screen.
QScrollArea* scrollingHolder(QWidget* screen, QWidget* parent);

// A fixed right-hand panel of a working page: shows its welcome page, or one
// embedded module screen in its place.
class EmbedPanel : public QWidget {
    Q_OBJECT
public:
    EmbedPanel(const QString& panelName, const QString& browserName, QWidget* parent = nullptr);

    QTextBrowser* browser() const { return browser_; }
    QWidget* screen() const { return screen_; }

    // Embeds `screen` (taking ownership), replacing the welcome page.
    void embed(QWidget* screen);
    // Frees the embedded screen so that the welcome page shows again.
    void clear();

private:
    QStackedLayout* stack_;
    QTextBrowser* browser_;
    QPointer<QWidget> screen_;
    QPointer<QScrollArea> holder_; // around the screen
};

} // namespace vd
