#pragma once

#include "AppView/Screens/Status/MemoryBar.h"

#include <QString>

#include <optional>

class SystemMetricsPoller;

// The trailing end of the "System RAM" row: a bar of the machine's memory in
// use against its total and "used / total GB", redrawn on every new sample.
class SystemRamTrailing : public MemoryBar {
    Q_OBJECT

public:
    explicit SystemRamTrailing(SystemMetricsPoller& metrics, QWidget* parent = nullptr);

    // "12.3 / 31.2 GB" in gigabytes of 2^30 bytes; "—" when either is missing.
    static QString labelText(std::optional<quint64> used, std::optional<quint64> total);
    // used / total; 0 without both or with a total of 0.
    static double fillFraction(std::optional<quint64> used, std::optional<quint64> total);

private:
    void refresh();

    SystemMetricsPoller& metrics;
};
