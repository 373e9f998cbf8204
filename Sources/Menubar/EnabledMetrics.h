#pragma once

// Which throughput items the tray shows: live, session average, all-time.
struct EnabledMetrics {
    bool live = false;
    bool average = false;
    bool alltime = false;

    bool any() const { return live || average || alltime; }
    bool operator==(const EnabledMetrics&) const = default;
};

// Which system figures the combined system item shows: processor, graphics, memory.
struct EnabledSystemItems {
    bool cpu = false;
    bool gpu = false;
    bool memory = false;

    bool any() const { return cpu || gpu || memory; }
    bool operator==(const EnabledSystemItems&) const = default;
};
