#pragma once

#include <memory>

namespace vd {

class Database;
class LockWaitObserver;
class Prompter;

// Opens the shop's database as the program starts: the settings of
// syslib/database.ini, the SQLite files checked for write access, a missing
// picture database created only when the operator agrees. Every refusal is
// shown through the prompter, and the result is then null: the program ends
// without having written anything. (Damaged pages are looked for meanwhile by a
// BackgroundFileCheck.)
std::unique_ptr<Database> openShopDatabase(Prompter& prompter, LockWaitObserver* observer = nullptr);

} // namespace vd
