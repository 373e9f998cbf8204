/*
 * Turns Linux kernel files under a root folder into snapshots of CPU, GPU, memory and thermal
 * figures, and formats some of them as text. sample() drives the readers. CPU load is the
 * difference between the counters of this call and those kept from an earlier one, so the first
 * call yields no CPU usage. Usage readings also go into histories kept in the object and copied
 * into each snapshot. Files are read through read() and folders through list(), which caches its
 * results; load averages and uptime come from the C library and do not depend on the root.
 */
#include "Menubar/SystemStatsSampler.h"

#include "Menubar/MenubarMetricsStore.h"
#include "Menubar/NvidiaGPU.h"
#include "Shared/ByteUnits.h"
#include "Shared/CLocaleNumber.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

// Numbers of a kernel cpu list such as "0-3,8,10-11".
QList<int> cpuList(const QByteArray& text)
{
    // The example gives 0, 1, 2, 3, 8, 10, 11. Empty text gives an empty list.
    QList<int> cpus;
    for (const QByteArray& range : text.trimmed().split(',')) {
        const QList<QByteArray> ends = range.split('-');
        bool firstOk = false, lastOk = false;
        const int first = ends.value(0).toInt(&firstOk);
        const int last = ends.size() == 2 ? ends[1].toInt(&lastOk) : first;
        // A malformed or reversed range is skipped and the others kept. The upper limit bounds the
        // loop below and the size of the mask built from the list.
        if (!firstOk || (ends.size() == 2 && !lastOk) || ends.size() > 2 || last < first || last > 4095)
            continue;
        for (int cpu = first; cpu <= last; ++cpu)
            cpus.append(cpu);
    }
    return cpus;
}

// Indexed by processor number and only as long as the highest one listed: {4, 5} gives six
// entries, the last two true. Readers have to treat numbers past the end as false.
QList<bool> maskOf(const QList<int>& cpus)
{
    QList<bool> mask;
    for (int cpu : cpus) {
        if (cpu >= mask.size())
            mask.resize(cpu + 1, false);
        mask[cpu] = true;
    }
    return mask;
}

// Text that is empty or not a number gives nullopt rather than 0, so callers can tell a figure
// that is absent from a real zero.
std::optional<qint64> integer(const QByteArray& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Calls `field(line)` for each line of `text`, without copying the text.
template<typename Field>
void forEachLine(QByteArrayView text, Field field)
{
    while (!text.isEmpty()) {
        const qsizetype end = text.indexOf('\n');
        // A last line without a newline is handed over as well. The views point into the caller's
        // text and must not be kept beyond its life.
        field(end < 0 ? text : text.first(end));
        text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
    }
}

// The next whitespace-separated word of `text`, which moves past it.
QByteArrayView nextWord(QByteArrayView& text)
{
    // Leading blanks are skipped and the blank after the word is left for the next call. At the
    // end of the text the word is empty, which callers use as the stop sign.
    qsizetype start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    qsizetype end = start;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t')
        ++end;
    const QByteArrayView word = text.sliced(start, end - start);
    text = text.sliced(end);
    return word;
}

// The /proc/meminfo fields the memory figures use, in bytes.
struct MemInfo {
    // Optional because without them no memory split can be worked out; the fields below simply
    // count as 0 when absent.
    std::optional<quint64> total, available;
    quint64 unreclaimable = 0, kernelStack = 0, pageTables = 0, unevictable = 0, zswap = 0;
};

MemInfo memInfo(QByteArrayView text)
{
    MemInfo info;
    const std::pair<QByteArrayView, std::optional<quint64>*> optionalFields[] = {
        {"MemTotal", &info.total}, {"MemAvailable", &info.available}};
    const std::pair<QByteArrayView, quint64*> fields[] = {{"SUnreclaim", &info.unreclaimable},
                                                          {"KernelStack", &info.kernelStack},
                                                          {"PageTables", &info.pageTables},
                                                          {"Unevictable", &info.unevictable},
                                                          {"Zswap", &info.zswap}};
    forEachLine(text, [&](QByteArrayView line) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return;
        const QByteArrayView name = line.first(colon);
        QByteArrayView rest = line.sliced(colon + 1);
        bool ok = false;
        const quint64 number = nextWord(rest).toULongLong(&ok);
        if (!ok)
            return;
        // "MemTotal: 16384 kB" becomes 16384 * 1024 = 16777216 bytes; a number without the unit is
        // taken as it is.
        const quint64 bytes = nextWord(rest) == "kB" ? number * 1024 : number;
        for (const auto& [field, value] : optionalFields)
            if (name == field)
                *value = bytes;
        for (const auto& [field, value] : fields)
            if (name == field)
                *value = bytes;
    });
    return info;
}

