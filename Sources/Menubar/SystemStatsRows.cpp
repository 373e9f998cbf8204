#include "Menubar/SystemStatsRows.h"

#include "Menubar/StatsFormat.h"
#include "Menubar/SystemStatsSampler.h"
#include "Shared/Localized.h"

namespace {

MenuEntry row(const char* id, const QString& label, const QString& value)
{
    return MenuEntry::info(QLatin1String(id), label + QStringLiteral(":  ") + value);
}

// The widest usual form of the load averages. A host sizes the submenu to its
// rows when it first shows them, before the figures came, and cut a row that
// grew afterwards ("Load avg: 16.80 · 13.02 · 9.8"): the row keeps this width
// from the start.
const QString kWidestLoad = QStringLiteral("88.88 \u00b7 88.88 \u00b7 88.88");

// `text` written in blanks at least as wide: a figure space for a digit (and
// for a middle dot, narrower), a punctuation space for the point.
QString blankOf(const QString& text)
{
    QString blank = text;
    for (QChar& c : blank)
        if (c.isDigit() || c == QChar(0x00b7))
            c = QChar(0x2007);
        else if (c == u'.')
            c = QChar(0x2008);
    return blank;
}

// A dash for figures not known, followed by the blank width of the figures.
QString loadPlaceholder(const QString& dash)
{
    return dash + blankOf(kWidestLoad);
}

// The load averages at the width of their widest usual form: a figure under
// ten is led by a figure space, a digit's width.
QString steadyLoadAverages(const QList<double>& values)
{
    if (values.isEmpty())
        return loadPlaceholder(SystemStatsSampler::formatLoadAverages(values));
    QStringList figures = SystemStatsSampler::formatLoadAverages(values).split(QStringLiteral(" \u00b7 "));
    for (QString& figure : figures)
        if (figure.size() < 5)
            figure.prepend(QString(5 - figure.size(), QChar(0x2007)));
    return figures.join(QStringLiteral(" \u00b7 "));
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
        const QString figure = entry.id == QLatin1String("system.load") ? loadPlaceholder(dash) : dash;
        entry.text = entry.text.section(QStringLiteral(":  "), 0, 0) + QStringLiteral(":  ") + figure;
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
        row("system.load", localized("menubar.system.load_avg", "Load avg"), steadyLoadAverages(s.loadAverages)),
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
