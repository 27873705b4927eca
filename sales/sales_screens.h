#pragma once

namespace vd {

class ScreenRegistry;

// Declares the sale, recharge, catalogue and history screens with the rights they need and registers those
// that are built.
void registerSalesScreens(ScreenRegistry& registry);

} // namespace vd