// A cluster with no elapsed ticks reads as 0 instead of dividing by zero.
double clampedFraction(double busy, double total)
{
    return total > 0 ? std::min(1.0, busy / total) : 0.0;
}

// Expects the type without its trailing newline, so callers trim it first.
ThermalSeverity severityOfTrip(const QByteArray& type)
{
    if (type == "critical")
        return ThermalSeverity::critical;
    if (type == "hot")
        return ThermalSeverity::serious;
    if (type == "passive")
        return ThermalSeverity::fair;
    return ThermalSeverity::nominal;  // fan steps say nothing of trouble
}

QList<double> loadAverages()
{
    double values[3] = {};
    // All three averages or none: a partial answer becomes the empty list, which is formatted as a
    // dash.
    return getloadavg(values, 3) == 3 ? QList<double>{values[0], values[1], values[2]} : QList<double>{};
}

double uptimeSeconds()
{
    // This clock also counts the time the machine was suspended, which CLOCK_MONOTONIC leaves out
    // on Linux.
    timespec now {};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return 0;
    return std::max(0.0, double(now.tv_sec) + double(now.tv_nsec) / 1e9);
}

// Whether a folder entry's name fits a pattern with at most one '*', case
// aside, as the listing's own name filter matches. By hand, because that
// filter compiles a regular expression at every listing, which keeps the
// expression compiler's code in the memory of the idling tray.
bool fitsPattern(const QString& name, QStringView pattern)
{
    const qsizetype star = pattern.indexOf(u'*');
    if (star < 0)
        return name.compare(pattern, Qt::CaseInsensitive) == 0;
    const QStringView head = pattern.first(star);
    const QStringView tail = pattern.sliced(star + 1);
    // The length test keeps head and tail from sharing characters: "aba" starts with "ab" and ends
    // with "ba", yet must not fit "ab*ba".
    return name.size() >= head.size() + tail.size() && name.startsWith(head, Qt::CaseInsensitive)
        && name.endsWith(tail, Qt::CaseInsensitive);
}

} // namespace

SystemStatsSampler::SystemStatsSampler(QString root)
    : m_root(QDir::cleanPath(root))
{
    // The NVIDIA reader asks the running machine, so it is used only when the root is the real one
    // and not some other folder tree.
    if (m_root == QLatin1String("/"))
        m_nvidia = readNvidiaGPU;
    // Read once, after m_root is set, since the reading goes through it.
    m_eCoreMask = readECoreMask();
}

QByteArray SystemStatsSampler::read(const QString& relativePath) const
{
    // Paths are given relative to the root, without a leading slash.
    return m_files.read(m_root + QLatin1Char('/') + relativePath);
}

