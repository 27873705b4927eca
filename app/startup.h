#pragma once

#include "ui/session.h"

#include <optional>

namespace vd {

class Clock;
class Database;
class DialogService;
class Prompter;

// The program: options, look, database, first run, sign-in, main window.
int runApplication(int argc, char** argv);

// The way in: on a database without users the first administrator is set up
// first; then the operator signs in, with that administrator's name already in
// the user box. The session; nothing when the operator gave up, or when the
// database failed (its error shown and `failed` set).
std::optional<Session> signInAtStart(Database& dm, Prompter& prompter, DialogService& dialogs,
                                     const Clock& clock, bool* failed = nullptr);

} // namespace vd
