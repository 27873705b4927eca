#pragma once

namespace vd {

class ScreenRegistry;

// Declares the statistics and summary screens and registers those that are built.
void registerReportScreens(ScreenRegistry& registry);

} // namespace vd
