#pragma once

// Which throughput items the tray shows: live, session average, all-time.
struct EnabledMetrics {
    bool live = false;
    bool average = false;
    bool alltime = false;

    bool any() const { return live || average || alltime; }
    bool operator==(const EnabledMetrics&) const = default;
};
