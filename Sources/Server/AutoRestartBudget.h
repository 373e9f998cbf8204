#pragma once

#include <chrono>
#include <optional>

// The allowance of automatic restarts after unexpected exits: a few in a row,
// restored by a long enough healthy stretch (or a forced restart).
struct AutoRestartBudget {
    using Clock = std::chrono::steady_clock;

    int maxAttempts = 3;
    std::chrono::duration<double> stableThreshold {60.0};
    int attempts = 0;
    std::optional<Clock::time_point> healthySince;

    void recordHealthy(Clock::time_point now);
    // The attempt number (1, 2, ...), or nothing once the allowance is spent.
    std::optional<int> consumeRestart(Clock::time_point now);

    bool operator==(const AutoRestartBudget&) const = default;
};
