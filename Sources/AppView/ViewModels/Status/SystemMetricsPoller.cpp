/*
 * Samples memory and thermal level on a timer and publishes them as one set of values with a
 * single change signal. The poller calls tick(), which reads the sampler, fills gaps from sysconf
 * or from the previous sample, and emits only if something differs.
 */
#include "AppView/ViewModels/Status/SystemMetricsPoller.h"

#include "Menubar/StatsFormat.h"


#include <unistd.h>

namespace {

// What the kernel counts as physical memory, for a meminfo without a total.
quint64 physicalMemory()
{
    // sysconf returns -1 on failure, so both values are checked before the cast to unsigned; 0
    // then stands for unknown.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? quint64(pages) * quint64(pageSize) : 0;
}

}

SystemMetricsPoller::SystemMetricsPoller(QString root, std::chrono::milliseconds period, QObject* parent)
    : QObject(parent)
    , m_sampler(std::move(root))
    , m_poller(period, [this]() -> QCoro::Task<> {
        tick();
        co_return;
    })
{
}

void SystemMetricsPoller::start()
{
    m_poller.start();
}

void SystemMetricsPoller::stop()
{
    m_poller.stop();
}

void SystemMetricsPoller::tick()
{
    const SystemStatsSnapshot::Memory memory = m_sampler.readMemory();
    const ThermalSeverity thermal = m_sampler.readThermalState();
    const quint64 total = memory.totalBytes > 0 ? memory.totalBytes : physicalMemory();
    // Nothing in use means the kernel gave no available figure to count from.
    const std::optional<quint64> used =
        memory.usedBytes() > 0 ? std::optional(memory.usedBytes()) : m_ramUsed;
    // The total falls back twice: first to sysconf, then to the last known total, so a failed
    // reading never blanks a figure already shown.
    const std::optional<quint64> totalValue = total > 0 ? std::optional(total) : m_ramTotal;
    if (thermal == m_thermal && used == m_ramUsed && totalValue == m_ramTotal)
        return;
    // All three are stored before the signal, so a listener never sees a mix of old and new
    // values.
    m_thermal = thermal;
    m_ramUsed = used;
    m_ramTotal = totalValue;
    emit changed();
}

QString SystemMetricsPoller::label(ThermalSeverity severity)
{
    return StatsFormat::thermalLabel(severity);
}

ThermalSeverity SystemMetricsPoller::severity(unsigned raw)
{
    switch (raw) {
    case 0: return ThermalSeverity::nominal;
    case 1: return ThermalSeverity::fair;
    case 2: return ThermalSeverity::serious;
    default: return ThermalSeverity::critical;
    }
}
