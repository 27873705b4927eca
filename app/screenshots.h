#pragma once

#include "app_services.h"

#include <QString>

namespace vd {

// Renders the sign-in window, the main window on each page and every screen the
// menus open into PNG files in `folder`, for review; modal windows the
// screens open through the dialog service are photographed instead of run.
// The main window is rendered at 1280 × 800 and as a maximised window on a
// 1366 × 768 laptop (kLaptopClientArea, files ending "-1366x768"); a window that
// is or must be larger than that room is reported on the prompter.
// Returns the exit code. The services' prompter must answer by itself
// (UnattendedPrompter), and a ModalWindowGuard must close whatever else would
// wait.
int takeScreenshots(AppServices services, const QString& folder);

} // namespace vd
