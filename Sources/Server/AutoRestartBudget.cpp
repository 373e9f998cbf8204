/*
 * Numbers restart attempts and clears the count after an unbroken healthy stretch, which any
 * request for a restart ends.
 */
#include "Server/AutoRestartBudget.h"

void AutoRestartBudget::recordHealthy(Clock::time_point now)
{
    if (!healthySince)
        healthySince = now;
    if (attempts >= 1 && now - *healthySince >= stableThreshold) {
        attempts = 0;
        healthySince = now;
    }
}

std::optional<int> AutoRestartBudget::consumeRestart(Clock::time_point now)
{
    // The stretch may have become long enough since the last healthy report.
    if (healthySince && now - *healthySince >= stableThreshold)
        attempts = 0;
    healthySince.reset();
    if (attempts >= maxAttempts)
        return std::nullopt;
    return ++attempts;
}
