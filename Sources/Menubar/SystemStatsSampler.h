#pragma once

#include "Menubar/KernelFiles.h"
#include "Menubar/SystemStatsSnapshot.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// Takes one reading of the machine per sample() and keeps the processor and
// graphics load histories (60 values each) for the sparklines. Every file it
// reads lies under one root folder ("/" on a real machine, a fixture tree in
// tests): per-processor counters from proc/stat, memory from proc/meminfo and
// zram, graphics from amdgpu's sysfs files (or NVML on the real root),
// thermal level from the thermal zones against their trip points (hwmon as a
// fallback). Load averages and uptime come from the kernel's calls. Knows
// nothing of timers or views. Main thread only.
class SystemStatsSampler {
public:
    // The cumulative ticks of one logical processor, tagged with its number.
    struct CPUTicks {
        int cpu = 0;
        quint64 busy = 0;   // user + nice + system + irq + softirq + steal
        quint64 total = 0;  // busy + idle + iowait

        bool operator==(const CPUTicks&) const = default;
    };
    struct ClusterUsage {
        double e = 0;
        double p = 0;
        double total = 0;
    };
    struct GPUStatistics {
        std::optional<double> usage;
        std::optional<quint64> memoryInUseBytes;
        std::optional<quint64> memoryTotalBytes;
    };
    using GPUReader = std::function<std::optional<GPUStatistics>()>;

    explicit SystemStatsSampler(QString root = QStringLiteral("/"));

    SystemStatsSnapshot sample();

    // The memory figures and the thermal level alone, read as sample() reads
    // them, for views that show nothing else of the machine. Memory without a
    // total, or without the kernel's available figure, has every share at 0.
    SystemStatsSnapshot::Memory readMemory() const;
    ThermalSeverity readThermalState() const;

    // Which processors are efficiency cores, by processor number; read once.
    const QList<bool>& eCoreMask() const { return m_eCoreMask; }
    int eCoreCount() const;

    // Loads between two readings; processors whose counters did not advance
    // (or went backwards) count for nothing. Absent when the processor lists
    // differ or nothing advanced.
    static std::optional<ClusterUsage> clusterUsage(const QList<CPUTicks>& previous, const QList<CPUTicks>& current,
                                                    const QList<bool>& eCoreMask);

    // "1d 1h", "1h 0m", "59m".
    static QString formatUptime(double seconds);
    // "1.50 · 2.25 · 3.00", or "–" for none.
    static QString formatLoadAverages(const QList<double>& values);
    // "2.60 GB" from one gigabyte up, else "512 MB" (the units of ByteUnits).
    static QString formatBytes(quint64 bytes);

private:
    QByteArray read(const QString& relativePath) const;
    QStringList list(const QString& relativeFolder, const QString& pattern) const;
    QList<bool> readECoreMask() const;
    std::optional<QList<CPUTicks>> readCPUTicks() const;
    std::optional<GPUStatistics> readAmdGPU() const;
    quint64 readZramBytes() const;
    std::optional<ThermalSeverity> readThermalZones() const;
    std::optional<ThermalSeverity> readHwmon() const;

    struct Listing {
        std::optional<std::chrono::steady_clock::time_point> readAt;
        QStringList names;
    };

    QString m_root;
    mutable KernelFiles m_files;
    mutable QHash<QString, Listing> m_listings;
    GPUReader m_nvidia;  // only on the real root
    QList<bool> m_eCoreMask;
    std::optional<QList<CPUTicks>> m_previousTicks;
    QList<double> m_eHistory;
    QList<double> m_pHistory;
    QList<double> m_gpuHistory;
};
