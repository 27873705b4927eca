#include "screens.h"

namespace vd {

// The screens built so far. Commands whose screen is not registered open the
// "功能建设中" placeholder.
void registerScreens(ScreenRegistry& /*registry*/) {}

} // namespace vd
