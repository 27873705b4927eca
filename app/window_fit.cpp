/*
 * Works out where the main window opens and shows it there: placementFor is a pure calculation
 * from the screen's size, its free area and a frame, and showPlaced feeds it the window's current
 * screen with a fixed guess for the frame before setting the geometry and showing.
 */
#include "window_fit.h"

#include <QScreen>
#include <QWidget>

namespace vd {

WindowPlacement placementFor(const QSize& screen, const QRect& available, const QMargins& frame) {
    WindowPlacement placement;
    placement.maximised =
        screen.width() <= kLaptopScreen.width() && screen.height() <= kLaptopScreen.height();
    const QRect room = available.marginsRemoved(frame);
    // On a 1366 × 768 laptop whose free area is 1366 × 728, the room is 1358 × 694, so the
    // geometry becomes 1180 × 694, and the window also opens maximised.
    placement.geometry = QRect(QPoint(), kUsualMainWindowSize.boundedTo(room.size()));
    placement.geometry.moveCenter(room.center());
    return placement;
}

void showPlaced(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) {
        window.show();
        return;
    }
    // The frame is known only once the window is shown: a title bar and thin borders.
    const QMargins frame(4, 30, 4, 4);
    const WindowPlacement placement = placementFor(screen->size(), screen->availableGeometry(), frame);
    window.setGeometry(placement.geometry);
    if (placement.maximised)
        window.showMaximized();
    else
        window.show();
}

} // namespace vd
