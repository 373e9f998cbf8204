/*
 * Keeps at most one token together with the time it was offered; a new offer overwrites it.
 */
#include "Shared/PendingActivation.h"

#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

struct Pending {
    ActivationToken token;
    Clock::time_point offered;
};

// Main thread only, as every window is.
Pending& pending()
{
    static Pending value;
    return value;
}

}

void PendingActivation::offer(const ActivationToken& token)
{
    pending() = {token, Clock::now()};
}

ActivationToken PendingActivation::take()
{
    // The slot is emptied before the age check, so an expired token is gone as well.
    Pending taken = std::exchange(pending(), {});
    if (Clock::now() - taken.offered > lifetime)
        return {};
    return taken.token;
}
