#pragma once

#include <optional>

// Prompt-processing and generation throughput, tokens per second.
struct MetricRates {
    std::optional<double> promptTps;
    std::optional<double> generationTps;

    bool operator==(const MetricRates&) const = default;
};