QStringList SystemStatsSampler::list(const QString& relativeFolder, const QString& pattern) const
{
    // Devices come and go rarely; listing the folders on every sample would
    // cost a directory read and a pattern compile each second.
    constexpr auto kListingLifetime = std::chrono::seconds(30);
    const auto now = std::chrono::steady_clock::now();
    // The pattern is part of the key, as one folder may be listed with different patterns. The
    // newline keeps the two apart.
    Listing& listing = m_listings[relativeFolder + QLatin1Char('\n') + pattern];
    // A missing folder is remembered as an empty list too, so a new device can take up to 30
    // seconds to show. The steady clock keeps changes of the wall clock out of this.
    if (listing.readAt && now - *listing.readAt < kListingLifetime)
        return listing.names;
    listing.names.clear();
    const QStringList entries =
        QDir(m_root + QLatin1Char('/') + relativeFolder).entryList(QDir::Dirs | QDir::Files | QDir::System, QDir::Name);
    for (const QString& entry : entries)
        if (fitsPattern(entry, pattern))
            listing.names << entry;
    listing.readAt = now;
    // Returned by value: readHwmon() calls list() again while iterating over an earlier result,
    // and that call may add to or refresh the cache.
    return listing.names;
}

int SystemStatsSampler::eCoreCount() const
{
    // The mask's length is not the number of cores: a mask for cores 4 and 5 has six entries but
    // counts 2.
    return int(std::count(m_eCoreMask.cbegin(), m_eCoreMask.cend(), true));
}

QList<bool> SystemStatsSampler::readECoreMask() const
{
    // Hybrid x86: the kernel lists the efficiency cores under their own PMU.
    const QByteArray atom = read(QStringLiteral("sys/devices/cpu_atom/cpus"));
    // Both lists must have entries: efficiency cores are told apart only where there are
    // performance cores beside them.
    if (!atom.trimmed().isEmpty() && !read(QStringLiteral("sys/devices/cpu_core/cpus")).trimmed().isEmpty())
        return maskOf(cpuList(atom));
    // Big.LITTLE: the cores of the lowest capacity, when capacities differ.
    QHash<int, qint64> capacities;
    for (const QString& name : list(QStringLiteral("sys/devices/system/cpu"), QStringLiteral("cpu*"))) {
        bool ok = false;
        // The pattern also lets through folders such as cpufreq and cpuidle; they have no number
        // after "cpu" and are dropped here.
        const int cpu = name.mid(3).toInt(&ok);
        const auto capacity = integer(read(QStringLiteral("sys/devices/system/cpu/%1/cpu_capacity").arg(name)));
        if (ok && capacity)
            capacities.insert(cpu, *capacity);
    }
    // Needed before the step below, which dereferences the iterators it gets.
    if (capacities.isEmpty())
        return {};
    const auto [lowest, highest] = std::minmax_element(capacities.cbegin(), capacities.cend());
    if (*lowest == *highest)
        return {};
    QList<int> efficient;
    // Only the lowest capacity counts as efficient. With capacities 400, 800 and 1024, the cores
    // at 800 are grouped with the performance cores.
    for (auto it = capacities.cbegin(); it != capacities.cend(); ++it)
        if (it.value() == *lowest)
            efficient.append(it.key());
    return maskOf(efficient);
}

std::optional<QList<SystemStatsSampler::CPUTicks>> SystemStatsSampler::readCPUTicks() const
{
    QList<CPUTicks> ticks;
    // The temporary returned by read() lives until this call ends, so the line views stay valid
    // throughout.
    forEachLine(read(QStringLiteral("proc/stat")), [&](QByteArrayView line) {
        // "cpuN user nice system idle iowait irq softirq steal ..."; the summary line has no number.
        if (!line.startsWith("cpu") || line.size() < 4 || line[3] < '0' || line[3] > '9')
            return;
        bool ok = false;
        const int cpu = nextWord(line).sliced(3).toInt(&ok);
        quint64 value[8] = {};
        int count = 0;
        // Stops after eight columns: the guest times that follow are already contained in user and
        // nice. Columns an older kernel lacks stay 0.
        for (QByteArrayView word = nextWord(line); count < 8 && !word.isEmpty(); word = nextWord(line))
            value[count++] = word.toULongLong();
        if (!ok || count < 4)
            return;
        // Idle and iowait count towards the total only. "cpu0 100 0 50 800 50 0 0 0" gives 150
        // busy of 1000.
        const quint64 busy = value[0] + value[1] + value[2] + value[5] + value[6] + value[7];
        ticks.append({cpu, busy, busy + value[3] + value[4]});
    });
    if (ticks.isEmpty())
        return std::nullopt;
    return ticks;
}

