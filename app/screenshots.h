#pragma once

#include <QString>

namespace vd {

struct AppServices;

// Renders the sign-in window, the main window on each page and every screen the
// menus open into PNG files in `folder`, for review. Returns the exit code.
// The services' prompter must answer by itself (UnattendedPrompter), and a
// ModalWindowGuard must close whatever else would wait.
int takeScreenshots(const AppServices& services, const QString& folder);

} // namespace vd
