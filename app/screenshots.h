#pragma once

#include "app_services.h"

#include <QString>

namespace vd {

// Renders the sign-in window, the main window on each page and every screen the
// menus open into PNG files in `folder`, for review; modal windows are
// photographed instead of run. Returns the exit code.
int takeScreenshots(AppServices services, const QString& folder);

} // namespace vd
