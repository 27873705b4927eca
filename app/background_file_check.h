#pragma once

#include "data/db_config.h"

#include <QString>
#include <atomic>
#include <future>

namespace vd {

class LockWaitObserver;

// Checks the database files for damage on another thread while the program
// starts, so that the operator signs in meanwhile instead of waiting for every
// page of a large shop to be read.
class BackgroundFileCheck {
public:
    explicit BackgroundFileCheck(const DbConfig& config);
    // Stops a check that is still running (the program ends before it is done).
    ~BackgroundFileCheck();
    BackgroundFileCheck(const BackgroundFileCheck&) = delete;
    BackgroundFileCheck& operator=(const BackgroundFileCheck&) = delete;

    // Waits for the check, telling `notice` what the program waits for when it
    // takes a while. The operator's message for a damaged file; empty when the
    // files are sound.
    QString outcome(LockWaitObserver* notice = nullptr);

private:
    std::atomic<bool> cancel_{false};
    std::future<QString> result_;
};

} // namespace vd
