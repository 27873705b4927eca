#pragma once

namespace vd {

class ScreenRegistry;

// Registers every screen that exists so far.
void registerScreens(ScreenRegistry& registry);

} // namespace vd
