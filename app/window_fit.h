#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// The main window on the operator's screen. The most common shop laptop has a
// 1366 × 768 screen: on it and on anything smaller the window opens maximised,
// elsewhere at its usual size as far as the screen's free area allows. Every
// screen of the program fits what a maximised window keeps of the laptop's
// screen; what does not fit scrolls inside its panel rather than make the
// window grow.
namespace vd {

inline constexpr QSize kLaptopScreen{1366, 768};
// The laptop's screen less a task bar of up to 40 pixels and a title bar of up
// to 30: the room of the main window's contents, maximised.
inline constexpr QSize kLaptopClientArea{1366, 768 - 40 - 30};
// The main window's own size where the screen has room for it.
inline constexpr QSize kUsualMainWindowSize{1180, 760};

struct WindowPlacement {
    bool maximised = false;
    QRect geometry; // the contents' geometry, also the one kept when un-maximised
};

// Where the main window goes on a screen of size `screen` whose free area (the
// screen less its panels) is `available`; `frame` is the window frame around the
// contents.
WindowPlacement placementFor(const QSize& screen, const QRect& available, const QMargins& frame);

// Shows `window` as placementFor() says, on the screen it is on.
void showPlaced(QWidget& window);

} // namespace vd
