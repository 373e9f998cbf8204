#pragma once

#include "Menubar/SystemStatsSnapshot.h"

#include <QString>

#include <optional>

// The texts of the system statistics cards, shared by the cards and by the
// System Stats submenu's text rows so both always read alike.
class StatsFormat {
public:
    // A fraction as a whole percentage, capped at 100%: "42%", or "–".
    static QString percent(std::optional<double> value);
    // The time span of a history, "60s"; empty below two samples.
    static QString window(qsizetype sampleCount, double interval);
    // A byte count in gigabytes with one decimal: "12.3 GB".
    static QString gigabytes(quint64 bytes);
    // "12.3 / 32 GB": in use (wired, active, compressed) against the total.
    static QString memorySummary(const SystemStatsSnapshot::Memory& memory);
    // The share of memory in use, 0% without a total.
    static QString memoryPercent(const SystemStatsSnapshot::Memory& memory);
    // "2.60 GB in use", or "–" without a reading.
    static QString gpuMemory(const std::optional<quint64>& bytes);
    static QString thermalLabel(ThermalSeverity severity);
};