std::optional<SystemStatsSampler::ClusterUsage> SystemStatsSampler::clusterUsage(const QList<CPUTicks>& previous,
                                                                                 const QList<CPUTicks>& current,
                                                                                 const QList<bool>& eCoreMask)
{
    // The counters only grow from boot, so load is the change between two readings, compared entry
    // by entry.
    if (previous.size() != current.size() || current.isEmpty())
        return std::nullopt;
    double eBusy = 0, eTotal = 0, pBusy = 0, pTotal = 0;
    for (qsizetype i = 0; i < current.size(); ++i) {
        const CPUTicks& before = previous[i];
        const CPUTicks& now = current[i];
        if (before.cpu != now.cpu)
            return std::nullopt;  // a processor went offline or came back: the lists no longer line up
        // A core whose counters stood still or went back is left out; the unsigned subtractions
        // below would otherwise wrap round to huge values.
        if (now.total <= before.total || now.busy < before.busy)
            continue;
        const double busy = double(now.busy - before.busy);
        const double total = double(now.total - before.total);
        // A core past the end of the mask is a performance core. With an empty mask all cores land
        // there, so p equals the total and e is 0.
        const bool efficient = now.cpu >= 0 && now.cpu < eCoreMask.size() && eCoreMask[now.cpu];
        (efficient ? eBusy : pBusy) += busy;
        (efficient ? eTotal : pTotal) += total;
    }
    if (eTotal + pTotal <= 0)
        return std::nullopt;
    // The total is weighted by ticks and is not the mean of the two clusters: 40 of 200 and 90 of
    // 100 give 0.2 and 0.9, but 130 / 300 = 0.43 overall.
    return ClusterUsage{clampedFraction(eBusy, eTotal), clampedFraction(pBusy, pTotal),
                        clampedFraction(eBusy + pBusy, eTotal + pTotal)};
}

std::optional<SystemStatsSampler::GPUStatistics> SystemStatsSampler::readAmdGPU() const
{
    // Cards are tried in name order, and the first with a usable figure wins.
    for (const QString& card : list(QStringLiteral("sys/class/drm"), QStringLiteral("card*"))) {
        if (card.contains(QLatin1Char('-')))
            continue;  // connectors such as card0-DP-1
        const QString device = QStringLiteral("sys/class/drm/%1/device/").arg(card);
        const auto busy = integer(read(device + QStringLiteral("gpu_busy_percent")));
        const auto used = integer(read(device + QStringLiteral("mem_info_vram_used")));
        const auto total = integer(read(device + QStringLiteral("mem_info_vram_total")));
        GPUStatistics statistics;
        if (busy)
            statistics.usage = std::clamp(double(*busy) / 100.0, 0.0, 1.0);
        // Zero bytes in use is a valid reading, while a total of zero is treated as unknown.
        if (used && *used >= 0)
            statistics.memoryInUseBytes = quint64(*used);
        if (total && *total > 0)
            statistics.memoryTotalBytes = quint64(*total);
        // A total alone is not enough; a card without these files is passed over, and nullopt lets
        // sample() try the NVIDIA reader.
        if (statistics.usage || statistics.memoryInUseBytes)
            return statistics;
    }
    return std::nullopt;
}

quint64 SystemStatsSampler::readZramBytes() const
{
    quint64 bytes = 0;
    for (const QString& device : list(QStringLiteral("sys/block"), QStringLiteral("zram*"))) {
        // mm_stat: orig_data_size compr_data_size mem_used_total ...
        const QList<QByteArray> fields = read(QStringLiteral("sys/block/%1/mm_stat").arg(device)).simplified().split(' ');
        // Index 2 is the memory the device really occupies, not the size of the data stored in it.
        // A missing field adds 0.
        bytes += fields.value(2).toULongLong();
    }
    return bytes;
}

