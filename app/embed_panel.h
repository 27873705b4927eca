#pragma once

#include <QPointer>
#include <QWidget>

class QTextBrowser;
class QStackedLayout;

namespace vd {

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
};

} // namespace vd
