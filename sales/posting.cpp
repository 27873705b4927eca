/*
 * Builds refused and posted outcomes, and reads the posting parameters from the system settings.
 */
#include "sales/posting.h"

#include "data/settings.h"

namespace vd {

PostingOutcome PostingOutcome::refused(const QString& message) {
    PostingOutcome outcome;
    outcome.message = message;
    return outcome;
}

PostingOutcome PostingOutcome::posted(const QString& serial, double balance, double points) {
    PostingOutcome outcome;
    outcome.done = true;
    outcome.serial = serial;
    outcome.balance = balance;
    outcome.points = points;
    return outcome;
}

// Read on every call, so each posting sees the settings as they stand at that moment.
PostingParameters PostingParameters::fromSettings() {
    using settings::SystemParameters;
    return {SystemParameters::addnum(), SystemParameters::rejifen()};
}

} // namespace vd