SystemStatsSnapshot::Memory SystemStatsSampler::readMemory() const
{
    const MemInfo info = memInfo(read(QStringLiteral("proc/meminfo")));
    SystemStatsSnapshot::Memory memory;
    memory.totalBytes = info.total.value_or(0);
    // Without the available figure only the total is filled in.
    if (memory.totalBytes == 0 || !info.available)
        return memory;
    const quint64 available = *info.available;
    // The differences here are unsigned, so each is floored at 0 by a comparison first.
    const quint64 used = memory.totalBytes > available ? memory.totalBytes - available : 0;
    memory.wiredBytes = info.unreclaimable + info.kernelStack + info.pageTables + info.unevictable;
    memory.compressedBytes = info.zswap + readZramBytes();
    const quint64 pinned = memory.wiredBytes + memory.compressedBytes;
    // Active is the remainder, not a kernel figure: with 6 GB used, 1.5 wired and 0.5 compressed,
    // it is 4.
    memory.activeBytes = used > pinned ? used - pinned : 0;
    const quint64 inUse = memory.usedBytes();
    memory.freeBytes = memory.totalBytes > inUse ? memory.totalBytes - inUse : 0;
    return memory;
}

std::optional<ThermalSeverity> SystemStatsSampler::readThermalZones() const
{
    // Stays empty if no zone gave a temperature, which is different from nominal and sends
    // readThermalState() on to the hwmon sensors.
    std::optional<ThermalSeverity> worst;
    for (const QString& zone : list(QStringLiteral("sys/class/thermal"), QStringLiteral("thermal_zone*"))) {
        const QString folder = QStringLiteral("sys/class/thermal/%1/").arg(zone);
        const auto temperature = integer(read(folder + QStringLiteral("temp")));
        if (!temperature)
            continue;
        ThermalSeverity severity = ThermalSeverity::nominal;
        // Trip points are numbered from 0; the first index without a readable limit ends the
        // search.
        for (int trip = 0;; ++trip) {
            const auto limit = integer(read(folder + QStringLiteral("trip_point_%1_temp").arg(trip)));
            if (!limit)
                break;
            // Both values are in the same unit, so they compare directly: 85000 with a passive
            // trip at 80000 and a critical one at 100000 gives fair. std::max relies on
            // ThermalSeverity being declared from mildest to worst.
            if (*limit > 0 && *temperature >= *limit)
                severity = std::max(severity, severityOfTrip(read(folder + QStringLiteral("trip_point_%1_type").arg(trip)).trimmed()));
        }
        worst = std::max(worst.value_or(ThermalSeverity::nominal), severity);
    }
    return worst;
}

std::optional<ThermalSeverity> SystemStatsSampler::readHwmon() const
{
    std::optional<ThermalSeverity> worst;
    for (const QString& monitor : list(QStringLiteral("sys/class/hwmon"), QStringLiteral("hwmon*"))) {
        const QString folder = QStringLiteral("sys/class/hwmon/%1/").arg(monitor);
        for (const QString& input : list(QStringLiteral("sys/class/hwmon/") + monitor, QStringLiteral("temp*_input"))) {
            // "temp1_input" is cut to "temp1_", the stem shared by that sensor's limit files.
            const QString sensor = folder + input.chopped(int(qstrlen("input")));
            const auto temperature = integer(read(folder + input));
            if (!temperature)
                continue;
            const auto critical = integer(read(sensor + QStringLiteral("crit")));
            const auto maximum = integer(read(sensor + QStringLiteral("max")));
            ThermalSeverity severity = ThermalSeverity::nominal;
            // The critical limit is tested first, as a sensor beyond it is usually beyond its
            // maximum as well. A limit of 0 or less is ignored.
            if (critical && *critical > 0 && *temperature >= *critical)
                severity = ThermalSeverity::critical;
            else if (maximum && *maximum > 0 && *temperature >= *maximum)
                severity = ThermalSeverity::serious;
            worst = std::max(worst.value_or(ThermalSeverity::nominal), severity);
        }
    }
    return worst;
}

