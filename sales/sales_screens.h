#pragma once

namespace vd {

class ScreenRegistry;

// Registers the screens of the sales folder with the shell.
void registerSalesScreens(ScreenRegistry& registry);

} // namespace vd
