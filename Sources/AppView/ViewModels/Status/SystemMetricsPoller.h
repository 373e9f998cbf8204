#pragma once

#include "Menubar/SystemStatsSampler.h"
#include "Menubar/ThermalSeverity.h"
#include "Shared/Poller.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

// The machine's memory in use, its physical memory and its thermal level, for
// the System rows of the Status screen: one sample at start, then one every
// period until stopped. Read through the tray's sampler, so both views show the
// same figures. Main thread only; `changed` fires only when a value changes.
class SystemMetricsPoller : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultPeriod{5000};

    // `root` is the folder the machine's files are read under ("/" on a real
    // machine, a fixture tree in tests); `period` the pause between samples.
    explicit SystemMetricsPoller(QString root = QStringLiteral("/"), std::chrono::milliseconds period = defaultPeriod,
                                 QObject* parent = nullptr);

    std::optional<quint64> ramUsedBytes() const { return m_ramUsed; }
    std::optional<quint64> ramTotalBytes() const { return m_ramTotal; }
    ThermalSeverity thermalState() const { return m_thermal; }

    // Replaces a running loop: samples at once, then every period.
    void start();
    void stop();
    bool isRunning() const { return m_poller.isRunning(); }
    // One sample. A reading without the memory in use keeps the last one.
    void tick();

    static QString label(ThermalSeverity severity);
    // A platform thermal level by its raw number: 0 nominal, 1 fair, 2 serious,
    // anything higher critical.
    static ThermalSeverity severity(unsigned raw);

signals:
    void changed();

private:
    SystemStatsSampler m_sampler;
    std::optional<quint64> m_ramUsed;
    std::optional<quint64> m_ramTotal;
    ThermalSeverity m_thermal = ThermalSeverity::nominal;
    Poller m_poller;
};
