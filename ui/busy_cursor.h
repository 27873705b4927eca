#pragma once

#include <QApplication>

namespace vd {

// The wait cursor for as long as it lives: while a posting waits for another
// counter, or while pages are laid out, the operator sees that the program is
// at work rather than stuck.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace vd