ThermalSeverity SystemStatsSampler::readThermalState() const
{
    // Any zone with a temperature settles the matter, even if it is nominal.
    if (const auto zones = readThermalZones())
        return *zones;
    return readHwmon().value_or(ThermalSeverity::nominal);
}

SystemStatsSnapshot SystemStatsSampler::sample()
{
    SystemStatsSnapshot snapshot;
    snapshot.hybridCores = eCoreCount() > 0;
    if (const auto ticks = readCPUTicks()) {
        // On the first call there is nothing to compare with: the usages stay unset and the
        // histories get no entry.
        if (m_previousTicks) {
            if (const auto usage = clusterUsage(*m_previousTicks, *ticks, m_eCoreMask)) {
                snapshot.eCoreUsage = usage->e;
                snapshot.pCoreUsage = usage->p;
                snapshot.cpuTotalUsage = usage->total;
                // Both histories grow together, so they describe the same samples.
                MenubarMetricsStore::append(m_eHistory, usage->e);
                MenubarMetricsStore::append(m_pHistory, usage->p);
            }
        }
        // Replaced even when the comparison failed; after a processor came or went, the next
        // sample then has a matching list again. If the reading itself failed, the old ticks stay
        // and the next difference covers a longer time.
        m_previousTicks = ticks;
    }
    std::optional<GPUStatistics> gpu = readAmdGPU();
    if (!gpu && m_nvidia)
        gpu = m_nvidia();
    if (gpu) {
        snapshot.gpuUsage = gpu->usage;
        snapshot.gpuMemoryInUseBytes = gpu->memoryInUseBytes;
        snapshot.gpuMemoryTotalBytes = gpu->memoryTotalBytes;
        // An unknown load is not stored as 0, which would draw a dip that never happened.
        if (gpu->usage)
            MenubarMetricsStore::append(m_gpuHistory, *gpu->usage);
    }
    snapshot.memory = readMemory();
    snapshot.loadAverages = loadAverages();
    snapshot.uptimeSeconds = uptimeSeconds();
    snapshot.thermalState = readThermalState();
    // Copied after the appends above, so the snapshot's histories include its own readings.
    snapshot.eHistory = m_eHistory;
    snapshot.pHistory = m_pHistory;
    snapshot.gpuHistory = m_gpuHistory;
    return snapshot;
}

QString SystemStatsSampler::formatUptime(double seconds)
{
    // NaN, infinity and negative values become 0 before the cast, whose result would be undefined
    // for values out of range.
    const qint64 s = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    // Only the two largest units are shown, rounded down: 93784 gives "1d 2h", 3725 gives "1h 2m"
    // and 45 gives "0m".
    if (s >= 86400)
        return QStringLiteral("%1d %2h").arg(s / 86400).arg(s / 3600 % 24);
    if (s >= 3600)
        return QStringLiteral("%1h %2m").arg(s / 3600).arg(s / 60 % 60);
    return QStringLiteral("%1m").arg(s / 60);
}

QString SystemStatsSampler::formatLoadAverages(const QList<double>& values)
{
    if (values.isEmpty())
        return QStringLiteral("\u2013");
    QStringList texts;
    for (double value : values)
        texts << cLocaleFixed(value, 2);
    // SystemStatsRows splits the text at this same separator to pad the figures, so both have to
    // change together.
    return texts.join(QStringLiteral(" \u00b7 "));
}

QString SystemStatsSampler::formatBytes(quint64 bytes)
{
    // Below one gigabyte the figure is in whole megabytes, from there on in gigabytes with two
    // decimals.
    if (gigabytes(bytes) >= 1)
        return cLocaleFixed(gigabytes(bytes), 2) + QStringLiteral(" GB");
    return cLocaleFixed(megabytes(bytes), 0) + QStringLiteral(" MB");
}
