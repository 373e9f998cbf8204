#pragma once

#include "Menubar/ThermalSeverity.h"

#include <QList>

#include <optional>

// One reading of the machine: processor loads (efficiency cores, performance
// cores, all), graphics load and memory, the memory breakdown, load averages,
// uptime, thermal level and the sampler's load histories after the reading.
// The empty snapshot (the default) has every optional absent and every count 0.
struct SystemStatsSnapshot {
    struct Memory {
        quint64 totalBytes = 0;
        quint64 wiredBytes = 0;
        quint64 activeBytes = 0;
        quint64 compressedBytes = 0;
        quint64 freeBytes = 0;  // total less the three above, never below 0

        quint64 usedBytes() const { return wiredBytes + activeBytes + compressedBytes; }
        bool operator==(const Memory&) const = default;
    };

    // The processor has efficiency cores beside its performance cores; without
    // them the performance-core load is the whole processor's.
    bool hybridCores = false;
    // The three processor loads are all present or all absent.
    std::optional<double> eCoreUsage;
    std::optional<double> pCoreUsage;
    std::optional<double> cpuTotalUsage;
    std::optional<double> gpuUsage;
    std::optional<quint64> gpuMemoryInUseBytes;
    // A discrete card's own memory; absent where the graphics processor uses system memory.
    std::optional<quint64> gpuMemoryTotalBytes;
    Memory memory;
    QList<double> loadAverages;
    double uptimeSeconds = 0;
    ThermalSeverity thermalState = ThermalSeverity::nominal;
    QList<double> eHistory;
    QList<double> pHistory;
    QList<double> gpuHistory;

    // Graphics memory in use as a share of the memory it comes from: the card's
    // own memory on a discrete card, else system memory; 0 without a whole.
    double gpuMemoryFraction() const;
    // Wired, active and compressed memory of the total; absent without a total.
    std::optional<double> memoryFraction() const;

    bool operator==(const SystemStatsSnapshot&) const = default;
};
