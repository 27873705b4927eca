#pragma once

namespace vd {

class ScreenRegistry;

// Every screen of the program: each feature folder's own, and the shell's.
void registerScreens(ScreenRegistry& registry);

} // namespace vd
