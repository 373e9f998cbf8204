#pragma once

#include <QString>

#include <optional>

// The outcome of one /health probe: `ok` decides, the rest goes into the log.
struct HealthProbeResult {
    bool ok = false;
    QString url;
    qint64 latencyMs = 0;
    std::optional<int> statusCode;
    std::optional<QString> errorDescription;

    bool operator==(const HealthProbeResult&) const = default;
};
