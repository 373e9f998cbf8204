#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

// Busy loops on every core but one, as other work on a loaded machine would
// run, until destroyed.
class BusyCores {
public:
    BusyCores()
    {
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i + 1 < cores; ++i)
            loops.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (!stopping.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~BusyCores()
    {
        stopping = true;
        for (std::thread& loop : loops)
            loop.join();
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;
    std::size_t count() const { return loops.size(); }

private:
    std::atomic<bool> stopping{false};
    std::vector<std::thread> loops;
};
