#pragma once

namespace vd {

class ScreenRegistry;

// Declares the member screens with the rights they need and registers those
// that are built.
void registerMemberScreens(ScreenRegistry& registry);

} // namespace vd
