#include "Menubar/SystemStatsRows.h"

#include "Menubar/StatsFormat.h"
#include "Menubar/SystemStatsSampler.h"
#include "Shared/Localized.h"

namespace {

MenuEntry row(const char* id, const QString& label, const QString& value)
{
    return MenuEntry::info(QLatin1String(id), label + QStringLiteral(":  ") + value);
}

// The rows before the machine was first sampled: every figure a dash, none a zero that reads as a reading.
QList<MenuEntry> notYetSampled(QList<MenuEntry> rows)
{
    const QString dash = QStringLiteral("\u2014");
    for (MenuEntry& entry : rows) {
        // The figures are the disabled rows; the entry that opens the cards stays as it is.
        if (entry.kind != MenuEntry::Kind::action || entry.enabled)
            continue;
        if (entry.id == QLatin1String("system.memoryUsed"))
            entry.text = localized("menubar.system.memory_in_use", "In use");
        entry.text = entry.text.section(QStringLiteral(":  "), 0, 0) + QStringLiteral(":  ") + dash;
    }
    return rows;
}

} // namespace

QList<MenuEntry> SystemStatsRows::rows(const SystemStatsSnapshot& s)
{
    // The empty snapshot is the one before any reading (a machine always has memory).
    if (s == SystemStatsSnapshot{})
        return notYetSampled(sampledRows(s));
    return sampledRows(s);
}

QList<MenuEntry> SystemStatsRows::sampledRows(const SystemStatsSnapshot& s)
{
    const SystemStatsSnapshot::Memory& memory = s.memory;
    QList<MenuEntry> cpu{MenuEntry::header(QStringLiteral("system.cpu"), QStringLiteral("CPU"))};
    if (s.hybridCores)
        cpu << row("system.eCores", localized("menubar.system.e_cores", "E-cores"), StatsFormat::percent(s.eCoreUsage))
            << row("system.pCores", localized("menubar.system.p_cores", "P-cores"), StatsFormat::percent(s.pCoreUsage));
    else
        cpu << row("system.cpuUsage", localized("menubar.system.cpu_usage", "Usage"),
                   StatsFormat::percent(s.cpuTotalUsage));
    return cpu + QList<MenuEntry>{
        row("system.thermal", localized("menubar.system.thermal", "Thermal"), StatsFormat::thermalLabel(s.thermalState)),
        row("system.load", localized("menubar.system.load_avg", "Load avg"),
            SystemStatsSampler::formatLoadAverages(s.loadAverages)),
        row("system.uptime", localized("menubar.system.uptime", "Uptime"),
            SystemStatsSampler::formatUptime(s.uptimeSeconds)),
        MenuEntry::separator(QStringLiteral("system.gpu.separator")),
        MenuEntry::header(QStringLiteral("system.gpu"), QStringLiteral("GPU")),
        row("system.gpuUsage", QStringLiteral("GPU"), StatsFormat::percent(s.gpuUsage)),
        row("system.gpuMemory", localized("menubar.system.gpu_memory", "GPU memory"),
            StatsFormat::gpuMemory(s.gpuMemoryInUseBytes)),
        MenuEntry::separator(QStringLiteral("system.memory.separator")),
        MenuEntry::header(QStringLiteral("system.memory"), localized("menubar.system.memory_title", "Memory")),
        row("system.memoryUsed", StatsFormat::memorySummary(memory), StatsFormat::memoryPercent(memory)),
        row("system.wired", localized("menubar.system.wired", "Wired"), StatsFormat::gigabytes(memory.wiredBytes)),
        row("system.active", localized("menubar.system.active", "Active"), StatsFormat::gigabytes(memory.activeBytes)),
        row("system.compressed", localized("menubar.system.compressed", "Compressed"),
            StatsFormat::gigabytes(memory.compressedBytes)),
        row("system.free", localized("menubar.system.free", "Free"), StatsFormat::gigabytes(memory.freeBytes)),
        MenuEntry::separator(QStringLiteral("system.open.separator")),
        MenuEntry::make(QLatin1String(openCardsID), MenuEntry::Kind::action,
                        localized("menubar.system.open_cards", "Show System Stats\u2026"), QStringLiteral("cpu")),
    };
}
