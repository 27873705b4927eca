#pragma once

namespace vd {

class ScreenRegistry;

// Declares the reminder screens and registers those that are built.
void registerReminderScreens(ScreenRegistry& registry);

} // namespace vd
