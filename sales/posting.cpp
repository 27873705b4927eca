#include "sales/posting.h"

#include "data/settings.h"

namespace vd {

PostingOutcome PostingOutcome::refused(const QString& message) {
    PostingOutcome outcome;
    outcome.message = message;
    return outcome;
}

PostingParameters PostingParameters::fromSettings() {
    using settings::SystemParameters;
    return {SystemParameters::addnum(), SystemParameters::rejifen()};
}

} // namespace vd
