#pragma once

namespace vd {

class ScreenRegistry;

// Declares the administration screens with the rights they need and registers those that are built.
void registerAdminScreens(ScreenRegistry& registry);

} // namespace vd
