#pragma once

namespace vd {

class Database;
class DialogService;
class Prompter;
class Clock;
class ScreenRegistry;

// The services the shell hands to its windows and, through them, to the screens.
struct AppServices {
    Database* dm = nullptr;
    Prompter* prompter = nullptr;
    const Clock* clock = nullptr;
    const ScreenRegistry* screens = nullptr;
    DialogService* dialogs = nullptr;
};

} // namespace vd
